// The companion library's Windows side: REMOVE.DAT through its temporary
// file (replaced when every record is written, left as it was after a failed
// write or create, a read-only file replaced too), the mapped file (no view
// of an empty file), and the text order of SetupString against lstrcmpA.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companions/common/mapped_file.h"
#include "companions/common/remove_dat_file.h"
#include "companions/common/remove_writer.h"
#include "companions/common/text_order.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::string data;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<none>";
    char block[4096];
    DWORD read = 0;
    while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) data.append(block, read);
    CloseHandle(file);
    return data;
}

// An ASSERT needs a function returning void and leaves just this helper, not the test that called
// it. CREATE_ALWAYS is refused on a read-only file, so tests set that attribute after calling
// this.
void WriteAll(const std::string& path, const std::string& data) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(file);
}

// Pads each text with zeros to the fixed record size. "DIRC:\Old" has 9 characters, so 257 zeros
// follow in a record of 266. A text longer than a record would make the subtraction wrap.
std::string Records(const std::vector<std::string>& texts) {
    std::string data;
    for (const std::string& text : texts) data += text + std::string(kRemoveRecordSize - text.size(), '\0');
    return data;
}

class CompanionFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // GetTempPathA ends its result with a backslash, so the name is appended directly. The
        // process id keeps test programs running at the same time out of each other's directory.
        directory_ = std::string(temp) + "velcompanions" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(directory_.c_str(), nullptr);
        dat_ = directory_ + "\\REMOVE.DAT";
        temporary_ = directory_ + "\\REMOVE.$$$";
    }
    void TearDown() override {
        for (const char* name : {"\\REMOVE.DAT", "\\REMOVE.$$$", "\\REMOVE.OLD", "\\EMPTY.DAT"}) {
            // DeleteFileA refuses a read-only file, and the tests make some, so the attribute is
            // cleared first. Names that a test did not create just fail here without effect.
            SetFileAttributesA((directory_ + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA((directory_ + name).c_str());
        }
        // One test puts a directory where the temporary file belongs. It has to go before the
        // parent, because RemoveDirectoryA takes only empty directories.
        RemoveDirectoryA(temporary_.c_str());
        RemoveDirectoryA(directory_.c_str());
    }

    std::string directory_;
    std::string dat_;
    std::string temporary_;
};

TEST_F(CompanionFilesTest, TheRecordsReplaceAReadOnlyFileWhenAllAreWritten) {
    WriteAll(dat_, Records({"DIRC:\\Old"}));
    SetFileAttributesA(dat_.c_str(), FILE_ATTRIBUTE_READONLY);
    RemoveDatFile file(directory_.c_str());
    RemoveDatWriter writer;
    writer.Create(&file);
    EXPECT_EQ(writer.Append("DIR", "C:\\Velwin"), kRemoveAppended);
    // Looks at the old file between two appends, which shows that the first record went elsewhere
    // and that REMOVE.DAT can still be opened for reading.
    EXPECT_EQ(ReadAll(dat_), Records({"DIRC:\\Old"})) << "the old file stays until the end";
    EXPECT_EQ(writer.Append("lnk", "C:\\Menu\\Velwin.lnk"), kRemoveAppended);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadAll(dat_), Records({"DIRC:\\Velwin", "lnkC:\\Menu\\Velwin.lnk"}));
    EXPECT_EQ(GetFileAttributesA(temporary_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(CompanionFilesTest, ATemporaryFileLeftByAnInterruptedRunIsMadeAnew) {
    // The left-over file holds two records and the new run writes one, so a file reopened without
    // truncation would still show the second old record. Being read-only, it also cannot simply be
    // created over.
    WriteAll(temporary_, Records({"LNKC:\\Left\\Over.lnk", "DIRC:\\Left"}));
    SetFileAttributesA(temporary_.c_str(), FILE_ATTRIBUTE_READONLY);
    RemoveDatFile file(directory_.c_str());
    RemoveDatWriter writer;
    writer.Create(&file);
    EXPECT_EQ(writer.Append("DIR", "C:\\Velwin"), kRemoveAppended);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadAll(dat_), Records({"DIRC:\\Velwin"})) << "nothing of the left-over file";
    EXPECT_EQ(GetFileAttributesA(temporary_.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Forwards to the file and fails the write of the given number.
class FailingWrite final : public RemoveDatTarget {
public:
    FailingWrite(RemoveDatTarget& file, int failAt) : file_(file), failAt_(failAt) {}
    bool BeginReplacement() override { return file_.BeginReplacement(); }
    // The count starts at 0 and goes up on failed calls too, so exactly one write fails. The
    // refused bytes do not reach the file, because the && stops before the forwarding call.
    bool Write(const uint8_t* bytes, int32_t count) override { return writes_++ != failAt_ && file_.Write(bytes, count); }
    bool CommitReplacement() override { return file_.CommitReplacement(); }
    void AbandonReplacement() override { file_.AbandonReplacement(); }

private:
    RemoveDatTarget& file_;
    int failAt_;
    int writes_ = 0;
};

TEST_F(CompanionFilesTest, AFailedWriteLeavesTheOldFileWhole) {
    const std::string old = Records({"DIRC:\\Velwin", "ZIPWinZip", "LNKC:\\Menu\\Velwin.lnk"});
    WriteAll(dat_, old);
    RemoveDatFile file(directory_.c_str());
    // Number 1 is the second write: the DIR record goes through and the ZIP record is dropped. One
    // record is then already in the temporary file, which Close has to remove while it leaves the
    // three old records alone.
    FailingWrite failing(file, 1);
    RemoveDatWriter writer;
    writer.Create(&failing);
    EXPECT_EQ(writer.Append("DIR", "C:\\Velwin"), kRemoveAppended);
    EXPECT_EQ(writer.Append("ZIP", "WinZip"), kRemoveDropped);
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(ReadAll(dat_), old);
    EXPECT_EQ(GetFileAttributesA(temporary_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(CompanionFilesTest, AFailedCreateWritesNothingUntilClose) {
    const std::string old = Records({"DIRC:\\Velwin"});
    WriteAll(dat_, old);
    // A file cannot be created under the name of an existing directory, which makes
    // BeginReplacement fail without any change to access rights.
    ASSERT_TRUE(CreateDirectoryA(temporary_.c_str(), nullptr));  // the temporary file cannot be made
    RemoveDatFile file(directory_.c_str());
    RemoveDatWriter writer;
    writer.Create(&file);
    EXPECT_EQ(writer.Append("LNK", "C:\\a.lnk"), kRemoveDropped);
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(ReadAll(dat_), old);
    // With the obstacle gone, the same writer is started again. Create has to clear the earlier
    // failure, or this append would be dropped as well.
    RemoveDirectoryA(temporary_.c_str());
    writer.Create(&file);
    EXPECT_EQ(writer.Append("LNK", "C:\\a.lnk"), kRemoveAppended);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadAll(dat_), Records({"LNKC:\\a.lnk"}));
}

TEST_F(CompanionFilesTest, AMappedFileHasAViewUnlessEmptyOrMissing) {
    // Two records of 266 bytes and 68 more make 600, so the size is not a whole number of records
    // and must be reported without rounding.
    WriteAll(dat_, Records({"DIRC:\\Velwin", "GRPC:\\Menu"}) + std::string(68, 'x'));
    WriteAll(directory_ + "\\EMPTY.DAT", "");
    MappedFile mapped;
    mapped.Open(dat_.c_str());
    ASSERT_NE(mapped.View(), nullptr);
    EXPECT_EQ(mapped.Size(), 600u);
    // The string is built up to the first zero, so the padding behind the text ends it. Starting
    // one record in shows that the view covers more than the first record.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.View()) + kRemoveRecordSize), "GRPC:\\Menu");
    // The same object is opened again without a close in between, so Open has to let go of the
    // earlier view. Windows cannot map a file of length 0, hence the null view and the size of 0.
    mapped.Open((directory_ + "\\EMPTY.DAT").c_str());
    EXPECT_EQ(mapped.View(), nullptr);
    EXPECT_EQ(mapped.Size(), 0u);
    mapped.Open((directory_ + "\\NONE.DAT").c_str());
    EXPECT_EQ(mapped.View(), nullptr);
}

// lstrcmpA promises only the sign of its result, so it is reduced to -1, 0 or 1.
// CompareSystemOrder is compared as it is and must therefore return exactly these values.
int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

TEST(TextOrderTest, TheOrderIsTheSystemsLstrcmpA) {
    // The hyphen and apostrophe words are here because the system's word sort gives those two
    // characters less weight than others, so "co-op" sorts near "coop". A plain byte comparison
    // would fail on them and on the case pairs.
    const char* const texts[] = {"",          "a",          "A",         "b",          "B",        "ab",
                                 "aB",        "Ab",         "AB",        "abc",        "1",        "10",
                                 "9",         "_",          "~",         " ",          ".",        "\\",
                                 "co-op",     "coop",       "cop",       "it's",       "its",      "VELWIN.EXE",
                                 "velwin.exe", "VELWIN.DAT", "README.TXT", "Readme.txt", "SETUP.EXE", "Setup"};
    // Each text meets each other one in both orders and also itself: 30 texts make 900
    // comparisons. lstrcmpA follows the user's locale, so the expected order is that of the
    // machine running the test.
    for (const char* a : texts) {
        for (const char* b : texts) {
            EXPECT_EQ(CompareSystemOrder(a, b), Sign(lstrcmpA(a, b))) << "'" << a << "' ~ '" << b << "'";
        }
    }
}

}  // namespace
