/*
 * Builds 1.44 MB FAT12 floppy images in memory, opens them through the disk image file system and
 * checks what it reads, writes and refuses. Free functions lay out raw boot sectors, FAT entries
 * and directory entries. The fixture stores the bytes as a file on a memory host, opens a stream
 * on it and passes that stream to the image file system. Changes made there stay with the image
 * until a write-back or flush, so tests look at the host file only after one of these. The fixture
 * shares one host and one open image among its helpers, and the image has to be closed before the
 * host is released.
 */
#include "fs/image/disk_image_file_system.h"

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/tasks/task_error.h"
#include "fs/background_job.h"
#include "fs/listing/dir_entry.h"
#include "fs/image/disk_image_layout.h"
#include "fs/image/disk_image_names.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"
#include "fs/file_system_factory.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/string_helpers.h"

namespace {

// A blank 1.44 MB image as a formatter writes it: one reserved sector, two
// FATs of 9 sectors, 224 root entries, one sector per cluster.
std::string BlankImage(uint8_t sectorsPerCluster = 1, uint16_t rootEntries = 224) {
    // 1474560 bytes are 2880 sectors of 512, the same total that goes into the boot sector at
    // offset 19. The two have to agree, as an image whose field says 2879 is refused.
    std::string image(1474560, '\0');
    uint8_t* b = reinterpret_cast<uint8_t*>(&image[0]);
    b[0] = 0xEB;
    b[1] = 0x3C;
    b[2] = 0x90;
    memcpy(b + 3, "VEL V1.0", 8);
    WriteLe16(b + 11, 512);
    b[13] = sectorsPerCluster;
    WriteLe16(b + 14, 1);
    // Two FAT copies. The constants below and SetFatBoth count on this number and on 9 sectors per
    // copy, so a change here has to be made there too.
    b[16] = 2;
    WriteLe16(b + 17, rootEntries);
    WriteLe16(b + 19, 2880);
    b[21] = 0xF0;
    // Nine sectors are 4608 bytes, or 3072 entries of 12 bits. With one sector per cluster the
    // data area has 2880 - 33 = 2847 clusters, which need 2849 entries because numbering starts at
    // 2.
    WriteLe16(b + 22, 9);
    WriteLe16(b + 24, 18);
    WriteLe16(b + 26, 2);
    b[510] = 0x55;
    b[511] = 0xAA;
    // Both copies start with the same three bytes. They hold the two reserved 12-bit entries,
    // 0xFF0 and 0xFFF, and the first byte repeats the media byte at offset 21.
    for (int copy = 0; copy < 2; ++copy) {
        uint8_t* fat = b + 512 + copy * 9 * 512;
        fat[0] = 0xF0;
        fat[1] = 0xFF;
        fat[2] = 0xFF;
    }
    return image;
}

// One boot sector plus two FATs of 9 sectors is 19 sectors, so the root starts at byte 9728.
constexpr int64_t kRootOffset = 512 + 2 * 9 * 512;
// 224 root entries of 32 bytes fill 14 sectors, so cluster 2 starts at byte 16896 and cluster n at
// 16896 + (n - 2) * 512. This holds only for images with 224 root entries and one sector per
// cluster.
constexpr int64_t kDataOffset = kRootOffset + 224 * 32;

// Puts a 32-byte directory entry into an image.
void PutEntry(std::string& image, int64_t offset, const char* name11, uint8_t attributes, uint16_t cluster,
              uint32_t size) {
    uint8_t* e = reinterpret_cast<uint8_t*>(&image[offset]);
    // Clearing the slot first leaves the fields not set below at zero, whatever the image held
    // there.
    memset(e, 0, 32);
    memcpy(e, name11, 11);
    e[11] = attributes;
    WriteLe16(e + 24, MakeDosDate(2020, 5, 17));
    // The first cluster, with 0 for an entry that has no data. The caller has to mark the chain in
    // the FAT itself, since this touches only the directory slot.
    WriteLe16(e + 26, cluster);
    WriteLe32(e + 28, size);
}

// Writes the link into both copies, because an image whose two FATs differ is refused on opening.
// A value of 0xFFF ends a chain, and a cluster number continues it.
void SetFatBoth(std::string& image, uint32_t cluster, uint32_t value) {
    for (int copy = 0; copy < 2; ++copy) {
        SetFat12Entry(reinterpret_cast<uint8_t*>(&image[512 + copy * 9 * 512]), cluster, value);
    }
}

// A long-name entry set (parts then short entry) for name at index.
void PutLongName(std::string& image, int64_t offset, const std::string& name, const char* name11,
                 uint8_t attributes, uint16_t cluster, uint32_t size) {
    const int32_t parts = (static_cast<int32_t>(name.size()) + 12) / 13;
    uint8_t shortName[11];
    memcpy(shortName, name11, 11);
    // The parts carry this checksum of the 11 short-name bytes, which ties them to the short entry
    // that follows. A reader that finds another sum ignores the long name.
    const uint8_t sum = ShortNameChecksum(shortName);
    for (int32_t i = 0; i < parts; ++i) {
        // Parts are stored from last to first. With three parts the slots get part numbers 3, 2
        // and 1, and only the first slot carries the mark for the end of the name.
        FillLongNamePart(reinterpret_cast<uint8_t*>(&image[offset + i * 32]), name.data(),
                         static_cast<int32_t>(name.size()), parts - i, i == 0, sum);
    }
    PutEntry(image, offset + parts * 32, name11, attributes, cluster, size);
}

// Global because the hook is a plain function with no fixture to write to. SetUp empties it, so
// messages from an earlier test do not count.
std::vector<std::string> g_Messages;
void RecordMessage(const RcString& text) { g_Messages.push_back(Str(text)); }

// Fixture with one memory host and at most one open image. Tests call OpenImage, work through the
// helpers with plain C strings, and may Close and open again. TearDown closes whatever is still
// open, so a test that stops at a failed ASSERT leaves no image behind.
class DiskImageTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        // The queue has to exist before an image is written to, since write-backs are found in it
        // by FindDeferredRelease.
        InitDeferredReleaseQueue();
        g_Messages.clear();
        g_DiskImageHooks.showMessage = RecordMessage;
        host_ = MemoryFileSystem::Create("M:", 1, true);
    }
    void TearDown() override {
        // Close goes first because it may still run a write-back, which needs the deferred queue,
        // the message hook and the host file. Only then can these be taken down.
        Close();
        host_->Lock();
        host_->Release(1);
        FreeDeferredReleaseQueue();
        ResetDiskImageHooks();
        TaskSystemTest::TearDown();
    }

    // Opens image bytes as M:\IMG.IMA; null when refused (task error kept).
    DiskImageFileSystem* OpenImage(const std::string& bytes) {
        // Uses the same host path for each image, so a test that opens a second one has to Close
        // the first and take its Stored bytes beforehand.
        host_->AddFile("\\IMG.IMA", bytes);
        stream_ = new FileStream;
        FileNameString path = MemPath(host_, "\\IMG.IMA");
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used
        // in a function that returns a pointer.
        EXPECT_EQ(1, stream_->Open(host_, path, FileStream::kModeRead, 9));
        path.Release();
        RcString root;
        root.InitCStr("M:\\IMG.IMA:");
        FileSystem* opened = OpenDiskImageFileSystem(root, stream_);
        root.Release();
        // The stream stays with the caller when the image is refused and has to be deleted here.
        // On success the file system has it, and the fixture only drops its pointer.
        if (opened == nullptr) {
            delete stream_;
        }
        stream_ = nullptr;
        image_ = static_cast<DiskImageFileSystem*>(opened);
        // Error texts are switched off, so a failure shows only in return values and the task
        // error. The test of the texts switches them on again after opening.
        if (image_ != nullptr) image_->SetErrorReportMode(kReportNothing);
        return image_;
    }
    // Runs the due write-back as the background job would.
    void WriteBack() {
        DeferredReleaseRecord* record = FindDeferredRelease(image_);
        if (record != nullptr) ReleaseDeferredTask(record);
    }
    void Close() {
        if (image_ == nullptr) return;
        // Pending changes are written while the image still exists and is known to the queue,
        // before the reference is given up.
        WriteBack();
        image_->Lock();
        image_->Release(1);
        image_ = nullptr;
    }
    // The image file as stored, after the image's own write-back.
    std::string Stored() {
        if (image_ != nullptr) image_->FlushImage();
        return host_->FileBytes("\\IMG.IMA");
    }

    // The caller owns the returned name and has to Release it. The helpers below do so right after
    // the call that uses it.
    FileNameString P(const char* path) {
        FileNameString name;
        name.InitCStr(path, 1);
        return name;
    }
    // Opens with mode 1, which creates the file if it is missing. False means the open, the write
    // or the close failed.
    bool WriteWhole(const char* path, const std::string& bytes) {
        FileNameString name = P(path);
        FileHandle h = image_->OpenFile(name, 1);
        name.Release();
        if (h == kInvalidFileHandle) return false;
        const int32_t written = image_->WriteFile(h, bytes.data(), static_cast<int32_t>(bytes.size()));
        // CloseFile stands on the left so that it runs even after a short write. With the operands
        // swapped, a failed write would leave the handle open and hold back later write-backs.
        return image_->CloseFile(h, 0) == 1 && written == static_cast<int32_t>(bytes.size());
    }
    // Failures come back as marker texts, so a comparison with the expected content fails with a
    // readable message. An empty string means an existing file of size zero.
    std::string ReadWhole(const char* path) {
        FileNameString name = P(path);
        FileHandle h = image_->OpenFile(name, 0);
        name.Release();
        if (h == kInvalidFileHandle) return "<missing>";
        std::string bytes(static_cast<size_t>(image_->GetFileSize(h)), '\0');
        const int32_t got = bytes.empty() ? 0 : image_->ReadFile(h, &bytes[0], static_cast<int32_t>(bytes.size()));
        image_->CloseFile(h, 0);
        return got == static_cast<int32_t>(bytes.size()) ? bytes : "<short>";
    }
    // Returns names in the order of the sorted vector, not in the order of the directory slots.
    // RootShortNames shows the slot order.
    std::vector<std::string> Names(const char* path) {
        std::vector<std::string> names;
        FileNameString name = P(path);
        SortedVector* entries = image_->ReadDirectory(name);
        name.Release();
        if (entries == nullptr) return {"<unreadable>"};
        for (int32_t i = 0; i < entries->Count(); ++i) {
            names.push_back(Str(static_cast<DirEntry*>(entries->GetAt(i))->name));
        }
        // Frees the vector together with its entries, so the names have to be copied out before
        // this line.
        DeleteDirEntryVector(entries);
        return names;
    }
    int Mkdir(const char* path) {
        FileNameString name = P(path);
        const int ok = image_->CreateDirectory(name);
        name.Release();
        return ok;
    }
    int Move(const char* from, const char* to) {
        FileNameString a = P(from);
        FileNameString b = P(to);
        const int ok = image_->MoveEntry(a, b);
        a.Release();
        b.Release();
        return ok;
    }
    int Rename(const char* directory, const char* from, const char* to) {
        FileNameString d = P(directory);
        FileNameString a = P(from);
        FileNameString b = P(to);
        const int ok = image_->RenameEntry(d, a, b);
        d.Release();
        a.Release();
        b.Release();
        return ok;
    }
    // The 11 short-name bytes of the root entry whose long or short name is given.
    std::string RootShortNames() {
        std::string image = Stored();
        std::string names;
        for (int i = 0; i < 224; ++i) {
            const char* e = &image[kRootOffset + i * 32];
            if (e[0] == 0) break;
            if (static_cast<uint8_t>(e[0]) == 0xE5 || e[11] == 0x0F) continue;
            names += std::string(e, 11) + "|";
        }
        return names;
    }
    // Counts the live long-name slots in the whole root. Comparing the count before and after a
    // write shows whether the new name needed a long name.
    int CountLongParts() {
        std::string image = Stored();
        int parts = 0;
        for (int i = 0; i < 224; ++i) {
            const char* e = &image[kRootOffset + i * 32];
            if (static_cast<uint8_t>(e[0]) != 0xE5 && e[0] != 0 && e[11] == 0x0F) ++parts;
        }
        return parts;
    }

    // The drive "M:" that holds the image file. It is created in SetUp and outlives any image
    // opened on it.
    MemoryFileSystem* host_ = nullptr;
    // Set only while OpenImage runs. Afterwards the stream is either deleted or in the hands of
    // the image.
    FileStream* stream_ = nullptr;
    // Null before the first open, after a refused one and after Close, so Close and Stored test it
    // before use.
    DiskImageFileSystem* image_ = nullptr;
};

