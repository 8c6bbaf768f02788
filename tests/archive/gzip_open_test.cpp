// Opening gzip files: a TAR inside gzip on a temporary drive of a given
// free space is inflated only while the drive keeps its reserve (a larger
// one shows the disk-full message, leaves nothing on the drive and is no
// TAR archive); a GZIP file of one member is listed by its trailer without
// decoding, one of several members is decoded, and Cancel stops that.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/deflate/deflate_encoder.h"
#include "archive/gzip/gzip_archive.h"
#include "archive/gzip/gzip_records.h"
#include "archive/tar/tar_archive.h"
#include "archive/tar/tar_records.h"
#include "foundation/system/byte_order.h"
#include "tests/archive/support/archive_fixture.h"
#include "tests/codec/support/memory_streams.h"

// Builds TAR and GZIP files in memory, stores them as the archive file of the outer container and
// opens them through the archive classes. Two helpers lay out the TAR and the gzip members; the
// fixture adds a progress hook that counts its calls and can cancel. Each test sets the free space
// or the cancel point first, since opening is the step that reacts to them, and then looks at the
// listed size, the messages or the calls counted. The hook's counters are static and shared by the
// tests, so SetUp resets them.
uint32_t FakeClock::now = 0;

namespace {

// A TAR of one member of `size` text bytes, as tar writes it.
std::vector<uint8_t> TarOfOneMember(int32_t size) {
    std::vector<uint8_t> tar(kTarBlockSize, 0);
    memcpy(tar.data(), "big.txt", 7);
    // The offsets are those of the TAR header: mode at 100, size at 124, modification time at 136,
    // and the type at 156, where '0' is a regular file.
    FormatTarOctal(0644, tar.data() + 100, 8, 1);
    FormatTarOctal(static_cast<uint64_t>(size), tar.data() + 124, 12, 1);
    FormatTarOctal(0, tar.data() + 136, 12, 1);
    tar[156] = '0';
    // The checksum covers the whole header block, so it is stored after every other field.
    StoreTarChecksum(tar.data());
    // The line has 23 characters, so the index never reaches its terminating null.
    for (int32_t i = 0; i < size; ++i) tar.push_back(static_cast<uint8_t>("line of the big member\n"[i % 23]));
    // Pads the data to a whole block and adds the two zero blocks that end a TAR. With 512-byte
    // blocks, 300000 bytes take 586 blocks, which with header and end makes 301568 bytes.
    tar.resize((tar.size() + kTarBlockSize - 1) / kTarBlockSize * kTarBlockSize + 2 * kTarBlockSize, 0);
    return tar;
}

// A gzip member holding data (named when name is given).
std::string Gzip(const std::vector<uint8_t>& data, const char* name = nullptr) {
    // The ten fixed header bytes: signature, method 8 (Deflate), flags, four bytes of time, extra
    // flags and the system, 3 for Unix.
    std::string file = {'\x1F', '\x8B', 8, static_cast<char>(name != nullptr ? kGzipFlagName : 0), 0, 0, 0, 0, 0, 3};
    // The terminating null is stored too, as it ends the name field.
    if (name != nullptr) file.append(name, strlen(name) + 1);
    auto encoder = std::make_unique<DeflateEncoder>();
    MemoryUnpacked source(data, 0);
    MemoryPacked packed;
    EXPECT_EQ(kCodecComplete, encoder->Deflate(&source, static_cast<int64_t>(data.size()), &packed));
    file.append(packed.packed.begin(), packed.packed.end());
    uint8_t trailer[kGzipTrailerSize];
    // CRC and size are those of the unpacked data. The size field has 32 bits, and it is the
    // number a listing can show without decoding.
    BuildGzipTrailer({ComputeCrc32(data.data(), data.size()), static_cast<uint32_t>(data.size())}, trailer);
    file.append(reinterpret_cast<const char*>(trailer), kGzipTrailerSize);
    return file;
}

// Repeats the line, without its null, to exactly size bytes. The line must not be empty, because
// its length is the divisor.
std::vector<uint8_t> Text(int32_t size, const char* line) {
    std::vector<uint8_t> text;
    const size_t length = strlen(line);
    for (int32_t i = 0; i < size; ++i) text.push_back(static_cast<uint8_t>(line[i % length]));
    return text;
}

class GzipOpenTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        InitArchiveCrcTables();
        InitStaticDeflateTrees();
        progressCalls() = 0;
        cancelAfter() = -1;
        g_ArchiveHooks.openProgress = CountProgress;
    }
    // The open hook: counts its calls, cancels at call cancelAfter (-1 never).
    static int& progressCalls() {
        static int calls;
        return calls;
    }
    static int& cancelAfter() {
        static int after;
        return after;
    }
    // Counts first and compares then, so a cancelAfter of 1 answers 0 (cancel) on the very first
    // call, while -1 is never met by a count rising from 0.
    static int CountProgress(const RcString&, int64_t) { return ++progressCalls() != cancelAfter(); }

    // The size the member of the GZIP class opened on the container lists.
    int64_t ListedSize(const char* path) {
        GzipArchive* archive = OpenAs<GzipArchive>();
        // -2 means the archive did not open and -1 below that it has no such member, so a failed
        // comparison tells the two apart.
        if (archive == nullptr) return -2;
        ArcPath member(path);
        archive->Lock();
        DirEntry* entry = archive->GetEntry(member);
        archive->Unlock();
        const int64_t size = entry != nullptr ? entry->size : -1;
        // The entry belongs to the caller and is still readable after the unlock.
        delete entry;
        Close(archive);
        return size;
    }
};

