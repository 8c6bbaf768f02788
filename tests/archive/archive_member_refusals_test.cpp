// What an archive cannot take, as any caller of the archive file system
// meets it (the program's copy into an archive, not only velfs): a name
// with a character outside the format's code page, a file above the
// format's largest member, a password for a format without encryption, a
// disk without room for the new file, an archive file marked read-only.
// Each is refused before anything changes, with one message that names
// the real cause.
#include "archive/lha/lha_archive.h"
#include "archive/tar/tar_archive.h"
#include "fs/file_errors.h"
#include "tests/archive/zip_test_fixture.h"

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;
// 'Ø' in the ANSI code page 1252 of the test environment; OEM 437 has no
// form for it.
constexpr char kOutsideOem = '\xD8';

struct FormatCase {
    const char* name;  // as the messages name the format
    const char* file;  // the archive's file on M:
    std::string (*bytes)();
    FileSystem* (*open)(const RcString&, FileStream*);
};

std::string EmptyLha() { return std::string(1, '\0'); }
std::string EmptyTar() { return std::string(10240, '\0'); }
std::string OneMemberZip() {
    TestZip zip;
    zip.members = {Stored("old.txt", "old")};
    return zip.Build();
}

const FormatCase kLha = {"LHA", "\\A.LZH", EmptyLha, LhaArchive::Open};
const FormatCase kTar = {"TAR", "\\A.TAR", EmptyTar, TarArchive::Open};
const FormatCase kZip = {"ZIP", "\\A.ZIP", OneMemberZip, ZipArchive::Open};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class MemberRefusalTest : public ZipArchiveTest {
protected:
    void SetUp() override {
        ZipArchiveTest::SetUp();
        // Every archive file is there before the drive's listing is first
        // read, so that each is found when it opens.
        for (const FormatCase* format : {&kLha, &kTar, &kZip}) host_->AddFile(format->file, format->bytes());
    }
    void TearDown() override {
        Close();
        ZipArchiveTest::TearDown();
    }
    ArchiveFileSystem* Open(const FormatCase& format) {
        Close();
        format_ = &format;
        const std::string root = std::string("M:") + format.file + ":";
        FileSystem* opened = OpenFormat(host_, format.file, root.c_str(), format.bytes(), format.open);
        EXPECT_NE(nullptr, opened) << format.name << ": task error " << TakeTaskError(0);
        opened_ = static_cast<ArchiveFileSystem*>(opened);
        ZipMessages().clear();
        return opened_;
    }
    void Close() {
        if (opened_ == nullptr) return;
        WriteBack();
        opened_->Lock();
        opened_->Release(1);
        opened_ = nullptr;
    }
    std::string FileBytes() const { return host_->FileBytes(format_->file); }

    int32_t AddFile(const char* path, const std::string& bytes, uint64_t reportedSize = 0) {
        return AddTo(opened_, path, bytes, reportedSize);
    }
    // A new member opened, written and closed: 1 when it went in.
    int WriteMember(const char* path, const std::string& bytes) {
        FileNameString inner = MemPath(opened_, path);
        opened_->Lock();
        const FileHandle handle = opened_->OpenFile(inner, kArchiveOpenNew);
        int done = 0;
        if (handle != kInvalidFileHandle) {
            opened_->WriteFile(handle, bytes.data(), static_cast<int32_t>(bytes.size()));
            done = opened_->CloseFile(handle, 0);
        }
        SetTaskError(kErrNone);
        opened_->Unlock();
        inner.Release();
        return done;
    }
    int MakeDirectory(const char* path) {
        FileNameString inner = MemPath(opened_, path);
        opened_->Lock();
        const int made = opened_->CreateDirectory(inner);
        SetTaskError(kErrNone);
        opened_->Unlock();
        inner.Release();
        return made;
    }
    int MoveMember(const char* from, const char* to) {
        FileNameString oldPath = MemPath(opened_, from);
        FileNameString newPath = MemPath(opened_, to);
        opened_->Lock();
        const int moved = opened_->MoveEntry(oldPath, newPath);
        SetTaskError(kErrNone);
        opened_->Unlock();
        oldPath.Release();
        newPath.Release();
        return moved;
    }
    std::vector<std::string> RootNames() { return NamesIn(opened_, ""); }
    // The one message of a refusal holds every part; the archive kept its
    // members and (after the write-backs due) its bytes.
    void ExpectRefused(const std::vector<std::string>& parts, const std::vector<std::string>& names,
                       const std::string& bytes) {
        ASSERT_EQ(1u, ZipMessages().size());
        for (const std::string& part : parts) EXPECT_TRUE(Holds(ZipMessages()[0], part)) << ZipMessages()[0];
        EXPECT_EQ(names, RootNames());
        WriteBack();
        EXPECT_EQ(bytes, FileBytes());
        ZipMessages().clear();
    }

    const FormatCase* format_ = nullptr;
    ArchiveFileSystem* opened_ = nullptr;
};