TEST_F(DiskImageTest, ImageSizesAndTrailerDecideWhetherItOpens) {
    struct Case {
        size_t extra;
        bool opens;
    };
    // The plain size and 419 extra bytes are accepted. 418 shows that the trailer length has to
    // match exactly, and 512 that a whole extra sector is refused as well.
    for (const Case& c : {Case{0, true}, Case{419, true}, Case{418, false}, Case{512, false}}) {
        std::string bytes = BlankImage() + std::string(c.extra, '\0');
        // Clears an error left by the case before, so the one taken below comes from this open.
        SetTaskError(kErrNone);
        OpenImage(bytes);
        EXPECT_EQ(c.opens, image_ != nullptr) << c.extra;
        if (!c.opens) {
            EXPECT_EQ(kErrWrongFormat, TakeTaskError(1));
        }
        Close();
    }
}

TEST_F(DiskImageTest, InconsistentBootSectorsAndUnequalFatsAreRefused) {
    struct Case {
        const char* what;
        int offset;
        int bytes;
        uint32_t value;
    };
    // Each row changes one field of a good image, at a byte offset from the start of the file. For
    // instance, 24 root entries take 768 bytes, which is one and a half sectors, and a FAT of 2
    // sectors holds 682 entries where 2849 are needed.
    const Case cases[] = {
        {"sector size", 11, 2, 1024},      {"sectors per cluster 0", 13, 1, 0},
        {"reserved 0", 14, 2, 0},          {"no FAT", 16, 1, 0},
        {"root entries 0", 17, 2, 0},      {"root entries 7", 17, 2, 7},
        {"total sectors", 19, 2, 2879},    {"media", 21, 1, 0xF8},
        {"FAT too small", 22, 2, 2},       {"sectors per FAT 0", 22, 2, 0},
        {"areas past the end", 14, 2, 0xFFFF}, {"FATs past the end", 16, 1, 255},
        {"too many root entries", 17, 2, 0xFFF0}, {"second FAT differs", 512 + 9 * 512 + 100, 1, 1},
        {"sectors per cluster 3", 13, 1, 3},  {"sectors per cluster 6", 13, 1, 6},
        {"sectors per cluster 255", 13, 1, 255}, {"root entries 4095", 17, 2, 4095},
        {"root entries 24", 17, 2, 24},
    };
    for (const Case& c : cases) {
        std::string bytes = BlankImage();
        uint8_t* at = reinterpret_cast<uint8_t*>(&bytes[c.offset]);
        // One-byte fields have to be written alone. A 16-bit write at offset 13 would also change
        // the low byte of the reserved sector count at 14.
        if (c.bytes == 1) {
            at[0] = static_cast<uint8_t>(c.value);
        } else {
            WriteLe16(at, c.value);
        }
        SetTaskError(kErrNone);
        EXPECT_EQ(nullptr, OpenImage(bytes)) << c.what;
        EXPECT_EQ(kErrWrongFormat, TakeTaskError(1)) << c.what;
        Close();
    }
}

