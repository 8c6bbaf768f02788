/*
 * Checks how new archives, self-extracting programs and disk images are made, byte by byte, on an
 * in-memory drive. A test scripts the answers to the expected questions, calls CreateContainer
 * through the fixture or directly, and then reads the file back from the drive. Fake container
 * classes stand in for the real ones and note in g_Constructions which class was opened, with
 * which root and at which stream position. Questions must be scripted before the call that asks
 * them. The fixture checks at the end that file systems, references and handles were all given
 * back.
 */
#include "fs/containers/new_container.h"

#include <windows.h>

#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "archive/codec/crc.h"
#include "foundation/dates/date_time.h"
#include "foundation/system/utilities.h"
#include "fs/image/disk_image_file_system.h"
#include "fs/image/disk_image_layout.h"
#include "fs/containers/empty_archive_layout.h"
#include "fs/native/file_stream.h"
#include "fs/file_system_factory.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/fake_container.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"

namespace {

// Text ids of the questions; a scripted answer names the id it belongs to.
constexpr int kAskKind = 779;
constexpr int kAskArchive = 781;
constexpr int kAskSfx = 783;
constexpr int kAskImageSize = 785;
constexpr int kAsk1680Layout = 787;

// What the fake container classes were asked to open.
struct Construction {
    int32_t classNumber;
    std::string root;
    // Where the stream stood when the class received it.
    int64_t streamPosition;
};
// Global because the registered builders are plain functions; SetUp empties it for each test.
std::vector<Construction> g_Constructions;

// A builder is not told its class number, so each number gets its own instantiation that carries
// it as N.
template <int N>
FileSystem* BuildFake(const RcString& root, FileStream* stream) {
    // Recorded before the container is built, so the position is the one the creating code left
    // behind.
    g_Constructions.push_back({N, root.CStr(), stream->Tell()});
    return new FakeContainer(root, stream);
}

void RegisterFakes() {
    RegisterContainerClass(0, BuildFake<0>);
    RegisterContainerClass(1, BuildFake<1>);
    RegisterContainerClass(2, BuildFake<2>);
    RegisterContainerClass(3, BuildFake<3>);
    RegisterContainerClass(4, BuildFake<4>);
    RegisterContainerClass(5, BuildFake<5>);
    RegisterContainerClass(6, BuildFake<6>);
}

RcString Str(const char* text) {
    RcString s;
    s.InitCStr(text);
    return s;
}

std::string Take(RcString text) {
    // Copies by length, not up to the first zero, and then gives up the reference that the caller
    // passed in.
    std::string copy(text.CStr(), size_t(text.length));
    text.Release();
    return copy;
}

void Drop(FileSystem* fileSystem) {
    // Release(1) goes with a lock already held; without the lock the fixture calls Release(0).
    fileSystem->Lock();
    fileSystem->Release(1);
}

// The default question asks label by label: No to every label before the
// wanted one (counted from 1), Yes to it.
void Choose(int textId, int label) {
    // For label 3 this queues No, No, Yes, all under the same text id.
    for (int i = 1; i < label; ++i) Questions().Expect(QuestionKind::Confirm, textId, IDNO);
    Questions().Expect(QuestionKind::Confirm, textId, IDYES);
}

uint32_t Le32(const std::string& bytes, size_t at) {
    // The step through uint8_t matters: a char of 0x80 or more could be negative and would fill
    // the higher bytes with ones.
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

std::string Le32Bytes(uint32_t value) {
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// In the order of the stub file: ARJ, RAR, ZIP, LHA. The texts differ in content and length (8, 9,
// 12 and 3 bytes), so a wrong index or offset shows up in the result.
const char* const kStubs[kSfxStubCount] = {"arj-stub", "rar-stub!", "zip-stub--MZ", "lha"};

// Four little-endian sizes come first, then the stubs without gaps. With these texts the stubs
// start at 16, 24, 33 and 45, and the file is 48 bytes long.
std::string StubDataFile() {
    std::string bytes;
    for (const char* stub : kStubs) bytes += Le32Bytes(uint32_t(strlen(stub)));
    for (const char* stub : kStubs) bytes += stub;
    return bytes;
}

RcString StubPathOnQ() { return Str("Q:\\PROG\\VELSFX.DAT"); }

// Drive Q: is a registered in-memory file system; the stub data file lies
// in Q:\PROG.
class NewContainerTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetFsErrorTextBox();
        ResetFactoryHooks();
        ResetNewContainerHooks();
        // The class table is emptied before the fakes go in, so nothing from an earlier test is
        // left in it.
        ResetContainerClasses();
        RegisterFakes();
        RegisterEmptyArchiveLayouts();
        g_Constructions.clear();
        g_NewContainerHooks.stubDataPath = StubPathOnQ;
        drive = MemoryFileSystem::Create("Q:", 1, true);
        drive->AddFile("\\PROG\\VELSFX.DAT", StubDataFile());
        // Counted after the drive was made, so the drive itself is part of the number that
        // TearDown expects.
        liveBefore = LiveFileSystemCount();
    }
    void TearDown() override {
        // These checks need the drive alive and still counted, so they come before its release.
        // The one reference left is the fixture's own.
        EXPECT_EQ(liveBefore, LiveFileSystemCount()) << "a file system was not released";
        EXPECT_EQ(1, drive->GetReferenceCount());
        EXPECT_EQ(0, drive->OpenHandleCount());
        drive->Release(0);
        ResetContainerClasses();
        ResetFactoryHooks();
        ResetNewContainerHooks();
        TaskSystemTest::TearDown();
    }

    // CreateContainer of a root; the result is released at once (the bytes
    // stay on the drive). Returns whether a file system came back.
    bool Create(const char* root, int32_t preset = 0) {
        RcString text = Str(root);
        FileSystem* made = CreateContainer(text, preset);
        text.Release();
        // The task error stays pending, so a test can take it after a failed call.
        if (made == nullptr) return false;
        Drop(made);
        return true;
    }

    MemoryFileSystem* drive = nullptr;
    int32_t liveBefore = 0;
};

// An empty ZIP is just the end record: the 4-byte signature and 18 zero bytes, 22 in all.
TEST_F(NewContainerTest, MissingZipBecomesEmptyArchiveAndOpens) {
    RcString root = Str("Q:\\NEW.ZIP:");
    FileSystem* zip = CreateContainer(root, 0);
    root.Release();
    ASSERT_NE(nullptr, zip);
    EXPECT_EQ(kErrNone, TakeTaskError(1));
    ASSERT_EQ(1u, g_Constructions.size());
    EXPECT_EQ(kContainerZip, g_Constructions[0].classNumber);
    EXPECT_EQ("Q:\\NEW.ZIP:", g_Constructions[0].root);
    // The stream was written to before, so it must have been set back to the start for the class.
    EXPECT_EQ(0, g_Constructions[0].streamPosition);
    const std::string bytes = drive->FileBytes("\\NEW.ZIP");
    EXPECT_EQ(std::string("PK\x05\x06", 4) + std::string(18, '\0'), bytes);
    Drop(zip);
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(NewContainerTest, ExtensionPicksTheArchiveClass) {
    struct Case {
        const char* root;
        int32_t classNumber;
        size_t size;
    };
    // The sizes are those of empty archives. ARJ stores the file name, so "a.arj" adds 5 to 46;
    // gzip has 10 header bytes, "a.tar" with its zero (6) and 16 bytes of packed data and trailer.
    const Case cases[] = {
        {"Q:\\a.arj:", kContainerArj, 46 + 5},  {"Q:\\a.rar:", kContainerRar, 20},
        {"Q:\\a.lzh:", kContainerLha, 1},       {"Q:\\a.lha:", kContainerLha, 1},
        {"Q:\\a.lzs:", kContainerLha, 1},       {"Q:\\a.tar:", kContainerTar, 512},
        {"Q:\\a.tgz:", kContainerTar, 10 + 6 + 16}, {"Q:\\b.gz:", kContainerTar, 10 + 6 + 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        g_Constructions.clear();
        ASSERT_TRUE(Create(c.root));
        ASSERT_EQ(1u, g_Constructions.size());
        EXPECT_EQ(c.classNumber, g_Constructions[0].classNumber);
        // Cuts the drive and the closing colon: "Q:\a.arj:" has 9 characters, and the 6 from
        // position 2 on give "\a.arj".
        std::string file = std::string(c.root + 2, strlen(c.root) - 3);
        EXPECT_EQ(c.size, drive->FileBytes(file.c_str()).size());
    }
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(NewContainerTest, NameWithoutContainerExtensionAsksKindThenArchive) {
    Choose(kAskKind, 1);     // archive
    Choose(kAskArchive, 2);  // RAR
    ASSERT_TRUE(Create("Q:\\plain.dat:"));
    // The length 7 is given because the signature ends in a zero, which a plain literal would
    // lose.
    EXPECT_EQ(std::string("Rar!\x1A\x07\x00", 7), drive->FileBytes("\\plain.dat").substr(0, 7));
    ASSERT_EQ(1u, g_Constructions.size());
    EXPECT_EQ(kContainerRar, g_Constructions[0].classNumber);
    const std::vector<RecordedQuestion>& asked = Questions().Recorded();
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(std::string::npos, asked[0].text.find("Q:\\plain.dat:")) << asked[0].text;
}

TEST_F(NewContainerTest, CancelEndsWithoutFileAndWithError2) {
    Questions().Expect(QuestionKind::Confirm, kAskKind, IDCANCEL);
    EXPECT_FALSE(Create("Q:\\plain.dat:"));
    EXPECT_EQ(kErrNewContainerFailed, TakeTaskError(1));
    // A cancelled question must not leave an empty file behind.
    EXPECT_FALSE(drive->Exists("\\plain.dat"));

    // No to every label of a question cancels as well.
    for (int i = 0; i < 4; ++i) Questions().Expect(QuestionKind::Confirm, kAskSfx, IDNO);
    EXPECT_FALSE(Create("Q:\\setup.exe:"));
    EXPECT_EQ(kErrNewContainerFailed, TakeTaskError(1));
    EXPECT_FALSE(drive->Exists("\\setup.exe"));
    EXPECT_TRUE(g_Constructions.empty());
}

TEST_F(NewContainerTest, ProgramGetsStubAndEndRecordPointingBehindIt) {
    Choose(kAskSfx, 1);  // ZIP
    ASSERT_TRUE(Create("Q:\\setup.exe:"));
    const std::string stub = kStubs[2];
    const std::string bytes = drive->FileBytes("\\setup.exe");
    ASSERT_EQ(stub.size() + 22, bytes.size());
    EXPECT_EQ(stub, bytes.substr(0, stub.size()));
    EXPECT_EQ(std::string("PK\x05\x06", 4), bytes.substr(stub.size(), 4));
    // Offset 16 of the end record holds the start of the central directory. The stub is 12 bytes
    // long, so the field lies at 28 and must read 12, counted from the start of the file and not
    // of the record.
    EXPECT_EQ(stub.size(), Le32(bytes, stub.size() + 16));
    ASSERT_EQ(1u, g_Constructions.size());
    EXPECT_EQ(kContainerZip, g_Constructions[0].classNumber);
}

TEST_F(NewContainerTest, EveryProgramTypeTakesItsOwnStub) {
    struct Case {
        int label;
        int stub;
        int32_t classNumber;
    };
    // The labels run ZIP, RAR, LHA, ARJ while the stub file runs ARJ, RAR, ZIP, LHA. Label 4
    // therefore takes stub 0.
    const Case cases[] = {{2, 1, kContainerRar}, {3, 3, kContainerLha}, {4, 0, kContainerArj}};
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each case, because a file that already has content is refused.
        const std::string name = "\\p" + std::to_string(n++) + ".exe";
        SCOPED_TRACE(name);
        g_Constructions.clear();
        Choose(kAskSfx, c.label);
        ASSERT_TRUE(Create(("Q:" + name + ":").c_str()));
        const std::string bytes = drive->FileBytes(name.c_str());
        EXPECT_EQ(kStubs[c.stub], bytes.substr(0, strlen(kStubs[c.stub])));
        ASSERT_EQ(1u, g_Constructions.size());
        EXPECT_EQ(c.classNumber, g_Constructions[0].classNumber);
    }
}

TEST_F(NewContainerTest, MissingStubFileFailsAndRemovesTheNewFile) {
    drive->Remove("\\PROG\\VELSFX.DAT");
    // A listing is held and watched before the attempt, so that the removal can be seen by an open
    // view as well as on the drive.
    DirListingCache* root = GetListingLocked(drive, "");
    ASSERT_NE(nullptr, root);
    ListingWatcher watcher;
    watcher.Watch(root);
    Choose(kAskSfx, 1);
    Questions().ExpectText(QuestionKind::Message, "Q:\\PROG\\VELSFX.DAT", IDOK);  // from the stream
    EXPECT_FALSE(Create("Q:\\setup.exe:"));
    EXPECT_EQ(kErrNewContainerFailed, TakeTaskError(1));
    EXPECT_FALSE(drive->Exists("\\setup.exe"));
    EXPECT_EQ(1, watcher.Count(kEventRemoved));
    EXPECT_EQ("setup.exe", watcher.OldNameOf(kEventRemoved));
    // The entries are read under the file system's lock.
    drive->Lock();
    SortedVector* entries = &root->entries;
    for (int32_t i = 0; i < entries->count; ++i) {
        EXPECT_STRNE("setup.exe", static_cast<DirEntry*>(entries->GetAt(i))->name.CStr());
    }
    drive->Unlock();
    // The watcher leaves before the listing it watches is released.
    watcher.Leave();
    ReleaseListingLocked(drive, root);
    EXPECT_TRUE(g_Constructions.empty());
}

TEST_F(NewContainerTest, StubSizesBeyondTheStubFileAreRefused) {
    std::string crafted = StubDataFile();
    // The ZIP stub is index 2, so its size lies at 2 * 4 = 8.
    crafted.replace(8, 4, Le32Bytes(0x7FFFFFF0u));  // the ZIP stub's size
    drive->AddFile("\\PROG\\VELSFX.DAT", crafted);
    Choose(kAskSfx, 1);
    EXPECT_FALSE(Create("Q:\\setup.exe:"));
    EXPECT_EQ(kErrNewContainerFailed, TakeTaskError(1));
    EXPECT_FALSE(drive->Exists("\\setup.exe"));

    // The stubs before it count too.
    crafted = StubDataFile();
    // Added to the 16 bytes of sizes in 32 bits, this would wrap to 0 and seem to lie inside the
    // file. The RAR stub's own size is still valid, so the refusal must come from the sum.
    crafted.replace(0, 4, Le32Bytes(0xFFFFFFF0u));
    drive->AddFile("\\PROG\\VELSFX.DAT", crafted);
    Choose(kAskSfx, 2);  // RAR, behind the ARJ stub
    EXPECT_FALSE(Create("Q:\\setup.exe:"));
    EXPECT_EQ(kErrNewContainerFailed, TakeTaskError(1));
}

TEST_F(NewContainerTest, GzipStoresTheTarNameInside) {
    struct Case {
        const char* root;
        const char* file;
        const char* stored;
    };
    const Case cases[] = {
        {"Q:\\x.tgz:", "\\x.tgz", "x.tar"},
        {"Q:\\x.gz:", "\\x.gz", "x.tar"},
        {"Q:\\x.tar.gz:", "\\x.tar.gz", "x.tar"},
        {"Q:\\Pack.Tar.GZ:", "\\Pack.Tar.GZ", "Pack.Tar"},
        {"Q:\\a.b.gz:", "\\a.b.gz", "a.b.tar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        ASSERT_TRUE(Create(c.root));
        const std::string bytes = drive->FileBytes(c.file);
        const std::string stored = c.stored;
        // For "x.tar" this is 10 + 5 + 1 + 16 = 32.
        ASSERT_EQ(10 + stored.size() + 1 + 16, bytes.size());
        // The gzip signature, the deflate method and the flag that says a file name follows the
        // header.
        EXPECT_EQ(std::string("\x1F\x8B\x08\x08", 4), bytes.substr(0, 4));
        EXPECT_EQ(stored + '\0', bytes.substr(10, stored.size() + 1));
        // The name lies in front of the packed data, so these last 16 bytes are the same for every
        // case.
        EXPECT_EQ(std::string("\x63\x60\x18\x05\x23\x19\x00\x00\x78\x75\xAA\xB2\x00\x02\x00\x00", 16),
                  bytes.substr(bytes.size() - 16));
        // The modification time is the file's own, as Unix time.
        const uint32_t stamp = Le32(bytes, 4);
        DateTime now;
        now.SetNow();
        EXPECT_LE(now.GetUnixTime(nullptr) - stamp, 60u);
    }
}

TEST_F(NewContainerTest, ArjHeaderCarriesNameTimeAndCrc) {
    ASSERT_TRUE(Create("Q:\\Pack.arj:"));
    const std::string bytes = drive->FileBytes("\\Pack.arj");
    const std::string name = "Pack.arj";
    ASSERT_EQ(46 + name.size(), bytes.size());
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(0x60, b[0]);
    EXPECT_EQ(0xEA, b[1]);
    // The header size leaves out the signature and the size field: 30 fixed bytes, the 8 of the
    // name and two zeros make 40.
    EXPECT_EQ(name.size() + 32, size_t(b[2] | b[3] << 8));
    const uint8_t expectedHead[8] = {30, 6, 1, 0, 0x10, 0, 2, 0};
    EXPECT_EQ(0, memcmp(expectedHead, b + 4, 8));
    DateTime stamp;
    stamp.SetDosDateTime(uint16_t(b[12] | b[13] << 8), uint16_t(b[14] | b[15] << 8));
    DateTime now;
    now.SetNow();
    // The stamp is taken from the clock, so the test allows a minute instead of an exact value.
    EXPECT_LE(DateTime::SecondsBetween(now, stamp), 60);
    EXPECT_EQ(std::string(18, '\0'), bytes.substr(16, 18));
    // The second zero ends an empty comment.
    EXPECT_EQ(name + std::string(2, '\0'), bytes.substr(34, name.size() + 2));
    const size_t crcAt = 34 + name.size() + 2;
    // The checksum covers the 40 bytes that the size field counts, from offset 4 up to its own
    // place at 44.
    EXPECT_EQ(ComputeCrc32(b + 4, 30 + name.size() + 2), Le32(bytes, crcAt));
    // No extended header, then the signature with size 0 that ends an ARJ archive. These 6 bytes
    // bring the file to 44 + 4 + 6 = 54.
    EXPECT_EQ(std::string("\0\0\x60\xEA\0\0", 6), bytes.substr(crcAt + 4));
}

TEST_F(NewContainerTest, CaseInsensitiveDriveStoresUpperCaseNames) {
    // The second argument is 0 here and 1 for Q:. The stored name must follow the drive, so the
    // header carries the upper-cased name and not the one typed.
    MemoryFileSystem* upper = MemoryFileSystem::Create("P:", 0, true);
    RcString root = Str("P:\\pack.arj:");
    FileSystem* arj = CreateContainer(root, 0);
    root.Release();
    ASSERT_NE(nullptr, arj);
    Drop(arj);
    const std::string bytes = upper->FileBytes("\\PACK.ARJ");
    EXPECT_EQ(std::string("PACK.ARJ", 8), bytes.substr(34, 8));
    // This drive came after the fixture's count, so it has to go before TearDown compares.
    upper->Release(0);
}

TEST_F(NewContainerTest, ImagePresetMakesImageWithoutQuestion) {
    ASSERT_TRUE(Create("Q:\\disk.vel:", 4));
    const std::string bytes = drive->FileBytes("\\disk.vel");
    // 80 tracks * 2 sides * 18 sectors * 512 bytes.
    ASSERT_EQ(1474560u, bytes.size());
    DiskImageGeometry geometry = {};
    ASSERT_EQ(1, ParseDiskImageBootSector(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()),
                                          &geometry));
    EXPECT_EQ(18u, geometry.sectorsPerTrack);
    EXPECT_EQ(std::string("\xF0\xFF\xFF", 3), bytes.substr(512, 3));
    // The first FAT begins behind the boot sector at 512 and takes 9 sectors, so the second begins
    // at 512 + 9 * 512 = 5120.
    EXPECT_EQ(std::string("\xF0\xFF\xFF", 3), bytes.substr(5120, 3));
    ASSERT_EQ(1u, g_Constructions.size());
    EXPECT_EQ(kContainerDiskImage, g_Constructions[0].classNumber);
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(NewContainerTest, EveryImageTypeHasItsSizeAndLayout) {
    struct Case {
        int32_t preset;
        size_t size;
        uint32_t sectorsPerTrack;
        uint32_t sectorsPerCluster;
        uint32_t rootEntries;
        uint8_t media;
        size_t secondFat;
    };
    // The last column is 512 * (1 + sectors per FAT); for preset 1, with 2 sectors, that is 1536.
    // Presets 5 to 7 share one size and differ in cluster size, root entries and FAT length.
    const Case cases[] = {
        {1, 368640, 9, 2, 112, 0xFD, 1536},   {2, 737280, 9, 2, 112, 0xF9, 2048},
        {3, 1228800, 15, 1, 224, 0xF9, 4096}, {4, 1474560, 18, 1, 224, 0xF0, 5120},
        {5, 1720320, 21, 1, 224, 0xF0, 5632}, {6, 1720320, 21, 2, 16, 0xF0, 3072},
        {7, 1720320, 21, 4, 16, 0xF0, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const std::string file = "\\d" + std::to_string(c.preset) + ".vcp";
        ASSERT_TRUE(Create(("Q:" + file + ":").c_str(), c.preset));
        const std::string bytes = drive->FileBytes(file.c_str());
        ASSERT_EQ(c.size, bytes.size());
        DiskImageGeometry g = {};
        const uint8_t* boot = reinterpret_cast<const uint8_t*>(bytes.data());
        ASSERT_EQ(1, ParseDiskImageBootSector(boot, int64_t(bytes.size()), &g));
        EXPECT_EQ(c.sectorsPerTrack, g.sectorsPerTrack);
        EXPECT_EQ(c.sectorsPerCluster, g.sectorsPerCluster);
        EXPECT_EQ(c.rootEntries, g.rootEntries);
        EXPECT_EQ(c.media, g.mediaByte);
        // The media byte is cast to char because the file's bytes are chars: 0xFD as a number
        // would not equal a negative char.
        EXPECT_EQ(char(c.media), bytes[512]);
        EXPECT_EQ(char(c.media), bytes[c.secondFat]);
        EXPECT_EQ(std::string("\xFF\xFF", 2), bytes.substr(c.secondFat + 1, 2));
        EXPECT_EQ(std::string("\x55\xAA", 2), bytes.substr(510, 2));
        // Everything behind the FAT heads is blank.
        EXPECT_EQ(std::string::npos, bytes.find_first_not_of('\0', c.secondFat + 3));
    }
}

// The serial number mixes the time with random bits; a generator that every
// run restarts from one seed gives images made in the same second the same
// serial, and the system then takes one disk for the other.
TEST_F(NewContainerTest, ImagesMadeTogetherGetDifferentSerials) {
    std::vector<uint32_t> serials;
    for (const char* name : {"\\s1.vel", "\\s2.vel", "\\s3.vel"}) {
        SeedRandom(0);  // as at the start of a fresh run
        ASSERT_TRUE(Create(("Q:" + std::string(name) + ":").c_str(), 4)) << name;
        const std::string bytes = drive->FileBytes(name);
        ASSERT_EQ(1474560u, bytes.size()) << name;
        // Offset 39 is the place of the volume serial number in a FAT12 boot sector.
        const uint32_t serial = Le32(bytes, 39);
        for (uint32_t earlier : serials) EXPECT_NE(earlier, serial) << name;
        serials.push_back(serial);
    }
}

TEST_F(NewContainerTest, NewImagesOpenAsEmptyDiskImages) {
    // From here on the real image class opens the new file instead of the fake, so the written
    // layout has to hold up against actual reading.
    RegisterDiskImageClass();
    for (int32_t preset = 1; preset <= kNewImagePresetLast; ++preset) {
        SCOPED_TRACE(preset);
        const std::string root = "Q:\\image" + std::to_string(preset) + ".vel:";
        RcString rootPath = Str(root.c_str());
        FileSystem* image = CreateContainer(rootPath, preset);
        rootPath.Release();
        ASSERT_NE(nullptr, image) << TakeTaskError(1);
        EXPECT_EQ(kFsKindDiskImage, image->GetKind() & kFsKindDiskImage);
        // Held for all calls below and given up by Release(1).
        image->Lock();
        FileNameString top = MemPath(image, "");
        SortedVector* entries = image->ReadDirectory(top);
        top.Release();
        ASSERT_NE(nullptr, entries);
        EXPECT_EQ(0, entries->count);
        // The caller owns the vector that ReadDirectory returns.
        delete entries;
        EXPECT_GT(image->GetSpace(0), 0u);
        // Nothing is stored yet, so the two figures agree.
        EXPECT_EQ(image->GetSpace(1), image->GetSpace(0));
        image->Release(1);
    }
}

TEST_F(NewContainerTest, ImageWithoutPresetAsksTheSize) {
    Choose(kAskImageSize, 2);  // 720 KB
    ASSERT_TRUE(Create("Q:\\disk.vel:"));
    EXPECT_EQ(737280u, drive->FileBytes("\\disk.vel").size());

    Choose(kAskImageSize, 5);   // 1.68 MB
    // The 1.68 MB size exists in three layouts, so a second question follows it.
    Choose(kAsk1680Layout, 3);  // four sectors per cluster
    ASSERT_TRUE(Create("Q:\\big.vel:"));
    const std::string bytes = drive->FileBytes("\\big.vel");
    ASSERT_EQ(1720320u, bytes.size());
    // Byte 13 of the boot sector is the number of sectors per cluster.
    EXPECT_EQ(4, bytes[13]);
    // The layout question names no path.
    const std::vector<RecordedQuestion>& asked = Questions().Recorded();
    EXPECT_EQ(std::string::npos, asked.back().text.find("big.vel"));
}

TEST_F(NewContainerTest, ImageChosenForPlainNameUsesThePreset) {
    // Only the kind is asked: preset 1 already settles the size, so no size question is scripted.
    Choose(kAskKind, 3);  // disk image
    ASSERT_TRUE(Create("Q:\\floppy.img:", 1));
    EXPECT_EQ(368640u, drive->FileBytes("\\floppy.img").size());
}

// An existing file of zero bytes is treated like a missing one; a file with content stops the
// creation and keeps its bytes.
TEST_F(NewContainerTest, ExistingEmptyFileIsFilledAndOtherFilesAreLeftAlone) {
    drive->AddFile("\\EMPTY.ZIP", "");
    ASSERT_TRUE(Create("Q:\\EMPTY.ZIP:"));
    EXPECT_EQ(22u, drive->FileBytes("\\EMPTY.ZIP").size());

    drive->AddFile("\\FULL.ZIP", "something else");
    EXPECT_FALSE(Create("Q:\\FULL.ZIP:"));
    EXPECT_EQ(kErrNewContainerFailed, TakeTaskError(1));
    EXPECT_EQ("something else", drive->FileBytes("\\FULL.ZIP"));
    // Still the one from EMPTY.ZIP, so the refused file was not opened as a container.
    EXPECT_EQ(1u, g_Constructions.size());
}

TEST_F(NewContainerTest, FailedWriteRemovesTheHalfWrittenImage) {
    drive->FailNext(MemOp::WriteFile, -1, kErrDiskFull);
    EXPECT_FALSE(Create("Q:\\disk.vel:", 4));
    // The caller sees the general failure code, not the disk-full error of the write.
    EXPECT_EQ(kErrNewContainerFailed, TakeTaskError(1));
    drive->ClearFailures();
    EXPECT_FALSE(drive->Exists("\\disk.vel"));
    EXPECT_TRUE(g_Constructions.empty());
}

// DiscardNewContainer must not delete a file that is in use. While the reader has it open the call
// leaves the bytes and sets no task error; the same call after the close removes it. The path
// stays the caller's and serves both calls.
TEST_F(NewContainerTest, DiscardLeavesAFileThatAnotherOperationHolds) {
    drive->AddFile("\\HELD.ZIP", "bytes");
    FileStream reader;
    RcString path = Str("Q:\\HELD.ZIP");
    ASSERT_EQ(1, reader.OpenPath(path, FileStream::kModeRead));
    path.Release();
    Questions().ExpectText(QuestionKind::Message, "HELD.ZIP", IDOK);  // the set's conflict message
    FileNameString held = MemPath(drive, "\\HELD.ZIP");
    DiscardNewContainer(drive, held);
    EXPECT_EQ(kErrNone, TakeTaskError(1));
    EXPECT_EQ("bytes", drive->FileBytes("\\HELD.ZIP"));
    reader.Close();

    DiscardNewContainer(drive, held);
    EXPECT_FALSE(drive->Exists("\\HELD.ZIP"));
    held.Release();
}

// Writing and opening are separate steps. Here the 22 bytes are written and only the opening
// fails, so the file stays and the error is kErrOpenFailed. After a failed write the file is
// removed and the error is kErrNewContainerFailed.
TEST_F(NewContainerTest, UnknownArchiveClassLeavesTheFileAndFailsAsNotRecognised) {
    ResetContainerClasses();
    EXPECT_FALSE(Create("Q:\\NEW.ZIP:"));
    EXPECT_EQ(kErrOpenFailed, TakeTaskError(1));
    EXPECT_EQ(22u, drive->FileBytes("\\NEW.ZIP").size());
}

TEST_F(NewContainerTest, FactoryCreatesMissingContainersOnlyWhenAsked) {
    // Connects the creating code to OpenFileSystem, which this test calls instead of
    // CreateContainer.
    InstallNewContainers();
    RcString root = Str("Q:\\dir\\new.zip:");
    EXPECT_EQ(nullptr, OpenFileSystem(root, kCreateNever));
    TakeTaskError(1);
    EXPECT_FALSE(drive->Exists("\\dir\\new.zip"));

    drive->AddDirectory("\\dir");
    FileSystem* zip = OpenFileSystem(root, 0);
    root.Release();
    ASSERT_NE(nullptr, zip);
    EXPECT_EQ(22u, drive->FileBytes("\\dir\\new.zip").size());
    RcString again = Str("Q:\\DIR\\NEW.ZIP:");
    FileSystem* same = OpenFileSystem(again, 0);
    again.Release();
    // The other spelling finds the container that is already open. It still hands out a reference
    // of its own, which is why both pointers are dropped.
    EXPECT_EQ(zip, same);
    Drop(same);
    Drop(zip);
    EXPECT_EQ(1u, g_Constructions.size());
}

TEST_F(NewContainerTest, ContainerChoiceFollowsTheExtension) {
    struct Case {
        const char* path;
        int32_t choice;
    };
    // The letter case of the extension does not matter, and -1 means that the name decides
    // nothing. "C:\zip" has no dot, and in "C:\x.zip:\a.doc" the last name counts, not the archive
    // around it.
    const Case cases[] = {
        {"C:\\a.zip", kNewZip},       {"C:\\a.ARJ", kNewArj},   {"C:\\a.Rar", kNewRar},
        {"C:\\a.lzh", kNewLha},       {"C:\\a.lzs", kNewLha},   {"C:\\a.lha", kNewLha},
        {"C:\\a.tar", kNewTar},       {"C:\\a.tgz", kNewGzip},  {"C:\\a.gz", kNewGzip},
        {"C:\\a.exe", kNewChooseSfx}, {"C:\\a.vel", kNewChooseImage}, {"C:\\a.vcp", kNewChooseImage},
        {"C:\\a.txt", -1},            {"C:\\zip", -1},          {"C:\\x.zip:\\a.doc", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RcString path = Str(c.path);
        EXPECT_EQ(c.choice, ContainerChoiceOfName(path));
        path.Release();
    }
}

TEST_F(NewContainerTest, GzipStoredNameKeepsOrAddsTheTarExtension) {
    // Only .tgz and .gz are cut off, and .tar is added if the rest lacks it: "x.taz.gz" loses .gz
    // and becomes "x.taz.tar". Existing letters keep their case.
    const char* const cases[][2] = {
        {"x.tgz", "x.tar"}, {"x.gz", "x.tar"}, {"x.tar.gz", "x.tar"}, {"X.TAR.GZ", "X.TAR"},
        {"plain", "plain.tar"}, {"a.b.gz", "a.b.tar"}, {"x.taz.gz", "x.taz.tar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        RcString name = Str(c[0]);
        EXPECT_EQ(c[1], Take(GzipStoredName(name)));
        name.Release();
    }
}

TEST_F(NewContainerTest, WritersRefuseWhatTheyCannotWrite) {
    FileStream stream;
    RcString name = Str("x");
    // Stub indexes run from 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(0, WriteSelfExtractorStub(&stream, 4));
    EXPECT_EQ(0, WriteSelfExtractorStub(&stream, -1));
    EXPECT_EQ(0, WriteEmptyArchive(&stream, kEmptyZip, name));  // not open
    // The refusals so far report through the return value alone and leave no task error.
    EXPECT_EQ(kErrNone, TakeTaskError(1));
    // An unknown kind is refused even with no stream at all, so the kind has to be checked before
    // the stream is used.
    EXPECT_EQ(0, WriteEmptyArchive(nullptr, 9, name));
    EXPECT_EQ(0, WriteBlankDiskImage(&stream, 9));
    EXPECT_EQ(nullptr, GetBlankImageLayout(17));
    name.Release();
}

}  // namespace