TEST_F(MemberRefusalTest, ANameOutsideTheCodePageIsRefusedWithItsCharacter) {
    const std::string name = std::string("\\") + kOutsideOem + "re.txt";
    for (const FormatCase* format : {&kLha, &kTar}) {
        SCOPED_TRACE(format->name);
        ASSERT_NE(nullptr, Open(*format));
        const std::string bytes = FileBytes();
        const std::vector<std::string> names = RootNames();
        const std::vector<std::string> parts = {
            "The name cannot be stored in the " + std::string(format->name) + " format",
            std::string("its character '") + kOutsideOem + "'", "(OEM 437)", "M:" + std::string(format->file) + ":" + name};
        EXPECT_EQ(kErrWriteFailed, AddFile(name.c_str(), "a file\r\n"));
        ExpectRefused(parts, names, bytes);
        EXPECT_EQ(0, WriteMember(name.c_str(), "a file\r\n"));
        ExpectRefused(parts, names, bytes);
        EXPECT_EQ(0, MakeDirectory(name.c_str()));
        ExpectRefused(parts, names, bytes);
        // A name the code page holds goes in.
        EXPECT_EQ(kErrNone, AddFile("\\Ore.txt", "a file\r\n"));
        EXPECT_TRUE(ZipMessages().empty()) << ZipMessages()[0];
        // A rename does not give it the other name either.
        WriteBack();
        const std::string added = FileBytes();
        const std::vector<std::string> withIt = RootNames();
        EXPECT_EQ(0, MoveMember("\\Ore.txt", name.c_str()));
        ExpectRefused(parts, withIt, added);
    }
    // ZIP keeps such a name as UTF-8.
    ASSERT_NE(nullptr, Open(kZip));
    EXPECT_EQ(kErrNone, AddFile(name.c_str(), "a file\r\n"));
    EXPECT_TRUE(ZipMessages().empty()) << ZipMessages()[0];
}

TEST_F(MemberRefusalTest, AFileAboveTheLargestMemberIsRefusedWithTheFormatsOwnLimit) {
    struct SizeCase {
        const FormatCase* format;
        uint64_t size;
        const char* limit;
    };
    const SizeCase cases[] = {
        {&kZip, 5 * kGiB, "of at most 4 GiB - 2 bytes (4294967294 bytes); this one has 5368709120 bytes"},
        {&kLha, 5 * kGiB, "of at most 4 GiB - 1 byte (4294967295 bytes); this one has 5368709120 bytes"},
        {&kTar, 9 * kGiB, "of at most 8 GiB - 1 byte (8589934591 bytes); this one has 9663676416 bytes"},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.format->name);
        ASSERT_NE(nullptr, Open(*c.format));
        const std::string bytes = FileBytes();
        const std::vector<std::string> names = RootNames();
        EXPECT_EQ(kErrWriteFailed, AddFile("\\big.bin", "tiny", c.size));
        ExpectRefused({"The " + std::string(c.format->name) + " format holds files " + c.limit}, names, bytes);
    }
}