TEST_F(DiskImageTest, ClusterSizeAndRootSizeMustDescribeAConsistentLayout) {
    struct Case {
        uint8_t sectorsPerCluster;
        uint16_t rootEntries;
        bool opens;
    };
    // The cluster size has to be a power of two up to 128 sectors, and the root has to fill whole
    // sectors. 4096 entries take exactly 256 sectors and pass, 4104 would take 256.5, and 8
    // entries only half a sector.
    const Case cases[] = {
        {1, 224, true},   {2, 112, true},    {4, 224, true},   {128, 16, true},  {1, 4096, true},
        {3, 4096, false}, {3, 224, false},   {5, 224, false},  {12, 224, false}, {129, 16, false},
        {0, 224, false},  {1, 4104, false},  {2, 8, false},
    };
    for (const Case& c : cases) {
        SetTaskError(kErrNone);
        OpenImage(BlankImage(c.sectorsPerCluster, c.rootEntries));
        EXPECT_EQ(c.opens, image_ != nullptr) << int(c.sectorsPerCluster) << " " << c.rootEntries;
        if (image_ != nullptr) {
            // What is written comes back, byte for byte, through the clusters the layout names.
            std::string data(5000, '\0');
            for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 1);
            EXPECT_TRUE(WriteWhole("\\data.bin", data));
            EXPECT_EQ(data, ReadWhole("\\data.bin"));
        } else {
            EXPECT_EQ(kErrWrongFormat, TakeTaskError(1));
        }
        Close();
    }
}

TEST_F(DiskImageTest, RegisteredClassOpensImagesThroughTheFactory) {
    // Container classes are registered globally. Clearing them before and after keeps this test
    // apart from whatever else is registered in the process.
    ResetContainerClasses();
    RegisterDiskImageClass();
    host_->AddFile("\\A.IMA", BlankImage());
    RcString root;
    root.InitCStr("M:\\A.IMA:");
    FileSystem* opened = OpenFileSystem(root, kCreateNever);
    root.Release();
    ASSERT_NE(nullptr, opened);
    EXPECT_EQ(kFsKindDiskImage, opened->GetKind());
    // The boot sector, 18 FAT sectors and 14 root sectors make 33 that files cannot use, so the
    // total space is 2847 clusters of 512 bytes.
    EXPECT_EQ(1474560u - 33u * 512u, opened->GetSpace(1));
    // This image was not opened through OpenImage and is unknown to Close, so the test has to give
    // up the reference itself.
    opened->Lock();
    opened->Release(1);
    ResetContainerClasses();
}

TEST_F(DiskImageTest, FilesRoundTripAndTheWriteBackStoresBothFatCopies) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    std::string data(3000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    ASSERT_TRUE(WriteWhole("\\data.bin", data));
    ASSERT_EQ(1, Mkdir("\\Sub dir"));
    ASSERT_TRUE(WriteWhole("\\Sub dir\\inner file.txt", "hello"));
    // Lookup ignores case, while the listing below keeps the case in which the names were created.
    EXPECT_EQ(data, ReadWhole("\\DATA.BIN"));
    EXPECT_EQ("hello", ReadWhole("\\sub DIR\\Inner File.TXT"));
    EXPECT_EQ((std::vector<std::string>{"data.bin", "Sub dir"}), Names(""));
    EXPECT_EQ(DiskImageFileSystem::kWriteOpen, image_->GetWriteState());
    // Writing has to leave a record in the queue, as otherwise the WriteBack call below would do
    // nothing.
    ASSERT_NE(nullptr, FindDeferredRelease(image_));

    WriteBack();
    EXPECT_EQ(DiskImageFileSystem::kWriteReadOnly, image_->GetWriteState());
    EXPECT_FALSE(image_->IsFatDirty());
    const std::string stored = Stored();
    // Opening compares the two FATs, so a write-back that stored only one of them would make the
    // image unreadable next time.
    EXPECT_EQ(stored.substr(512, 9 * 512), stored.substr(512 + 9 * 512, 9 * 512));
    // data.bin takes clusters 2..7 (3000 bytes), the directory 8, the inner file 9.
    const uint8_t* fat = reinterpret_cast<const uint8_t*>(stored.data() + 512);
    EXPECT_EQ(3u, GetFat12Entry(fat, 2));
    EXPECT_EQ(0xFFFu, GetFat12Entry(fat, 7));
    EXPECT_EQ(0xFFFu, GetFat12Entry(fat, 8));
    EXPECT_EQ(0xFFFu, GetFat12Entry(fat, 9));
    EXPECT_EQ(0u, GetFat12Entry(fat, 10));

    // Opened afresh, the stored image shows the same.
    Close();
    ASSERT_NE(nullptr, OpenImage(stored));
    EXPECT_EQ(data, ReadWhole("\\data.bin"));
    EXPECT_EQ((std::vector<std::string>{"inner file.txt"}), Names("\\Sub dir"));
}

