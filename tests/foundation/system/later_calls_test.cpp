/*
 * Exercises 64-bit file positions and sizes, replacing a file by renames, and drive space queries
 * against the real file system. Each test works in a fresh folder named after the process; the
 * fixture's Path, Write, Read and FileCount all refer to that folder, and TearDown empties and
 * removes it, so the next test can create it again under the same name. The rename tests count the
 * files afterwards, so that a file left under a side name is noticed even when the target's
 * contents are right.
 */
#include "foundation/system/later_calls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A scratch folder of its own under the temporary folder, removed afterwards.
class LaterCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
        // GetTempPathA returns a path ending in a backslash, so the name is appended directly. The
        // process id keeps two runs at the same time apart.
        folder_ = std::string(temp) + "later_calls_" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    }
    // RemoveDirectoryA takes only an empty folder, so the files go first. The search is closed
    // before that as well, since an open search handle can keep the folder in place. The attribute
    // test skips "." and "..".
    void TearDown() override {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileA((folder_ + "\\" + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(folder_.c_str());
    }
    std::string Path(const char* leaf) const { return folder_ + "\\" + leaf; }
    void Write(const char* leaf, const std::string& bytes) const {
        HANDLE file = CreateFileA(Path(leaf).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
        CloseHandle(file);
    }
    // The text "<missing>" tells an absent file from an empty one. At most 256 bytes are read,
    // which is plenty for the short contents used here.
    std::string Read(const char* leaf) const {
        HANDLE file = CreateFileA(Path(leaf).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<missing>";
        char buffer[256];
        DWORD read = 0;
        ReadFile(file, buffer, sizeof buffer, &read, nullptr);
        CloseHandle(file);
        return std::string(buffer, read);
    }
    int FileCount() const {
        int count = 0;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return 0;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return count;
    }
    std::string folder_;
};

// The high words carry positions past 4 GiB; a low word of all ones is a
// position, not an error.
TEST_F(LaterCallsTest, PlainPointerAndSizeCallsReachPastFourGigabytes) {
    HANDLE file = CreateFileA(Path("big").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The rows build on one another, because FILE_CURRENT moves from where the previous row ended:
    // back from 0xFFFFFFFF by the same amount to 0, then forward to 0x100000010. Changing their
    // order changes the expected positions.
    const struct {
        int64_t distance;
        DWORD method;
        uint64_t expected;
    } kCases[] = {
        {0x140000000LL, FILE_BEGIN, 0x140000000ULL},
        {0xFFFFFFFFLL, FILE_BEGIN, 0xFFFFFFFFULL},
        {-0xFFFFFFFFLL, FILE_CURRENT, 0},
        {0x100000010LL, FILE_CURRENT, 0x100000010ULL},
    };
    for (const auto& row : kCases) {
        uint64_t plain = 0;
        ASSERT_TRUE(MoveFilePointerPlain(file, row.distance, row.method, &plain)) << row.distance;
        EXPECT_EQ(plain, row.expected) << row.distance;
    }
    // The end of the file is set at the position the last row reached, which gives the size of
    // 0x100000010 expected below.
    ASSERT_TRUE(SetEndOfFile(file));
    uint64_t plainSize = 0;
    uint64_t size = 0;
    ASSERT_TRUE(QueryFileSizePlain(file, &plainSize));
    ASSERT_TRUE(QueryFileSize(file, &size));
    EXPECT_EQ(plainSize, 0x100000010ULL);
    EXPECT_EQ(size, plainSize);
    uint64_t reached = 1;
    // From 0x100000010, going back 0x200000000 would land before the start of the file. The move
    // has to fail and leave reached at its preset 1.
    EXPECT_FALSE(MoveFilePointerPlain(file, -0x200000000LL, FILE_CURRENT, &reached));
    EXPECT_EQ(reached, 1u);
    CloseHandle(file);
}

TEST_F(LaterCallsTest, ReplaceByRenamesPutsTheNewFileInPlaceAndLeavesNothingAside) {
    Write("target", "old");
    Write("new", "new");
    ASSERT_TRUE(ReplaceFileByRenames(Path("new").c_str(), Path("target").c_str()));
    EXPECT_EQ(Read("target"), "new");
    // One file left means that "new" was moved rather than copied and that the old target is gone.
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(LaterCallsTest, ReplaceByRenamesMovesTheNewFileWhereNoTargetIs) {
    Write("new", "new");
    ASSERT_TRUE(ReplaceFileByRenames(Path("new").c_str(), Path("target").c_str()));
    EXPECT_EQ(Read("target"), "new");
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(LaterCallsTest, AFailingReplaceByRenamesRestoresTheTarget) {
    Write("target", "old");
    // With no new file to move in, the target must end up under its own name with its old
    // contents, whatever was renamed on the way.
    EXPECT_FALSE(ReplaceFileByRenames(Path("missing").c_str(), Path("target").c_str()));
    EXPECT_EQ(Read("target"), "old");
    EXPECT_EQ(FileCount(), 1);
}

// Both ways report the drive's space; the cluster counts of the older call
// stop near 2 GB on some systems, so only the order of the figures is
// common to both. A folder that does not exist fails both ways.
TEST_F(LaterCallsTest, DriveSpaceComesFromEitherCallAndFailsForAMissingFolder) {
    // Runs the same checks with the later call allowed and with it ruled out, so the older way is
    // covered on systems that have both.
    for (bool allowLaterCall : {true, false}) {
        uint64_t available = 0, total = 0;
        ASSERT_TRUE(QueryDriveSpace(nullptr, allowLaterCall, &available, &total)) << allowLaterCall;
        EXPECT_GT(total, 0u) << allowLaterCall;
        EXPECT_LE(available, total) << allowLaterCall;
        EXPECT_FALSE(QueryDriveSpace("C:\\no-such-folder\\", allowLaterCall, &available, &total));
    }
}

}  // namespace