TEST_F(MemberRefusalTest, APasswordIsRefusedWhereTheFormatCannotEncrypt) {
    for (const FormatCase* format : {&kLha, &kTar}) {
        SCOPED_TRACE(format->name);
        ASSERT_NE(nullptr, Open(*format));
        const std::string bytes = FileBytes();
        Text password("secret");
        opened_->Lock();
        opened_->SetPassword(password, 1);
        opened_->Unlock();
        const std::string refusal = "The " + std::string(format->name) + " format cannot encrypt members";
        EXPECT_EQ(kErrWriteFailed, AddFile("\\plain.txt", "in the clear\r\n"));
        ExpectRefused({refusal}, {}, bytes);
        EXPECT_EQ(0, WriteMember("\\plain.txt", "in the clear\r\n"));
        ExpectRefused({refusal}, {}, bytes);
    }
}

TEST_F(MemberRefusalTest, ADiskWithoutRoomSaysSoOnceAndTheArchiveStays) {
    for (const FormatCase* format : {&kZip, &kLha, &kTar}) {
        SCOPED_TRACE(format->name);
        ASSERT_NE(nullptr, Open(*format));
        const std::string bytes = FileBytes();
        const std::vector<std::string> names = RootNames();
        // Room for the old file and a little, not for a new one beside it.
        host_->SetSpace(bytes.size() + 100, uint64_t{1} << 20);
        EXPECT_EQ(kErrDiskFull, AddFile("\\noise.bin", Random(20000, 3)));
        ExpectRefused({FileErrorText(kFileErrDiskFull), "M:" + std::string(format->file)}, names, bytes);
        host_->SetSpace(uint64_t{1} << 32, uint64_t{1} << 34);
    }
}

TEST_F(MemberRefusalTest, AWriteBackThatFillsTheDiskKeepsTheOldArchiveAndSaysWhy) {
    for (const FormatCase* format : {&kZip, &kLha, &kTar}) {
        SCOPED_TRACE(format->name);
        ASSERT_NE(nullptr, Open(*format));
        const std::string bytes = FileBytes();
        EXPECT_EQ(kErrNone, AddFile("\\noise.bin", Random(20000, 4)));
        // The free space said yes; the disk fills up while the new file is
        // written.
        host_->FailNext(MemOp::WriteFile, -1, kErrDiskFull);
        WriteBack();
        host_->ClearFailures();
        ASSERT_EQ(1u, ZipMessages().size());
        EXPECT_TRUE(Holds(ZipMessages()[0], FileErrorText(kFileErrDiskFull))) << ZipMessages()[0];
        EXPECT_TRUE(Holds(ZipMessages()[0], "M:" + std::string(format->file))) << ZipMessages()[0];
        EXPECT_EQ(bytes, FileBytes());
        // No half-written new file is left beside it.
        EXPECT_EQ(4u, host_->Names("").size()) << "the three archives and the source alone";
    }
}

TEST_F(MemberRefusalTest, AnArchiveFileMarkedReadOnlyIsNotChanged) {
    ASSERT_NE(nullptr, Open(kLha));
    const std::string bytes = FileBytes();
    FileNameString file = MemPath(host_, "\\A.LZH");
    host_->Lock();
    host_->SetAttributes(file, 0x21, 0);
    host_->Unlock();
    EXPECT_EQ(kErrWriteFailed, AddFile("\\new.txt", "new\r\n"));
    ExpectRefused({FileErrorText(kFileErrAccessDenied), "M:\\A.LZH"}, {}, bytes);
    EXPECT_EQ(0, MakeDirectory("\\NEW"));
    ExpectRefused({FileErrorText(kFileErrAccessDenied), "M:\\A.LZH"}, {}, bytes);
    // Without the mark the same change goes in.
    host_->Lock();
    host_->SetAttributes(file, 0x20, 0);
    host_->Unlock();
    file.Release();
    EXPECT_EQ(kErrNone, AddFile("\\new.txt", "new\r\n"));
    WriteBack();
    EXPECT_TRUE(ZipMessages().empty()) << ZipMessages()[0];
    EXPECT_NE(bytes, FileBytes());
}

}  // namespace