TEST_F(DiskImageTest, ShortNamesFollowTheTailRuleAndNeverRepeat) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    // Ten names with the same start pass through all one-digit tails into two digits. The stem
    // gives up one more character for "~10", so LONGFI becomes LONGF and the name stays within 8
    // characters.
    for (int n = 1; n <= 10; ++n) {
        const std::string name = "\\Long file name " + std::to_string(n) + ".txt";
        ASSERT_TRUE(WriteWhole(name.c_str(), "x"));
    }
    ASSERT_TRUE(WriteWhole("\\readme.txt", ""));
    ASSERT_TRUE(WriteWhole("\\README.DOC", ""));
    // "+" is not allowed in a short name and becomes "_". A name altered this way gets a tail even
    // though A_B is still free, so the real "A_B" can take the plain form afterwards.
    ASSERT_TRUE(WriteWhole("\\a+b", ""));
    ASSERT_TRUE(WriteWhole("\\A_B", ""));
    EXPECT_EQ(
        "LONGFI~1TXT|LONGFI~2TXT|LONGFI~3TXT|LONGFI~4TXT|LONGFI~5TXT|LONGFI~6TXT|LONGFI~7TXT|"
        "LONGFI~8TXT|LONGFI~9TXT|LONGF~10TXT|README  TXT|README  DOC|A_B~1      |A_B        |",
        RootShortNames());
    EXPECT_EQ("x", ReadWhole("\\Long file name 10.txt"));
    EXPECT_EQ("", ReadWhole("\\A_B"));
    EXPECT_EQ("", ReadWhole("\\a+b"));
}

TEST_F(DiskImageTest, NewNameNeverTakesTheShortNameOfAnotherEntry) {
    // Another tool stored "Quite different.txt" under the short name README.TXT.
    std::string bytes = BlankImage();
    PutLongName(bytes, kRootOffset, "Quite different.txt", "README  TXT", 0x20, 0, 0);
    ASSERT_NE(nullptr, OpenImage(bytes));
    // Dropping the space gives README.TXT, which the other entry holds as its short name. The
    // check therefore has to compare with short names too, and the result is README~1.TXT.
    ASSERT_TRUE(WriteWhole("\\read me.txt", "new"));
    EXPECT_EQ("README  TXT|README~1TXT|", RootShortNames());
    EXPECT_EQ((std::vector<std::string>{"Quite different.txt", "read me.txt"}), Names(""));
    // "readme.txt" is the other entry's alias: writing it writes that entry.
    ASSERT_TRUE(WriteWhole("\\readme.txt", "via alias"));
    EXPECT_EQ("README  TXT|README~1TXT|", RootShortNames());
    EXPECT_EQ("via alias", ReadWhole("\\Quite different.txt"));
}

TEST_F(DiskImageTest, CaseOnlyNamesKeepTheirCaseInOneLongNamePart) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    // The short entry holds capitals only, so the lower case letters need a long name. Ten
    // characters fit into one part.
    ASSERT_TRUE(WriteWhole("\\readme.txt", ""));
    EXPECT_EQ(1, CountLongParts());
    // Already a valid short name in capitals, so it is stored without a long part and the count
    // stays at 1.
    ASSERT_TRUE(WriteWhole("\\NOTES.TXT", ""));
    EXPECT_EQ(1, CountLongParts());
    EXPECT_EQ((std::vector<std::string>{"NOTES.TXT", "readme.txt"}), Names(""));
}

TEST_F(DiskImageTest, RenameGivesTheEntryTheShortNameOfItsNewName) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    ASSERT_TRUE(WriteWhole("\\TODO", "t"));
    ASSERT_EQ(1, Rename("", "TODO", "A much longer name.txt"));
    EXPECT_EQ("AMUCHL~1TXT|", RootShortNames());
    EXPECT_EQ("t", ReadWhole("\\AMUCHL~1.TXT"));
    EXPECT_EQ("<missing>", ReadWhole("\\TODO"));
    // Moving within the same directory picks the short name anew as well, so the old alias must
    // stop working.
    ASSERT_EQ(1, Move("\\A much longer name.txt", "\\notes"));
    EXPECT_EQ("NOTES      |", RootShortNames());
    EXPECT_EQ("<missing>", ReadWhole("\\AMUCHL~1.TXT"));
}

TEST_F(DiskImageTest, ShortAliasesNameTheirOwnEntryAndNoNewOne) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    ASSERT_TRUE(WriteWhole("\\longprefix one.txt", "one"));
    ASSERT_TRUE(WriteWhole("\\longprefix two.txt", "two"));
    ASSERT_EQ(1, Mkdir("\\A long directory"));
    ASSERT_TRUE(WriteWhole("\\A long directory\\inner file.txt", "in"));
    const std::string shortNames = RootShortNames();
    ASSERT_EQ("LONGPR~1TXT|LONGPR~2TXT|ALONGD~1   |", shortNames);
    EXPECT_EQ("one", ReadWhole("\\LONGPR~1.TXT"));
    EXPECT_EQ("two", ReadWhole("\\longpr~2.txt"));
    EXPECT_EQ("in", ReadWhole("\\ALONGD~1\\INNERF~1.TXT"));
    // A new name equal to another entry's alias would make two entries answer to it.
    EXPECT_EQ(0, Move("\\longprefix one.txt", "\\LONGPR~2.TXT"));
    EXPECT_EQ(kErrMoveFailed, TakeTaskError(1));
    EXPECT_EQ(0, Rename("", "longprefix one.txt", "longpr~2.txt"));
    EXPECT_EQ(kErrMoveFailed, TakeTaskError(1));
    EXPECT_EQ(0, Mkdir("\\LONGPR~1.TXT"));
    // The three refused calls must leave the root as it was. An attempt that removed the old entry
    // before finding the clash would show here.
    EXPECT_EQ(shortNames, RootShortNames());
    EXPECT_EQ((std::vector<std::string>{"A long directory", "longprefix one.txt", "longprefix two.txt"}), Names(""));
    // Renaming an entry to its own alias drops the long name.
    ASSERT_EQ(1, Rename("", "longprefix two.txt", "LONGPR~2.TXT"));
    EXPECT_EQ((std::vector<std::string>{"A long directory", "longprefix one.txt", "LONGPR~2.TXT"}), Names(""));
    EXPECT_EQ("two", ReadWhole("\\LONGPR~2.TXT"));
}