using TarGzipTest = GzipOpenTest;

TEST_F(TarGzipTest, InflatedTarStopsAtTheTemporaryDrivesFreeSpaceLessItsReserve) {
    const std::vector<uint8_t> tar = TarOfOneMember(300000);
    outer_->AddFile(kArchivePath, Gzip(tar));
    struct Case {
        const char* what;
        int64_t freeBytes;
        bool opens;
    };
    const int64_t size = static_cast<int64_t>(tar.size());
    // The limit is exact: reserve plus TAR size is just enough, and one byte less is refused.
    const Case cases[] = {
        {"room for the TAR beside the reserve", kTarTempDriveReserve + size, true},
        {"room for the TAR, not for the reserve", kTarTempDriveReserve + size - 1, false},
        {"less room than the TAR", size / 2, false},
    };
    for (const Case& c : cases) {
        // Messages pile up across cases, so an earlier disk-full message would otherwise count for
        // this one.
        messages().clear();
        temp_->SetSpace(static_cast<uint64_t>(c.freeBytes), uint64_t{1} << 34);
        TarArchive* archive = OpenAs<TarArchive>();
        EXPECT_EQ(c.opens, archive != nullptr) << c.what;
        EXPECT_EQ(!c.opens, SawMessage(ErrorText(kFileErrDiskFull))) << c.what;
        if (archive != nullptr) {
            ArcPath member("\\big.txt");
            archive->Lock();
            DirEntry* entry = archive->GetEntry(member);
            archive->Unlock();
            ASSERT_NE(nullptr, entry) << c.what;
            EXPECT_EQ(int64_t{300000}, entry->size) << c.what;
            delete entry;
            Close(archive);
        }
        // Nothing of the inflated TAR stays on the drive.
        EXPECT_EQ(std::vector<std::string>{}, temp_->Names("\\")) << c.what;
    }
}

TEST_F(GzipOpenTest, OneMemberIsListedByItsTrailerAndDecodedOnlyWhenRead) {
    const std::vector<uint8_t> data = Text(300000, "one member, read only when asked for\n");
    outer_->AddFile(kArchivePath, Gzip(data, "one.txt"));
    EXPECT_EQ(int64_t{300000}, ListedSize("\\one.txt"));
    // No progress call during the listing shows that 300000 came from the trailer and not from
    // decoding.
    EXPECT_EQ(0, progressCalls());
    GzipArchive* archive = OpenAs<GzipArchive>();
    ASSERT_NE(nullptr, archive);
    std::string got;
    ArcPath member("\\one.txt");
    archive->Lock();
    const FileHandle handle = archive->OpenFile(member, kArchiveOpenRead);
    ASSERT_NE(kInvalidFileHandle, handle);
    char buffer[4096];
    // Zero or a negative result ends the loop, so a read that fails midway shows up as a
    // difference in the final comparison.
    for (int32_t read; (read = archive->ReadFile(handle, buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(read));
    archive->CloseFile(handle, 1);
    archive->Unlock();
    Close(archive);
    EXPECT_EQ(std::string(data.begin(), data.end()), got);
}

TEST_F(GzipOpenTest, SeveralMembersAreDecodedWhenOpenedAndCancelLeavesTheTrailersSize) {
    const std::vector<uint8_t> head = Text(100, "head\n");
    const std::vector<uint8_t> body = Text(300000, "the second member, larger than the first\n");
    // Two gzip members back to back form one file. Only the first has a name, and the whole is
    // listed under it.
    outer_->AddFile(kArchivePath, Gzip(head, "two.txt") + Gzip(body));
    struct Case {
        const char* what;
        int cancelAfter;
        int64_t size;
    };
    // Decoding gives the sum, 100 + 300000 = 300100. After a cancel the size stays that of the
    // last trailer, which knows only the second member's 300000.
    const Case cases[] = {
        {"decoded to the end", -1, 300100},
        {"cancelled at the first progress", 1, 300000},
    };
    for (const Case& c : cases) {
        // The hook compares the running count with cancelAfter, so each case has to start from 0.
        progressCalls() = 0;
        cancelAfter() = c.cancelAfter;
        EXPECT_EQ(c.size, ListedSize("\\two.txt")) << c.what;
        EXPECT_GT(progressCalls(), 0) << c.what;
        if (c.cancelAfter > 0) {
            // The count stops at the cancelling call: decoding does not go on to ask again.
            EXPECT_EQ(c.cancelAfter, progressCalls()) << c.what;
        }
    }
}

}  // namespace
