// The RAR archive class on archives laid out here: a solid archive decodes
// the members in front of a requested one into its cache once and serves
// earlier members from there, passes over directories, and starts its
// stream again after a damaged member; attributes set on a member stored
// with a Unix mode are stored as DOS attributes with host 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/rar/rar_archive.h"
#include "tests/archive/support/archive_fixture.h"
#include "tests/archive/support/rar_test_archive.h"

// Lays out RAR archives in memory, opens them from the outer container and checks what reading,
// changing and describing them gives. The fixture keeps one open archive, and its Read takes a
// member through open, read and close under the archive's lock. Tests of solid archives also
// compare the number of live spools before and after a read, which shows how many decoded members
// the cache holds. Tests that change an archive close it before they look at the stored bytes,
// since closing runs the queued write-backs.
uint32_t FakeClock::now = 0;

namespace {

std::vector<uint8_t> Text(const std::string& seed, int repeats) {
    std::string text;
    // The number runs through 0, 7, 1, 8 and so on with a period of 13, so neighbouring lines
    // differ but the text still packs well. With the same seed, a shorter text is the exact
    // beginning of a longer one.
    for (int i = 0; i < repeats; ++i) text += seed + std::to_string(i * 7 % 13) + "\r\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Holds the RAR archive under test in rar_, beside the base's archive_, which is for the fake
// class. At most one is open at a time.
class RarArchiveTest : public ArchiveTest {
protected:
    void TearDown() override {
        // Must come before the base's TearDown, which shuts the spool store down and releases the
        // drives the archive works on.
        CloseRar();
        ArchiveTest::TearDown();
    }

    RarArchive* OpenRar(const std::vector<uint8_t>& bytes) {
        outer_->AddFile(kArchivePath, std::string(bytes.begin(), bytes.end()));
        return ReopenRar();
    }
    // Closes the old archive first, so that its queued changes are in the container file before
    // the new one reads it. rar_ is null when opening fails.
    RarArchive* ReopenRar() {
        CloseRar();
        rar_ = OpenAs<RarArchive>();
        return rar_;
    }
    void CloseRar() {
        if (rar_ == nullptr) return;
        Close(rar_);
        // Clearing the pointer lets TearDown call this again after a test has closed the archive
        // itself.
        rar_ = nullptr;
    }
    // A member's bytes through the file methods; false when it cannot be
    // opened.
    bool Read(const char* path, std::vector<uint8_t>* bytes) {
        bytes->clear();
        ArcPath name(path);
        rar_->Lock();
        const FileHandle handle = rar_->OpenFile(name, kArchiveOpenRead);
        const bool ok = handle != kInvalidFileHandle;
        if (ok) {
            uint8_t buffer[4096];
            for (;;) {
                const int32_t read = rar_->ReadFile(handle, buffer, sizeof buffer);
                // An error in the middle ends the loop like the end of the file and Read still
                // returns true, so callers compare the bytes as well.
                if (read <= 0) break;
                bytes->insert(bytes->end(), buffer, buffer + read);
            }
            rar_->CloseFile(handle, 1);
        }
        rar_->Unlock();
        return ok;
    }
    // Counts the spools of the whole store, not of one archive, so tests take the number before a
    // read and check the difference.
    static int32_t LiveSpools() { return GetSpoolStore().liveCount; }

    RarArchive* rar_ = nullptr;
};

// Tests rely on the order: a.txt and b.txt lie in front of c.txt and must be decoded to reach it,
// with a directory in between that has no data. b.txt repeats the first 2000 lines of a.txt.
std::vector<RarTestEntry> SolidEntries() {
    std::vector<RarTestEntry> entries(4);
    entries[0].name = "a.txt";
    entries[0].data = Text("first member line ", 3000);
    entries[1].name = "b.txt";
    entries[1].data = Text("first member line ", 2000);
    entries[2].name = "dir";
    entries[2].directory = true;
    entries[2].attributes = kArchiveDirectoryAttribute;
    entries[3].name = "c.txt";
    entries[3].data = Text("third member, much like the first line ", 2500);
    return entries;
}

TEST_F(RarArchiveTest, SolidMemberDecodesThoseInFrontOnceAndEarlierOnesComeFromTheCache) {
    const std::vector<RarTestEntry> entries = SolidEntries();
    ASSERT_NE(nullptr, OpenRar(MakeRarTestArchive(entries, kRarMainSolid)));
    // Taken after opening, so that only spools made by reading are counted.
    const int32_t before = LiveSpools();
    std::vector<uint8_t> got;
    ASSERT_TRUE(Read("\\c.txt", &got));
    EXPECT_EQ(entries[3].data, got);
    // a, b and c are decoded into the cache; the directory holds nothing.
    EXPECT_EQ(before + 3, LiveSpools());
    ASSERT_TRUE(Read("\\b.txt", &got));
    EXPECT_EQ(entries[1].data, got);
    ASSERT_TRUE(Read("\\a.txt", &got));
    EXPECT_EQ(entries[0].data, got);
    // Still three: b.txt and a.txt were served without adding a spool.
    EXPECT_EQ(before + 3, LiveSpools());
}

// Stored members of a solid archive of `size` bytes each, unlike each other.
std::vector<RarTestEntry> StoredSolidEntries(int count, size_t size) {
    std::vector<RarTestEntry> entries(count);
    for (int i = 0; i < count; ++i) {
        entries[i].name = std::string(1, static_cast<char>('a' + i)) + ".bin";
        entries[i].stored = true;
        entries[i].data.resize(size);
        // The factor i + 3 makes the members differ: at offset 16 the first three hold 3, 4 and 5.
        for (size_t at = 0; at < size; ++at) entries[i].data[at] = static_cast<uint8_t>((at * (i + 3)) >> 4);
    }
    return entries;
}

TEST_F(RarArchiveTest, SolidCacheKeepsTheNewestMembersWithinItsBound) {
    // Three members of a third of the cache and a little more: the third
    // one pushes the first out.
    const std::vector<RarTestEntry> entries = StoredSolidEntries(3, kRarSolidCacheBytes / 3 + 1000);
    ASSERT_NE(nullptr, OpenRar(MakeRarTestArchive(entries, kRarMainSolid)));
    const int32_t before = LiveSpools();
    std::vector<uint8_t> got;
    ASSERT_TRUE(Read("\\c.bin", &got));
    EXPECT_EQ(entries[2].data, got);
    EXPECT_EQ(before + 2, LiveSpools());
    ASSERT_TRUE(Read("\\b.bin", &got));
    EXPECT_EQ(entries[1].data, got);
    EXPECT_EQ(before + 2, LiveSpools());
    // The first one was given up: the stream starts again for it.
    ASSERT_TRUE(Read("\\a.bin", &got));
    EXPECT_EQ(entries[0].data, got);
    // Starting again drops b.bin and c.bin too, which leaves a.bin as the only decoded member.
    EXPECT_EQ(before + 1, LiveSpools());
}

// A global, because onRead is a plain function pointer and its lambda can capture nothing.
bool g_SpoolStoreHeldDuringRead = false;

TEST_F(RarArchiveTest, SolidDecodeLeavesTheSpoolStoreFreeWhileItReadsTheArchive) {
    std::vector<RarTestEntry> entries = SolidEntries();
    // Packed data larger than a stream's buffer, read while decoding.
    const std::vector<RarTestEntry> stored = StoredSolidEntries(2, 200000);
    // The stored members go in front, so reaching c.txt means passing 400000 bytes of their data.
    // The indexes shift: entries[0] is now a.bin and c.txt is the last.
    entries.insert(entries.begin(), stored.begin(), stored.end());
    ASSERT_NE(nullptr, OpenRar(MakeRarTestArchive(entries, kRarMainSolid)));
    g_SpoolStoreHeldDuringRead = false;
    // Set after opening, so only reads made for the member are watched. The flag is or-ed, so a
    // single read with the store locked is enough to fail the test.
    outer_->onRead = [] { g_SpoolStoreHeldDuringRead |= GetSpoolStore().lock.count != 0; };
    std::vector<uint8_t> got;
    ASSERT_TRUE(Read("\\c.txt", &got));
    outer_->onRead = nullptr;
    EXPECT_EQ(entries.back().data, got);
    EXPECT_FALSE(g_SpoolStoreHeldDuringRead) << "another task would wait for its spool while the chain decodes";
    ASSERT_TRUE(Read("\\a.bin", &got));
    EXPECT_EQ(entries[0].data, got);
}

TEST_F(RarArchiveTest, DamagedSolidMemberStartsTheStreamAgain) {
    const std::vector<RarTestEntry> entries = SolidEntries();
    // The last argument damages the second file member, b.txt. a.txt lies in front of the damage
    // and c.txt behind it.
    ASSERT_NE(nullptr, OpenRar(MakeRarTestArchive(entries, kRarMainSolid, 2)));
    const int32_t before = LiveSpools();
    std::vector<uint8_t> got;
    EXPECT_FALSE(Read("\\c.txt", &got));
    // What was decoded is dropped with the failed stream.
    EXPECT_EQ(before, LiveSpools());
    // a.txt can be decoded only if the stream begins anew, since the failed one had already passed
    // it. The second round below shows the same after b.txt itself fails.
    ASSERT_TRUE(Read("\\a.txt", &got));
    EXPECT_EQ(entries[0].data, got);
    EXPECT_FALSE(Read("\\b.txt", &got));
    ASSERT_TRUE(Read("\\a.txt", &got));
    EXPECT_EQ(entries[0].data, got);
}

// DOS RAR 2.06 stores an encrypted member's data padded to whole cipher
// blocks; the padding is dropped after decryption, for every length.
TEST_F(RarArchiveTest, EncryptedStoredMembersOfVersion20DropTheirBlockPadding) {
    // The lengths lie below, at and above a block and include whole multiples. With blocks of 16
    // bytes, 17 bytes are stored as 32 and 15 are dropped, while 16 and 1024 need no padding.
    const size_t lengths[] = {1, 7, 15, 16, 17, 1000, 1024, 5000};
    std::vector<RarTestEntry> entries;
    for (size_t length : lengths) {
        RarTestEntry entry;
        entry.name = "m" + std::to_string(length) + ".txt";
        entry.data = Text("stored and encrypted ", 400);
        // 400 lines give more than 9000 bytes, so this only cuts the text and never fills it up
        // with zeros.
        entry.data.resize(length);
        entry.stored = true;
        entry.password = "password";
        entries.push_back(entry);
    }
    ASSERT_NE(nullptr, OpenRar(MakeRarTestArchive(entries, 0)));
    RcString password;
    password.InitCStr("password");
    // The password has to be set before the first read, as opening the archive does not ask for it
    // here.
    rar_->SetPassword(password, 0);
    password.Release();
    for (const RarTestEntry& entry : entries) {
        SCOPED_TRACE(entry.name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Read(entry.name.c_str(), &bytes));
        EXPECT_EQ(entry.data, bytes);
    }
}

TEST_F(RarArchiveTest, SolidArchiveRefusesChanges) {
    ASSERT_NE(nullptr, OpenRar(MakeRarTestArchive(SolidEntries(), kRarMainSolid)));
    ArcPath path("\\a.txt");
    rar_->Lock();
    // Later members of a solid archive are decoded with the state left by earlier ones, so taking
    // one out would make those behind it unreadable.
    EXPECT_EQ(0, rar_->DeleteFile(path, 0));
    rar_->Unlock();
    EXPECT_TRUE(SawMessage(ErrorText(kFileErrSolidArchive)));
}

TEST_F(RarArchiveTest, AttributesSetOnAUnixMemberAreStoredAsDosAttributes) {
    std::vector<RarTestEntry> entries(1);
    entries[0].name = "unix.txt";
    entries[0].data = Text("mode ", 10);
    entries[0].host = kRarHostUnix;
    // A regular file with mode rw-r--r--. The value is 0x81A4, whose bit 4 would read as the DOS
    // system attribute if the mode were taken for DOS attributes; the first check below catches
    // that.
    entries[0].attributes = 0100644;
    ASSERT_NE(nullptr, OpenRar(MakeRarTestArchive(entries, 0)));
    ArcPath path("\\unix.txt");
    rar_->Lock();
    EXPECT_EQ(0, rar_->GetAttributes(path) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
    const int32_t set = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    EXPECT_EQ(set, rar_->SetAttributes(path, set, 0));
    rar_->Unlock();
    // Closing runs the write-back, without which the container file would still hold the old
    // header.
    CloseRar();
    const std::string stored = outer_->FileBytes(kArchivePath);
    // The first file header follows the marker and the main header. In it the host is the byte at
    // 15 and the attributes are the four bytes at 28.
    const size_t header = kRarMarkerBytes + kRarMainBytes;
    ASSERT_GT(stored.size(), header + kRarFileFixedBytes);
    EXPECT_EQ(kRarHostDos, static_cast<uint8_t>(stored[header + 15]));
    EXPECT_EQ(static_cast<uint32_t>(set), ReadLe32(reinterpret_cast<const uint8_t*>(stored.data()) + header + 28));
    // Opened anew, so the attributes come from the stored header and not from the state of the
    // archive that set them.
    ASSERT_NE(nullptr, ReopenRar());
    rar_->Lock();
    EXPECT_EQ(set, rar_->GetAttributes(path) & kArchiveAttributeMask);
    rar_->Unlock();
    std::vector<uint8_t> got;
    ASSERT_TRUE(Read("\\unix.txt", &got));
    EXPECT_EQ(entries[0].data, got);
}

TEST_F(RarArchiveTest, RenameWhoseHeaderWouldPassItsSizeFieldIsRefused) {
    std::vector<RarTestEntry> entries(1);
    entries[0].name = "x.txt";
    entries[0].data = Text("kept ", 5);
    // The bytes behind the name fill the header up to its last byte.
    entries[0].extra.assign(kRarMaxHeaderBytes - kRarFileFixedBytes - entries[0].name.size(), 'e');
    const std::vector<uint8_t> bytes = MakeRarTestArchive(entries, 0);
    ASSERT_NE(nullptr, OpenRar(bytes));
    ArcPath from("\\x.txt");
    ArcPath longer("\\xy.txt");
    ArcPath shorter("\\x");
    rar_->Lock();
    // One more letter would need a header one byte over the maximum. The refusal must leave the
    // old name in place, as the next call renames from it again.
    EXPECT_EQ(0, rar_->MoveEntry(from, longer));
    // Four letters fewer fit, so it is the length that is refused and not renaming as such.
    EXPECT_NE(0, rar_->MoveEntry(from, shorter));
    rar_->Unlock();
    EXPECT_TRUE(SawMessage(ErrorText(kFileErrTooLargeForFormat)));
    CloseRar();
    ASSERT_NE(nullptr, ReopenRar());
    std::vector<uint8_t> got;
    ASSERT_TRUE(Read("\\x", &got));
    EXPECT_EQ(entries[0].data, got);
}

TEST_F(RarArchiveTest, PlainOnlyWithoutAProgramInFrontAndWhenNoVolume) {
    struct Case {
        const char* what;
        size_t program;
        uint16_t flags;
        int plain;
    };
    // A program in front and the volume flag are tried separately, so each alone must make the
    // answer 0. All three archives must still open.
    const Case cases[] = {{"plain", 0, 0, 1}, {"behind a program", 300, 0, 0}, {"a volume", 0, kRarMainVolume, 0}};
    std::vector<RarTestEntry> entries(1);
    entries[0].name = "a.txt";
    entries[0].data = Text("a ", 3);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.program, 'M');
        const std::vector<uint8_t> archive = MakeRarTestArchive(entries, c.flags);
        bytes.insert(bytes.end(), archive.begin(), archive.end());
        ASSERT_NE(nullptr, OpenRar(bytes)) << c.what;
        EXPECT_EQ(c.plain, rar_->IsPlainArchive()) << c.what;
        // OpenRar stores the new file before it closes the old archive, so each case closes its
        // own first.
        CloseRar();
    }
}

TEST_F(RarArchiveTest, DescriptionCountsDirectoriesFilesAndComments) {
    std::vector<RarTestEntry> entries(3);
    entries[0].name = "dir";
    entries[0].directory = true;
    entries[0].attributes = kArchiveDirectoryAttribute;
    // Lies inside the directory listed above, which must still be counted once.
    entries[1].name = "dir\\noted.txt";
    entries[1].data = Text("noted ", 40);
    // The flag marks the member as having a comment, and the 12 extra bytes take its place in the
    // header. With the archive's own comment flag this makes two.
    entries[1].flags = kRarFileComment;
    entries[1].extra.assign(12, 'c');
    entries[2].name = "plain.txt";
    entries[2].data = Text("plain ", 40);
    ASSERT_NE(nullptr, OpenRar(MakeRarTestArchive(entries, kRarMainComment)));
    rar_->Lock();
    const std::string text = Str(rar_->GetDescription());
    rar_->Unlock();
    EXPECT_NE(std::string::npos, text.find("Directories: 1\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Files: 2\n")) << text;
    // The archive's comment and the member's.
    EXPECT_NE(std::string::npos, text.find("Comments: 2\n")) << text;
}

}  // namespace