TEST_F(DiskImageTest, CaseOnlyMoveRenamesTheEntry) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    ASSERT_EQ(1, Mkdir("\\Sub"));
    struct Case {
        const char* from;
        const char* to;
        const char* directory;
        std::vector<std::string> names;
    };
    // The rows run in order and build on each other: the second starts from the name the first one
    // left. The third does the same in a subdirectory.
    const Case cases[] = {
        {"\\Case.txt", "\\CASE.TXT", "", {"CASE.TXT", "Sub"}},
        {"\\CASE.TXT", "\\case.Txt", "", {"case.Txt", "Sub"}},
        {"\\Sub\\Mixed name.txt", "\\Sub\\MIXED NAME.TXT", "\\Sub", {"MIXED NAME.TXT"}},
    };
    ASSERT_TRUE(WriteWhole("\\Case.txt", "c"));
    ASSERT_TRUE(WriteWhole("\\Sub\\Mixed name.txt", "m"));
    for (const Case& c : cases) {
        EXPECT_EQ(1, Move(c.from, c.to)) << c.from;
        EXPECT_EQ(c.names, Names(c.directory)) << c.from;
    }
    EXPECT_EQ("c", ReadWhole("\\CASE.TXT"));
    EXPECT_EQ("m", ReadWhole("\\Sub\\mixed name.txt"));
}

TEST_F(DiskImageTest, RenameNeedingATailTakesTheFirstFreeTail) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    ASSERT_TRUE(WriteWhole("\\Long file name.txt", "1"));
    ASSERT_TRUE(WriteWhole("\\Long file number two.txt", "2"));
    ASSERT_EQ(1, Rename("", "Long file name.txt", "Long file name again.txt"));
    // LONGFI~1 belonged to the entry being renamed and counts as free for its new name. The
    // renamed entry now stands after the second file, so the order in the list is reversed.
    EXPECT_EQ("LONGFI~2TXT|LONGFI~1TXT|", RootShortNames());
    EXPECT_EQ("1", ReadWhole("\\Long file name again.txt"));
    // The target differs only in case from the other file's name, so it counts as taken. The next
    // rename also changes nothing but case, yet is allowed because the name is the entry's own.
    EXPECT_EQ(0, Rename("", "Long file name again.txt", "long FILE number two.txt"));
    EXPECT_EQ(kErrMoveFailed, TakeTaskError(1));
    ASSERT_EQ(1, Rename("", "Long file name again.txt", "LONG FILE NAME AGAIN.TXT"));
    EXPECT_EQ((std::vector<std::string>{"LONG FILE NAME AGAIN.TXT", "Long file number two.txt"}), Names(""));
}

TEST_F(DiskImageTest, EmptyFileTakesOneClusterForOneByteAndSetEndZeroFreesIt) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    const uint64_t freeBefore = image_->GetSpace(0);
    FileNameString name = P("\\one.bin");
    FileHandle h = image_->OpenFile(name, 1);
    ASSERT_NE(kInvalidFileHandle, h);
    EXPECT_EQ(1, image_->WriteFile(h, "z", 1));
    // A single byte costs a whole cluster of 512 bytes. Cutting the file to zero has to return it
    // at once, while the handle is still open.
    EXPECT_EQ(freeBefore - 512, image_->GetSpace(0));
    EXPECT_EQ(0, image_->SetEndOfFile(h, 0));
    EXPECT_EQ(freeBefore, image_->GetSpace(0));
    EXPECT_EQ(1, image_->CloseFile(h, 0));
    name.Release();
}

TEST_F(DiskImageTest, AddedClustersAndGapsAreZeroed) {
    std::string bytes = BlankImage();
    // Fills the data area with a nonzero pattern. On a blank image, clusters that were not cleared
    // would look correct and the test would prove nothing.
    for (size_t i = kDataOffset; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xAA);
    ASSERT_NE(nullptr, OpenImage(bytes));
    FileNameString name = P("\\grown.bin");
    FileHandle h = image_->OpenFile(name, 1);
    ASSERT_NE(kInvalidFileHandle, h);
    EXPECT_EQ(3, image_->WriteFile(h, "abc", 3));
    EXPECT_EQ(2000, image_->SetEndOfFile(h, 2000));
    // Moves past the end at 2000, so the next write has to fill the bytes in between with zeros.
    // The file ends up with 3 + 2997 + 1 = 3001 bytes.
    EXPECT_EQ(3000, image_->SetFilePosition(h, 3000));
    EXPECT_EQ(1, image_->WriteFile(h, "z", 1));
    EXPECT_EQ(1, image_->CloseFile(h, 0));
    name.Release();
    std::string expected = "abc" + std::string(2997, '\0') + "z";
    EXPECT_EQ(expected, ReadWhole("\\grown.bin"));
    // A new directory's cluster holds no stale entries either.
    ASSERT_EQ(1, Mkdir("\\d"));
    EXPECT_TRUE(Names("\\d").empty());
}

TEST_F(DiskImageTest, FillingTheImageReturnsTheBytesWrittenAndReportsAFullCarrier) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    const uint64_t free = image_->GetSpace(0);
    FileNameString name = P("\\big.bin");
    FileHandle h = image_->OpenFile(name, 1);
    ASSERT_NE(kInvalidFileHandle, h);
    std::string chunk(100000, 'q');
    int64_t total = 0;
    // 1457664 free bytes take 14 full chunks, and the 15th write returns 57664. The error is
    // cleared before each write, so the one taken afterwards belongs to the short write.
    for (;;) {
        SetTaskError(kErrNone);
        const int32_t written = image_->WriteFile(h, chunk.data(), static_cast<int32_t>(chunk.size()));
        total += written;
        if (written < static_cast<int32_t>(chunk.size())) break;
    }
    EXPECT_EQ(kErrDiskFull, TakeTaskError(1));
    EXPECT_EQ(static_cast<int64_t>(free), total);
    EXPECT_EQ(0u, image_->GetSpace(0));
    EXPECT_EQ(1, image_->CloseFile(h, 0));
    name.Release();
    // The part of the last chunk that did fit has to stay in the file, so its size is exactly the
    // former free space.
    EXPECT_EQ(static_cast<size_t>(total), ReadWhole("\\big.bin").size());
}

TEST_F(DiskImageTest, DirectoriesGrowButTheRootReportsNoRoom) {
    // 16 root entries make one sector, the smallest root that still opens and quick to fill. The
    // root cannot grow, unlike a subdirectory, which gets further clusters.
    ASSERT_NE(nullptr, OpenImage(BlankImage(1, 16)));
    ASSERT_EQ(1, Mkdir("\\dir"));
    // 16 entries per cluster: "." and ".." and 14 short names fill it, the 15th
    // name needs a second cluster, a long name then a third.
    for (int n = 0; n < 15; ++n) {
        const std::string name = "\\dir\\F" + std::to_string(n);
        ASSERT_TRUE(WriteWhole(name.c_str(), "")) << n;
    }
    EXPECT_EQ(15u, Names("\\dir").size());
    for (int n = 0; n < 16; ++n) {
        const std::string name = "\\R" + std::to_string(n);
        const bool ok = WriteWhole(name.c_str(), "");
        EXPECT_EQ(n < 14, ok) << n;  // "dir" takes two root entries: its case needs a long name
    }
    // The refusal reaches the caller as a failed open, since creating the file is part of
    // OpenFile.
    EXPECT_EQ(kErrFileOpenFailed, TakeTaskError(1));
}

TEST_F(DiskImageTest, MovedDirectoryPointsBackAtItsNewParentAndCannotMoveIntoItself) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    ASSERT_EQ(1, Mkdir("\\a"));
    ASSERT_EQ(1, Mkdir("\\a\\b"));
    ASSERT_EQ(1, Mkdir("\\c"));
    ASSERT_TRUE(WriteWhole("\\a\\b\\f.txt", "inside"));
    // Moving a directory below itself would cut it off from the root. The test tries it two levels
    // down and directly inside.
    EXPECT_EQ(0, Move("\\a", "\\a\\b\\a"));
    EXPECT_EQ(kErrMoveFailed, TakeTaskError(1));
    EXPECT_EQ(0, Move("\\a", "\\a\\x"));
    ASSERT_EQ(1, Move("\\a\\b", "\\c\\b moved"));
    EXPECT_EQ("inside", ReadWhole("\\c\\b moved\\f.txt"));
    EXPECT_TRUE(Names("\\a").empty());

    // ".." of the moved directory names the cluster of "c".
    FileNameString c = P("\\c");
    DirEntry* entry = image_->GetEntry(c);
    c.Release();
    ASSERT_NE(nullptr, entry);
    delete entry;
    WriteBack();
    const std::string stored = Stored();
    // Reads the first cluster at byte 26 of a directory slot. It works on the stored copy, so the
    // write-back above has to come first.
    auto clusterOf = [&](int64_t entryOffset) { return ReadLe16(reinterpret_cast<const uint8_t*>(&stored[entryOffset + 26])); };
    // Root: a, c (one entry each). c's cluster holds ., .., "b moved" (long part + short).
    uint32_t cCluster = 0;
    for (int i = 0; i < 224; ++i) {
        if (memcmp(&stored[kRootOffset + i * 32], "C          ", 11) == 0) cCluster = clusterOf(kRootOffset + i * 32);
    }
    ASSERT_NE(0u, cCluster);
    // Numbering of clusters starts at 2. If "c" were in cluster 4, its data would start at 16896 +
    // 2 * 512 = 17920.
    const int64_t cData = kDataOffset + (cCluster - 2) * 512;
    uint32_t movedCluster = 0;
    // Slots 0 and 1 are "." and "..", which are directories too and must not be taken for the
    // moved one. Long-name parts drop out because their attribute is 0x0F and not 0x10.
    for (int i = 2; i < 16; ++i) {
        const uint8_t* e = reinterpret_cast<const uint8_t*>(&stored[cData + i * 32]);
        if (e[0] != 0 && e[0] != 0xE5 && e[11] == 0x10) movedCluster = ReadLe16(e + 26);
    }
    ASSERT_NE(0u, movedCluster);
    const int64_t dotDot = kDataOffset + (movedCluster - 2) * 512 + 32;
    EXPECT_EQ(0, memcmp(&stored[dotDot], "..         ", 11));
    EXPECT_EQ(cCluster, clusterOf(dotDot));
}

TEST_F(DiskImageTest, RemoveDirectoryOnlyWhenEmptyAndDeleteFreesTheChain) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    const uint64_t freeBefore = image_->GetSpace(0);
    ASSERT_EQ(1, Mkdir("\\d"));
    ASSERT_TRUE(WriteWhole("\\d\\f", std::string(1500, 'f')));
    FileNameString d = P("\\d");
    FileNameString f = P("\\d\\f");
    // The directory still holds a file, so removing it is refused. DeleteFile refuses it as well,
    // because it takes files only.
    EXPECT_EQ(0, image_->RemoveDirectory(d));
    EXPECT_EQ(kErrRemoveDirectoryFailed, TakeTaskError(1));
    EXPECT_EQ(0, image_->DeleteFile(d, 0));
    EXPECT_EQ(1, image_->DeleteFile(f, 0));
    EXPECT_EQ(1, image_->RemoveDirectory(d));
    d.Release();
    f.Release();
    // 1500 bytes take three clusters and the directory one. All four have to come back, as a lost
    // chain would leave the free space smaller.
    EXPECT_EQ(freeBefore, image_->GetSpace(0));
    EXPECT_TRUE(Names("").empty());
}

std::vector<std::string> g_ErrorTexts;
void RecordErrorText(const RcString& text, int) { g_ErrorTexts.push_back(Str(text)); }

TEST_F(DiskImageTest, FailureMessagesNameWhatHappened) {
    struct Case {
        const char* what;
        std::string image;
        std::function<void()> act;
        const char* reason;
    };
    std::string broken = BlankImage();
    PutEntry(broken, kRootOffset, "WILD    BIN", 0x20, 5, 2000);
    // 0xFF0 lies above the highest cluster 2848 but below the end marks from 0xFF8 on, so the link
    // leads nowhere.
    SetFatBoth(broken, 5, 0xFF0);
    PutEntry(broken, kRootOffset + 32, "LOOPDIR    ", 0x10, 4, 0);
    // Cluster 4 names itself as its successor, so a walk without a limit would not end.
    SetFatBoth(broken, 4, 4);
    PutEntry(broken, kRootOffset + 64, "SHORT   BIN", 0x20, 6, 5000);
    // The chain ends after one cluster, while 5000 bytes need ten.
    SetFatBoth(broken, 6, 0xFFF);
    const Case cases[] = {
        {"rmdir of a directory with a file", BlankImage(),
         [this] {
             ASSERT_EQ(1, Mkdir("\\d"));
             ASSERT_TRUE(WriteWhole("\\d\\f", "x"));
             FileNameString d = P("\\d");
             // Texts from the preparation are dropped, so the count of one after the act covers
             // only the refused call.
             g_ErrorTexts.clear();
             EXPECT_EQ(0, image_->RemoveDirectory(d));
             d.Release();
         },
         "The directory is not empty"},
        {"a new file in a full root", BlankImage(1, 16),
         [this] {
             for (int n = 0; n < 16; ++n) ASSERT_TRUE(WriteWhole(("\\R" + std::to_string(n)).c_str(), ""));
             g_ErrorTexts.clear();
             EXPECT_FALSE(WriteWhole("\\ONE MORE", ""));
         },
         "The root directory is full"},
        {"a file whose chain leaves the FAT", broken,
         [this] { EXPECT_EQ("<missing>", ReadWhole("\\WILD.BIN")); }, "The disk image is damaged"},
        {"a file shorter in clusters than its size", broken,
         [this] { EXPECT_EQ("<missing>", ReadWhole("\\SHORT.BIN")); }, "The disk image is damaged"},
        {"a directory chain that loops", broken,
         [this] { EXPECT_EQ((std::vector<std::string>{"<unreadable>"}), Names("\\LOOPDIR")); },
         "The disk image is damaged"},
        {"an entry below a directory whose chain loops", broken,
         [this] {
             FileNameString inner = P("\\LOOPDIR\\X.TXT");
             EXPECT_EQ(nullptr, image_->GetEntry(inner));
             inner.Release();
         },
         "The disk image is damaged"},
    };
    // Replaces the global display function, so texts are collected instead of shown.
    // ResetFsErrorTextBox at the end puts it back for other tests.
    g_ShowFsErrorText = RecordErrorText;
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, OpenImage(c.image)) << c.what;
        image_->SetErrorReportMode(kReportAll);
        g_ErrorTexts.clear();
        c.act();
        // Exactly one text per failure: none would hide it from the user, and a second one would
        // report the same failure twice.
        ASSERT_EQ(1u, g_ErrorTexts.size()) << c.what;
        EXPECT_NE(std::string::npos, g_ErrorTexts[0].find(c.reason)) << c.what << ": " << g_ErrorTexts[0];
        image_->SetErrorReportMode(kReportNothing);
        Close();
    }
    ResetFsErrorTextBox();
}

TEST_F(DiskImageTest, LabelCanBeSetChangedAndRemoved) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    // A file goes in first, so that the label has to find its own slot behind existing entries.
    ASSERT_TRUE(WriteWhole("\\first", ""));
    RcString label;
    label.InitCStr("MY DISK");
    EXPECT_EQ(1, image_->SetVolumeLabel(label));
    label.Release();
    label.InitCStr("OTHER");
    EXPECT_EQ(1, image_->SetVolumeLabel(label));
    label.Release();
    const std::string stored = Stored();
    int64_t labelAt = 0;
    for (int i = 0; i < 224 && labelAt == 0; ++i) {
        // A label is a root slot whose attribute is exactly 0x08. labelAt is a byte offset into
        // the image, so 0 cannot be a real position and serves as "not found".
        if (stored[kRootOffset + i * 32 + 11] == 0x08) labelAt = kRootOffset + i * 32;
    }
    ASSERT_NE(0, labelAt);
    EXPECT_EQ(0, memcmp(&stored[labelAt], "OTHER      ", 11));
    EXPECT_EQ((std::vector<std::string>{"first"}), Names(""));
    Close();
    ASSERT_NE(nullptr, OpenImage(Stored()));
    RcString read = image_->GetVolumeLabel();
    EXPECT_EQ("OTHER", Str(read));
    read.Release();
    label.InitCStr("");
    EXPECT_EQ(1, image_->SetVolumeLabel(label));
    label.Release();
    // An empty label removes the entry by marking its slot as deleted. labelAt still fits, as the
    // slot has not moved.
    EXPECT_EQ('\xE5', Stored()[labelAt]);
}

TEST_F(DiskImageTest, HostileNamesStayInsideTheirDirectory) {
    std::string bytes = BlankImage();
    // Path separators, colons, control characters and the two leading dots each become "_" in the
    // listing. The offsets follow from the slots used: each of these long names takes two and the
    // plain entry one.
    PutLongName(bytes, kRootOffset, "..\\x", "X~1        ", 0x20, 0, 0);
    // A name that is only ".." does not appear in the listing at all, not even under its short
    // name, so four stored entries give three names.
    PutLongName(bytes, kRootOffset + 2 * 32, "..", "DOTDOT~1   ", 0x20, 0, 0);
    PutEntry(bytes, kRootOffset + 4 * 32, "A:B     TXT", 0x20, 0, 0);
    PutLongName(bytes, kRootOffset + 5 * 32, std::string("c:\x01/y"), "CY~1       ", 0x20, 0, 0);
    ASSERT_NE(nullptr, OpenImage(bytes));
    EXPECT_EQ((std::vector<std::string>{"A_B.TXT", "c___y", "___x"}), Names(""));
}

TEST_F(DiskImageTest, ClusterLoopsAndWildLinksEndWithAnError) {
    std::string bytes = BlankImage();
    PutEntry(bytes, kRootOffset, "LOOP    BIN", 0x20, 2, 5000);
    SetFatBoth(bytes, 2, 3);
    SetFatBoth(bytes, 3, 2);
    PutEntry(bytes, kRootOffset + 32, "LOOPDIR    ", 0x10, 4, 0);
    SetFatBoth(bytes, 4, 4);
    PutEntry(bytes, kRootOffset + 64, "WILD    BIN", 0x20, 5, 2000);
    SetFatBoth(bytes, 5, 0xFF0);
    ASSERT_NE(nullptr, OpenImage(bytes));
    EXPECT_EQ("<missing>", ReadWhole("\\LOOP.BIN"));
    EXPECT_EQ("<missing>", ReadWhole("\\WILD.BIN"));
    EXPECT_EQ((std::vector<std::string>{"<unreadable>"}), Names("\\LOOPDIR"));
    // Deleting frees what the chain names up to the loop and nothing else.
    FileNameString loop = P("\\LOOP.BIN");
    // Opening with mode 2 is refused like reading, because the chain cannot provide the 5000 bytes
    // the entry claims.
    EXPECT_EQ(kInvalidFileHandle, image_->OpenFile(loop, 2));
    EXPECT_EQ(kErrFileOpenFailed, TakeTaskError(1));
    EXPECT_EQ(1, image_->DeleteFile(loop, 0));
    loop.Release();
    // Clusters 2 and 3 of the loop are free again. The two still missing are 4 and 5, which belong
    // to LOOPDIR and WILD.BIN.
    EXPECT_EQ(1474560u - 33u * 512u - 2u * 512u, image_->GetSpace(0));
}

TEST_F(DiskImageTest, FailedWriteBackStaysDirtyAndIsReported) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    ASSERT_EQ(1, Mkdir("\\d"));
    ASSERT_TRUE(WriteWhole("\\d\\f", "data"));
    // The FAT is on the image before the entry that names the new cluster.
    EXPECT_FALSE(image_->IsFatDirty());
    FileNameString f = P("\\d\\f");
    // Deleting leaves the changed FAT in memory until the write-back, which gives the next step
    // something to fail on.
    EXPECT_EQ(1, image_->DeleteFile(f, 0));
    f.Release();
    EXPECT_TRUE(image_->IsFatDirty());
    host_->FailNext(MemOp::WriteFile, -1);
    WriteBack();
    // The FAT must stay marked as changed, as otherwise the failed changes would not be tried
    // again and would be lost.
    EXPECT_TRUE(image_->IsFatDirty());
    ASSERT_FALSE(g_Messages.empty());
    // TearDown closes the image and may write again, so the host has to accept writes before that.
    host_->ClearFailures();
}

TEST_F(DiskImageTest, OtherToolsLongNamesAndNestedFoldersAreRead) {
    std::string bytes = BlankImage();
    PutEntry(bytes, kRootOffset, "TOOLDISK   ", 0x08, 0, 0);
    PutLongName(bytes, kRootOffset + 32, "A folder with a rather long name", "AFOLDE~1   ", 0x10, 2, 0);
    SetFatBoth(bytes, 2, 0xFFF);
    // The folder is in cluster 2, so its entries start right at the data area. Its file is in
    // cluster 3, 512 bytes further on.
    const int64_t sub = kDataOffset;
    PutEntry(bytes, sub, ".          ", 0x10, 2, 0);
    PutEntry(bytes, sub + 32, "..         ", 0x10, 0, 0);
    PutLongName(bytes, sub + 64, "Inner text file.txt", "INNERT~1TXT", 0x20, 3, 4);
    SetFatBoth(bytes, 3, 0xFFF);
    memcpy(&bytes[kDataOffset + 512], "abcd", 4);
    // A part whose checksum does not match leaves the short name.
    PutLongName(bytes, sub + 160, "Stale name", "PLAIN   TXT", 0x20, 0, 0);
    // Byte 13 of a long-name part is its checksum. The slot is sub + 160 because ".", "..", two
    // parts and a short entry take five slots of 32 bytes before it.
    bytes[sub + 160 + 13] = static_cast<char>(bytes[sub + 160 + 13] + 1);
    ASSERT_NE(nullptr, OpenImage(bytes));
    RcString label = image_->GetVolumeLabel();
    EXPECT_EQ("TOOLDISK", Str(label));
    label.Release();
    EXPECT_EQ((std::vector<std::string>{"A folder with a rather long name"}), Names(""));
    EXPECT_EQ((std::vector<std::string>{"Inner text file.txt", "PLAIN.TXT"}),
              Names("\\a folder with a rather long name"));
    EXPECT_EQ("abcd", ReadWhole("\\A folder with a rather long name\\inner text file.TXT"));
}

TEST_F(DiskImageTest, EntriesAttributesTimesAndCopiesOut) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    ASSERT_EQ(1, Mkdir("\\outer"));
    ASSERT_EQ(1, Mkdir("\\outer\\inner"));
    ASSERT_TRUE(WriteWhole("\\plain\\x", "") == false);  // no directory "plain"
    EXPECT_EQ(kErrFileOpenFailed, TakeTaskError(1));
    ASSERT_TRUE(WriteWhole("\\files\\..", "") == false);
    ASSERT_EQ(1, Mkdir("\\files"));
    ASSERT_TRUE(WriteWhole("\\files\\pack.zip", "PK"));
    ASSERT_TRUE(WriteWhole("\\files\\note.txt", "note text"));

    FileNameString outer = P("\\outer");
    FileNameString files = P("\\files");
    FileNameString inner = P("\\outer\\inner");
    EXPECT_EQ(1, image_->HasSubdirsUncached(outer));
    EXPECT_EQ(1, image_->HasSubdirsUncached(files));  // a container file counts
    EXPECT_EQ(0, image_->HasSubdirsUncached(inner));
    DirEntry* entry = image_->GetEntry(outer);
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->IsDirectory());
    EXPECT_EQ(kSubdirsPresent, entry->subdirState);
    delete entry;
    outer.Release();
    files.Release();
    inner.Release();

    FileNameString note = P("\\files\\note.txt");
    // The directory bit 0x10 is not a settable attribute. It is dropped, and the call returns what
    // was really set.
    EXPECT_EQ(0x01, image_->SetAttributes(note, 0x01 | 0x10, 0));
    EXPECT_EQ(0x01, image_->GetAttributes(note));
    FileHandle h = image_->OpenFile(note, 2);
    ASSERT_NE(kInvalidFileHandle, h);
    DateTime written;
    // DOS times count seconds in steps of two. An even number is needed here, or the comparison
    // below would fail by one second.
    written.SetDosDateTime(MakeDosTime(10, 20, 30), MakeDosDate(2001, 2, 3));
    EXPECT_EQ(1, image_->SetFileTimes(h, nullptr, &written, nullptr));
    // The close comes after the time was set and must not replace it with the current time.
    EXPECT_EQ(1, image_->CloseFile(h, 0));
    entry = image_->GetEntry(note);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(9, entry->size);
    EXPECT_EQ(0, DateTime::Compare(written, entry->lastWriteTime));
    EXPECT_EQ(0x01, entry->attributes);
    delete entry;

    FileNameString target = MemPath(host_, "\\copy.txt");
    EXPECT_EQ(1, image_->CopyEntryTo(note, host_, target));
    target.Release();
    EXPECT_EQ("note text", host_->FileBytes("\\copy.txt"));
    // 0x27 keeps the read-only, hidden, system and archive bits, so other bits the host may store
    // do not matter.
    EXPECT_EQ(0x01u, host_->StoredAttributes("\\copy.txt") & 0x27u);
    note.Release();

    FileNameString missing = P("\\files\\none");
    EXPECT_EQ(nullptr, image_->GetEntry(missing));
    EXPECT_EQ(kErrEntryNotFound, TakeTaskError(1));
    missing.Release();
}

TEST_F(DiskImageTest, ImageInUseElsewhereRefusesWritingThisTimeOnly) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    const std::string before = Stored();
    FileStream other;
    FileNameString path = MemPath(host_, "\\IMG.IMA");
    // This second open keeps the host file in use, so the image cannot get the write access it
    // needs for its first change.
    ASSERT_EQ(1, other.Open(host_, path, FileStream::kModeRead, 4));
    path.Release();
    EXPECT_EQ(0, Mkdir("\\d"));
    EXPECT_EQ(kErrCreateDirectoryFailed, TakeTaskError(1));
    EXPECT_EQ(DiskImageFileSystem::kWriteReadOnly, image_->GetWriteState());
    EXPECT_EQ(before, Stored());
    other.Close();
    // The refusal must not be remembered: the same call works as soon as the other stream is
    // closed.
    EXPECT_EQ(1, Mkdir("\\d"));
    EXPECT_EQ(DiskImageFileSystem::kWriteOpen, image_->GetWriteState());
}

TEST_F(DiskImageTest, WriteBackWaitsForFilesOpenForWriting) {
    ASSERT_NE(nullptr, OpenImage(BlankImage()));
    ASSERT_EQ(1, Mkdir("\\d"));
    FileNameString name = P("\\d\\f");
    FileHandle h = image_->OpenFile(name, 1);
    ASSERT_NE(kInvalidFileHandle, h);
    EXPECT_EQ(4, image_->WriteFile(h, "abcd", 4));
    // Going back to read-only here would take the write access away from the open handle.
    WriteBack();  // due, but a file is still being written
    EXPECT_EQ(DiskImageFileSystem::kWriteOpen, image_->GetWriteState());
    EXPECT_EQ(1, image_->CloseFile(h, 0));
    name.Release();
    // The write-back that was held off must be queued again by now. Without a record the next call
    // would do nothing and the changes would wait for Close.
    ASSERT_NE(nullptr, FindDeferredRelease(image_));
    WriteBack();
    EXPECT_EQ(DiskImageFileSystem::kWriteReadOnly, image_->GetWriteState());
    EXPECT_FALSE(image_->IsFatDirty());
}

}  // namespace
