// Catalog changes of a ZIP archive (delete, directories, move and rename,
// attributes, label, display texts), each followed by the write-back and a
// fresh opening of the written file. The archives are built here, byte by
// byte, and the written file is read back here too, so that neither side
// relies on the product's own record code.
#include "archive/zip/zip_archive.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "fs/background_job.h"
#include "fs/listing/dir_entry.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/string_helpers.h"

namespace {

// Archives built and read by the test

uint32_t Crc32(const std::string& data) {
    // The usual ZIP CRC-32 done bit by bit, starting from all ones and inverted at the end, so
    // empty data gives 0. 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise,
    // which applies the polynomial without a branch.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Low byte first, as ZIP stores its numbers: 0x5021 becomes 21 50. Bits above the sixteenth are
// dropped.
void Put16(std::string& out, uint32_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}
// The low half goes first, so 0x04034B50 is written as 50 4B 03 04.
void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
// The uint8_t casts keep bytes above 0x7F from being sign-extended into the result. Nothing checks
// the range; both bytes must exist.
uint32_t Get16(const std::string& in, size_t at) {
    return uint32_t(uint8_t(in[at])) | uint32_t(uint8_t(in[at + 1])) << 8;
}
uint32_t Get32(const std::string& in, size_t at) { return Get16(in, at) | Get16(in, at + 2) << 16; }

// One member as stored: the name ('/' separated, a directory ends in '/'),
// the packed bytes, the external attributes.
struct Member {
    // Written as given into both headers. Every character therefore counts twice in the archive's
    // size, which the growth checks further down rely on.
    std::string name;
    std::string data;
    uint32_t attributes = 0x20;
    std::string comment;
    // 0 means stored. With another method the data is still written unchanged and only labelled as
    // packed.
    uint16_t method = 0;
    uint32_t size = 0xFFFFFFFFu;  // the unpacked size; all ones: the data's length
    uint16_t flags = 0;           // general-purpose flags (bit 11: UTF-8 name)
};

Member File(const std::string& name, const std::string& data) {
    Member m;
    m.name = name;
    m.data = data;
    return m;
}
// The caller must pass the name with its trailing '/'; nothing is appended here.
Member Dir(const std::string& name) {
    Member m;
    m.name = name;
    m.attributes = 0x10;
    return m;
}

// A plain archive of DOS-made members (no stub, no extra fields).
std::string BuildZip(const std::vector<Member>& members, const std::string& comment = "") {
    std::string out;
    std::string central;
    for (const Member& m : members) {
        // Taken before the local header is appended, since the central header must point to its
        // first byte.
        const uint32_t offset = uint32_t(out.size());
        const uint32_t size = m.size == 0xFFFFFFFFu ? uint32_t(m.data.size()) : m.size;
        // Only stored data has a checksum that can be computed here. Members of other methods get
        // a fixed value and suit only tests that do not unpack them.
        const uint32_t crc = m.method == 0 ? Crc32(m.data) : 0x12345678u;
        // The 26 bytes from the version needed to the extra-field length are the same in both
        // headers, so they are built once. With its signature the local header has 30 bytes; the
        // central one has 46 with the signature, the writer's version and the 14 bytes that
        // follow.
        std::string fixed;
        Put16(fixed, m.method == 0 ? 10 : 20);
        Put16(fixed, m.flags);
        Put16(fixed, m.method);
        Put16(fixed, 0x6000);  // 12:00:00
        Put16(fixed, 0x5021);  // 2020-01-01
        Put32(fixed, crc);
        Put32(fixed, uint32_t(m.data.size()));
        Put32(fixed, size);
        Put16(fixed, uint32_t(m.name.size()));
        Put16(fixed, 0);
        Put32(out, 0x04034B50u);
        out += fixed + m.name + m.data;
        Put32(central, 0x02014B50u);
        // The version of the writer; its zero high byte marks the attributes as DOS ones.
        Put16(central, 20);
        central += fixed;
        Put16(central, uint32_t(m.comment.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, m.attributes);
        Put32(central, offset);
        central += m.name + m.comment;
    }
    // Must be read before the central directory is appended, as it is the directory's start.
    const uint32_t centralOffset = uint32_t(out.size());
    out += central;
    Put32(out, 0x06054B50u);
    Put16(out, 0);
    Put16(out, 0);
    // The count is written twice: members on this disk and members in total.
    Put16(out, uint32_t(members.size()));
    Put16(out, uint32_t(members.size()));
    Put32(out, uint32_t(central.size()));
    Put32(out, centralOffset);
    Put16(out, uint32_t(comment.size()));
    return out + comment;
}

// data holds the packed bytes as they lie in the file, while size is the unpacked size the central
// header claims. The two differ for a packed member.
struct Stored {
    uint32_t attributes;
    std::string data;
    uint32_t size;
};

// The members of a written archive by stored name, read through its end
// record and central directory; every central header must match its local
// header, and the records must fill the file exactly.
std::map<std::string, Stored> ReadZip(const std::string& zip) {
    std::map<std::string, Stored> members;
    // The end record must be the last 22 bytes, so this reader takes only archives without an
    // archive comment. The length is tested first, because the offset would otherwise wrap around.
    if (zip.size() < 22 || Get32(zip, zip.size() - 22) != 0x06054B50u) {
        ADD_FAILURE() << "no end record at the end of the file";
        return members;
    }
    const size_t end = zip.size() - 22;
    const uint32_t count = Get16(zip, end + 10);
    size_t at = Get32(zip, end + 16);
    // The directory has to end exactly where the end record begins, which leaves no room for stray
    // bytes between them.
    EXPECT_EQ(end, at + Get32(zip, end + 12)) << "central directory size";
    std::vector<std::pair<size_t, size_t>> spans;  // local header offset, end of its data
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 46 > end || Get32(zip, at) != 0x02014B50u) {
            ADD_FAILURE() << "central header " << i;
            return members;
        }
        const uint32_t nameLength = Get16(zip, at + 28);
        const std::string name = zip.substr(at + 46, nameLength);
        const uint32_t packed = Get32(zip, at + 20);
        const size_t local = Get32(zip, at + 42);
        // The central header is the reference, and the local header it points to must carry the
        // same name and packed size.
        EXPECT_EQ(0x04034B50u, Get32(zip, local)) << name;
        EXPECT_EQ(name, zip.substr(local + 30, Get16(zip, local + 26))) << name;
        EXPECT_EQ(packed, Get32(zip, local + 18)) << name;
        const size_t data = local + 30 + Get16(zip, local + 26) + Get16(zip, local + 28);
        spans.push_back({local, data + packed});
        // A repeated name overwrites the earlier entry, so the map's size is not the number of
        // stored members when a name occurs twice.
        members[name] = Stored{Get32(zip, at + 38), zip.substr(data, packed), Get32(zip, at + 24)};
        at += 46 + nameLength + Get16(zip, at + 30) + Get16(zip, at + 32);
    }
    // Central headers may come in another order than the data, so the members are put in file
    // order before looking for gaps.
    std::sort(spans.begin(), spans.end());
    size_t localEnd = 0;
    for (const auto& span : spans) {
        // The first member must start at 0 and each next one where the last ended. G.TXT holding
        // "g" takes 30 + 5 + 1 = 36 bytes, so its neighbour starts 36 bytes further on.
        EXPECT_EQ(localEnd, span.first) << "gap or overlap in the members";
        localEnd = span.second;
    }
    EXPECT_EQ(size_t(Get32(zip, end + 16)), localEnd) << "members end where the central directory starts";
    return members;
}

// The map sorts by byte value, and expected lists must follow that: "AB.TXT" comes before "ABC/"
// because '.' is less than 'C', and "a/" comes after "Z/W.TXT".
std::vector<std::string> NamesOf(const std::map<std::string, Stored>& members) {
    std::vector<std::string> names;
    for (const auto& m : members) names.push_back(m.first);
    return names;
}

// The fixture

std::vector<std::string> g_Messages;
// Stands in for the error box, so that a refused change leaves its text in g_Messages for
// ExpectReport.
void RecordMessage(const RcString& text, int) { g_Messages.push_back(Str(text)); }

constexpr char kZipPath[] = "\\T.ZIP";
constexpr char kZipRoot[] = "M:\\T.ZIP:";

// Holds one archive on a memory drive. Open stores the bytes and opens them, a test changes the
// catalog through zip_, and the change only queues a write-back. WriteBack runs it, and Written
// parses the resulting file without the archive's help. A test that expects a refusal checks that
// nothing was queued.
class ZipMaintenanceTest : public TaskSystemTest {
public:
    void SetUp() override {
        TaskSystemTest::SetUp();
        GetText(0);
        InitDeferredReleaseQueue();
        // Extra fields and comments are kept in spools (small ones in memory).
        InitSpoolStore();
        // The list is global, so messages of an earlier test would otherwise be counted in this
        // one.
        g_Messages.clear();
        g_ShowFsErrorText = RecordMessage;
        drive_ = MemoryFileSystem::Create("M:", 1, false);
        // Not a native drive: the write-back then replaces the file through
        // the file system instead of the system's rename of real files.
        drive_->SetKindForTest(kFsKindDiskImage);
        // Plenty of free space by default. The disk-full test lowers the first value, the free
        // space, and puts it back before writing.
        drive_->SetSpace(uint64_t(1) << 30, uint64_t(1) << 30);
    }
    // The archive is closed first, while the drive, the spools and the release queue it may still
    // use exist; these are then taken down after it.
    void TearDown() override {
        Close();
        for (auto& n : names_) n->Release();
        names_.clear();
        ShutdownSpoolStore();
        drive_->Release(0);
        FreeDeferredReleaseQueue();
        ResetFsErrorTextBox();
        TaskSystemTest::TearDown();
    }

    // May be called again within a test: the new bytes go under the same path and Reopen replaces
    // the archive object.
    void Open(const std::string& bytes) {
        drive_->AddFile(kZipPath, bytes);
        Reopen();
    }
    void Reopen() {
        Close();
        FileStream* stream = new FileStream;
        Text path(kZipPath);
        FileNameString name;
        name.Init(path, 1);
        // Inside a helper an ASSERT leaves only the helper, and the calling test goes on.
        ASSERT_TRUE(stream->Open(drive_, name, FileStream::kModeRead, kZipContainerOperationKind));
        name.Release();
        Text root(kZipRoot);
        zip_ = static_cast<ZipArchive*>(ZipArchive::Open(root, stream));
        // After a failed opening the stream still belongs to this function. After a successful one
        // it is left to the archive and must not be deleted here.
        if (zip_ == nullptr) delete stream;
        ASSERT_NE(nullptr, zip_);
    }
    // Does nothing without an open archive, so TearDown may call it after a failed opening.
    // Clearing the pointer keeps a second call from releasing the archive again.
    void Close() {
        if (zip_ == nullptr) return;
        zip_->Lock();
        zip_->Release(1);
        zip_ = nullptr;
    }

    // Runs the queued write-back now; the file must then have the size the
    // archive announced, and no temporary file may be left beside it.
    void WriteBack() {
        const int64_t announced = zip_->ArchiveEndBytes();
        // This only starts the queued write-back; RunUntil then lets the tasks run until none is
        // still in progress.
        StartDueDeferredReleases(0, 1);
        ASSERT_TRUE(RunUntil([] { return RunningDeferredReleases() == 0; }));
        EXPECT_EQ(announced, int64_t(Bytes().size()));
        EXPECT_EQ(std::vector<std::string>{"T.ZIP"}, drive_->Names(""));
    }
    // Write-back, a fresh opening, and the tree it shows.
    std::vector<std::string> WriteBackAndReopen() {
        WriteBack();
        Reopen();
        // The size computed from the file just read must equal the file's real size, so writing
        // and reading agree on the layout.
        EXPECT_EQ(int64_t(Bytes().size()), zip_->ArchiveEndBytes()) << "after reopening";
        return Tree();
    }
    std::string Bytes() const { return drive_->FileBytes(kZipPath); }
    // Parses the file anew on each call and returns a copy. Using [] on that copy with an absent
    // name gives an empty Stored, whose zero attributes or empty data then fail the comparison.
    std::map<std::string, Stored> Written() const { return ReadZip(Bytes()); }

    // Every path of the catalog, directories ending in '\', sorted.
    std::vector<std::string> Tree() {
        std::vector<std::string> paths;
        Walk("", &paths);
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    // Lists one directory and then descends. The subdirectory paths are copied into below first,
    // so the entry vector can be deleted before the recursion and no two levels hold one at the
    // same time.
    void Walk(const std::string& directory, std::vector<std::string>* paths) {
        SortedVector* entries = zip_->ReadDirectory(P(directory));
        ASSERT_NE(nullptr, entries) << directory;
        std::vector<std::string> below;
        for (int32_t i = 0; i < entries->Count(); ++i) {
            const DirEntry* e = static_cast<const DirEntry*>(entries->GetAt(i));
            const std::string path = directory + "\\" + Str(e->name);
            paths->push_back(e->IsDirectory() ? path + "\\" : path);
            if (e->IsDirectory()) below.push_back(path);
        }
        DeleteDirEntryVector(entries);
        for (const std::string& d : below) Walk(d, paths);
    }

    // A path in the archive's name form (released at the end of the test).
    const FileNameString& P(const std::string& path) {
        // Each name is a separate heap object, so its address stays valid when the vector grows.
        // Calls such as MoveEntry(P(a), P(b)) need that, since the second P may reallocate the
        // vector.
        names_.emplace_back(new FileNameString);
        Text text(path);
        names_.back()->Init(text, 1);
        return *names_.back();
    }

    // The number of write-backs waiting. Zero after a call means that it left nothing to be
    // written.
    int Queued() const { return DeferredReleaseCount(); }

    // The one message shown since the last call names the FileError and
    // the operation; no message when fileError is 0.
    void ExpectReport(int operation, int fileError) {
        // With fileError 0 the operation is ignored. Matching both texts in one message catches a
        // report that names the right reason under the wrong operation. The list is cleared at the
        // end, so each call judges only what came since the last one.
        if (fileError == 0) {
            EXPECT_TRUE(g_Messages.empty()) << (g_Messages.empty() ? "" : g_Messages[0]);
        } else if (g_Messages.size() != 1) {
            ADD_FAILURE() << g_Messages.size() << " messages instead of one";
        } else {
            EXPECT_NE(std::string::npos, g_Messages[0].find(FileErrorText(fileError))) << g_Messages[0];
            EXPECT_NE(std::string::npos, g_Messages[0].find(FileOperationText(operation))) << g_Messages[0];
        }
        g_Messages.clear();
    }

    std::string Label() {
        RcString label = zip_->GetVolumeLabel();
        std::string text = Str(label);
        label.Release();
        return text;
    }

    std::vector<std::unique_ptr<FileNameString>> names_;
    MemoryFileSystem* drive_ = nullptr;
    // Null whenever no archive is open; Close and Reopen rely on this.
    ZipArchive* zip_ = nullptr;
};

using Names = std::vector<std::string>;

// For lists with characters whose place in the byte order depends on the code page, where the
// expected order cannot be written down.
Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Deleting

TEST_F(ZipMaintenanceTest, DeletingTheLastFileKeepsItsDirectoryWhetherStoredOrImplicit) {
    Member commented = File("D/F.TXT", "hello");
    commented.comment = "its comment goes too";
    struct Case {
        // In all three cases F.TXT is the last file in D; only the way D is recorded differs.
        std::vector<Member> members;
    } cases[] = {
        {{File("D/F.TXT", "hello"), File("G.TXT", "g")}},             // D only implicit
        {{Dir("D/"), File("D/F.TXT", "hello"), File("G.TXT", "g")}},  // D stored
        {{commented, File("G.TXT", "g")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members[0].name);
        Open(BuildZip(c.members));
        ASSERT_EQ(1, zip_->DeleteFile(P("\\D\\F.TXT"), 0));
        EXPECT_EQ(kErrNone, TakeTaskError(1));
        EXPECT_EQ((Names{"\\D\\", "\\G.TXT"}), WriteBackAndReopen());
        // "D/" is expected in the first case too, where no such entry existed: with its last file
        // gone, an implicit directory would vanish unless it gets an entry of its own.
        EXPECT_EQ((Names{"D/", "G.TXT"}), NamesOf(Written()));
        EXPECT_EQ("g", Written()["G.TXT"].data);
        ExpectReport(0, 0);
    }
}

TEST_F(ZipMaintenanceTest, DeletingAMissingFileOrADirectoryIsRefusedUnchanged) {
    Open(BuildZip({File("D/F.TXT", "x")}));
    // In order: a missing file in the root, a directory, a missing file in an existing directory,
    // and a missing parent. DeleteFile reports all four as file not found.
    for (const char* path : {"\\NONE.TXT", "\\D", "\\D\\NONE.TXT", "\\Q\\F.TXT"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(0, zip_->DeleteFile(P(path), 0));
        EXPECT_EQ(kErrDeleteFileFailed, TakeTaskError(1));
        ExpectReport(kFsOpDeleteFile, kFileErrFileNotFound);
    }
    EXPECT_EQ(0, Queued());
    EXPECT_EQ((Names{"\\D\\", "\\D\\F.TXT"}), Tree());
}

// Directories

TEST_F(ZipMaintenanceTest, CreateDirectoryRefusesExistingEntriesAndMissingParents) {
    struct Case {
        const char* path;
        int32_t taskError;
        int fileError;  // 0: no message
    } cases[] = {
        {"\\D", kErrDirectoryExists, 0},  // implicit directory
        {"\\d", kErrDirectoryExists, 0},  // names compare without case
        {"", kErrDirectoryExists, 0},     // the root
        {"\\G.TXT", kErrCreateDirectoryFailed, kFileErrCannotMake},
        {"\\X\\Y", kErrCreateDirectoryFailed, kFileErrPathNotFound},
        {"\\CON", kErrCreateDirectoryFailed, kFileErrCannotMake},  // would not come back as itself
        {"\\TRAIL.", kErrCreateDirectoryFailed, kFileErrCannotMake},
    };
    Open(BuildZip({File("D/F.TXT", "x"), File("G.TXT", "g")}));
    const int64_t end = zip_->ArchiveEndBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(0, zip_->CreateDirectory(P(c.path)));
        EXPECT_EQ(c.taskError, TakeTaskError(1));
        ExpectReport(kFsOpCreateDirectory, c.fileError);
    }
    // A refused directory must not reserve any room in the archive either.
    EXPECT_EQ(end, zip_->ArchiveEndBytes());
    EXPECT_EQ(0, Queued());
}

TEST_F(ZipMaintenanceTest, NewDirectoriesAreStoredByTheWriteBack) {
    Open(BuildZip({File("D/F.TXT", "x")}));
    ASSERT_EQ(1, zip_->CreateDirectory(P("\\D\\New")));
    ASSERT_EQ(1, zip_->CreateDirectory(P("\\TOP")));
    // The parent was created a moment ago and is not in the file yet; the catalog alone must be
    // enough to find it.
    ASSERT_EQ(1, zip_->CreateDirectory(P("\\TOP\\Inner")));
    EXPECT_EQ((Names{"\\D\\", "\\D\\F.TXT", "\\D\\New\\", "\\TOP\\", "\\TOP\\Inner\\"}), Tree());
    EXPECT_EQ((Names{"\\D\\", "\\D\\F.TXT", "\\D\\New\\", "\\TOP\\", "\\TOP\\Inner\\"}), WriteBackAndReopen());
    const auto written = Written();
    // "D/" is absent because D still follows from its members. Only directories created explicitly
    // get an entry.
    EXPECT_EQ((Names{"D/F.TXT", "D/New/", "TOP/", "TOP/Inner/"}), NamesOf(written));
    EXPECT_EQ(0x10u, written.at("D/New/").attributes & 0x10u);
}

TEST_F(ZipMaintenanceTest, RemoveDirectoryRefusesFilesMissingPathsAndMembersInside) {
    // As on a drive, a directory with members is refused as not empty.
    const std::string notEmpty = Str(GetText(1123));
    const std::string notFound = FileErrorText(kFileErrPathNotFound);
    struct Case {
        const char* path;
        // Compared as text, because the refusal of a non-empty directory has its own entry in the
        // text table and not a file error's text.
        std::string reason;
    } cases[] = {
        {"\\A", notEmpty},  // holds a file
        {"\\P", notEmpty},  // holds a directory
        {"\\A\\F.TXT", notFound},
        {"\\NONE", notFound},
        {"", notFound},
    };
    // "P/E/" makes P an implicit directory whose only content is another directory, so an empty
    // subdirectory must also count as content.
    Open(BuildZip({Dir("A/"), File("A/F.TXT", "f"), Dir("P/E/")}));
    const Names before = Tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(0, zip_->RemoveDirectory(P(c.path)));
        EXPECT_EQ(kErrRemoveDirectoryFailed, TakeTaskError(1));
        ASSERT_EQ(1u, g_Messages.size());
        EXPECT_NE(std::string::npos, g_Messages[0].find(c.reason)) << g_Messages[0];
        // The reason must be the specific one; the text for an existing entry would mislead the
        // user here.
        EXPECT_EQ(std::string::npos, g_Messages[0].find(FileErrorText(kFileErrExists))) << g_Messages[0];
        EXPECT_NE(std::string::npos, g_Messages[0].find(FileOperationText(kFsOpDeleteDirectory))) << g_Messages[0];
        g_Messages.clear();
    }
    EXPECT_EQ(before, Tree());
    EXPECT_EQ(0, Queued());
}

TEST_F(ZipMaintenanceTest, RemovingTheLastSubdirectoryStoresTheImplicitParent) {
    Open(BuildZip({Dir("P/E/"), File("Z.TXT", "z")}));
    ASSERT_EQ(1, zip_->RemoveDirectory(P("\\P\\E")));
    EXPECT_EQ((Names{"\\P\\", "\\Z.TXT"}), WriteBackAndReopen());
    // P existed only through "P/E/". Removing E would have made it disappear as well, so it is
    // written as an entry of its own and can then be removed in a second step.
    EXPECT_EQ((Names{"P/", "Z.TXT"}), NamesOf(Written()));
    ASSERT_EQ(1, zip_->RemoveDirectory(P("\\P")));
    EXPECT_EQ((Names{"\\Z.TXT"}), WriteBackAndReopen());
}

TEST_F(ZipMaintenanceTest, RemovingADirectoryStoredTwiceRemovesBothEntries) {
    // "A/" occurs three times with other members in between. Any copy left over would bring the
    // directory back at the next opening.
    Open(BuildZip({Dir("A/"), Dir("B/"), Dir("A/"), File("Z.TXT", "z"), Dir("A/")}));
    ASSERT_EQ(1, zip_->RemoveDirectory(P("\\A")));
    EXPECT_EQ((Names{"\\B\\", "\\Z.TXT"}), WriteBackAndReopen());
    EXPECT_EQ((Names{"B/", "Z.TXT"}), NamesOf(Written()));
}

// Moving and renaming members

std::vector<Member> MoveFixture() {
    // A and B have no entries of their own, and B holds a single file, so moving Z.TXT away leaves
    // B empty.
    return {File("A/X.TXT", "xx"), File("A/Y.TXT", "yy"), File("B/Z.TXT", "zz"), File("C.TXT", "cc")};
}

// The operation in the report depends on the two paths: within one directory it is a rename,
// between directories a move. The second case differs from an existing name only in case and is
// refused all the same.
TEST_F(ZipMaintenanceTest, MoveEntryRefusalsNameTheRightOperation) {
    struct Case {
        const char* from;
        const char* to;
        int operation;
        int fileError;
    } cases[] = {
        {"\\A\\X.TXT", "\\A\\Y.TXT", kFsOpRenameEntry, kFileErrExists},
        {"\\A\\X.TXT", "\\A\\y.txt", kFsOpRenameEntry, kFileErrExists},
        {"\\A\\X.TXT", "\\B\\Z.TXT", kFsOpMoveFile, kFileErrExists},
        {"\\A\\X.TXT", "\\B", kFsOpMoveFile, kFileErrExists},  // onto a directory
        {"\\A\\NO.TXT", "\\B\\NO.TXT", kFsOpMoveFile, kFileErrFileNotFound},
        {"\\A", "\\B\\A", kFsOpMoveFile, kFileErrFileNotFound},  // directories are renamed, not moved
        {"\\A\\X.TXT", "\\Q\\X.TXT", kFsOpMoveFile, kFileErrPathNotFound},
        {"\\A\\X.TXT", "\\A\\AUX", kFsOpRenameEntry, kFileErrCannotMake},
    };
    Open(BuildZip(MoveFixture()));
    const Names before = Tree();
    const int64_t end = zip_->ArchiveEndBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(0, zip_->MoveEntry(P(c.from), P(c.to)));
        EXPECT_EQ(kErrMoveFailed, TakeTaskError(1));
        ExpectReport(c.operation, c.fileError);
    }
    EXPECT_EQ(before, Tree());
    EXPECT_EQ(end, zip_->ArchiveEndBytes());
    EXPECT_EQ(0, Queued());
}

TEST_F(ZipMaintenanceTest, MovedAndRenamedMembersKeepTheirDataAfterTheWriteBack) {
    struct Case {
        const char* from;
        const char* to;
        // The same tree is expected twice, from the changed catalog and from the reopened file, so
        // a change that lives only in memory is noticed.
        Names tree;
        // The names in the archive, in byte order. They show what the tree cannot: whether a
        // directory is stored or only implied by its members.
        Names stored;
        const char* movedName;  // stored name of the moved member
        const char* data;
    } cases[] = {
        {"\\A\\X.TXT", "\\A\\X.TXT",  // its own path
         {"\\A\\", "\\A\\X.TXT", "\\A\\Y.TXT", "\\B\\", "\\B\\Z.TXT", "\\C.TXT"},
         {"A/X.TXT", "A/Y.TXT", "B/Z.TXT", "C.TXT"},
         "A/X.TXT", "xx"},
        {"\\A\\X.TXT", "\\A\\x.txt",  // only the case changes
         {"\\A\\", "\\A\\Y.TXT", "\\A\\x.txt", "\\B\\", "\\B\\Z.TXT", "\\C.TXT"},
         {"A/Y.TXT", "A/x.txt", "B/Z.TXT", "C.TXT"},
         "A/x.txt", "xx"},
        {"\\C.TXT", "\\LONGER NAME.TXT",
         {"\\A\\", "\\A\\X.TXT", "\\A\\Y.TXT", "\\B\\", "\\B\\Z.TXT", "\\LONGER NAME.TXT"},
         {"A/X.TXT", "A/Y.TXT", "B/Z.TXT", "LONGER NAME.TXT"},
         "LONGER NAME.TXT", "cc"},
        {"\\B\\Z.TXT", "\\A\\Z.TXT",  // B would vanish: it is stored now
         {"\\A\\", "\\A\\X.TXT", "\\A\\Y.TXT", "\\A\\Z.TXT", "\\B\\", "\\C.TXT"},
         {"A/X.TXT", "A/Y.TXT", "A/Z.TXT", "B/", "C.TXT"},
         "A/Z.TXT", "zz"},
        {"\\A\\X.TXT", "\\B\\W.TXT",  // moved and renamed at once
         {"\\A\\", "\\A\\Y.TXT", "\\B\\", "\\B\\W.TXT", "\\B\\Z.TXT", "\\C.TXT"},
         {"A/Y.TXT", "B/W.TXT", "B/Z.TXT", "C.TXT"},
         "B/W.TXT", "xx"},
        {"\\B\\Z.TXT", "\\B\\Q.TXT",  // renamed inside B, which keeps it: B stays implicit
         {"\\A\\", "\\A\\X.TXT", "\\A\\Y.TXT", "\\B\\", "\\B\\Q.TXT", "\\C.TXT"},
         {"A/X.TXT", "A/Y.TXT", "B/Q.TXT", "C.TXT"},
         "B/Q.TXT", "zz"},
        {"\\B\\Z.TXT", "\\Z.TXT",  // up to the root
         {"\\A\\", "\\A\\X.TXT", "\\A\\Y.TXT", "\\B\\", "\\C.TXT", "\\Z.TXT"},
         {"A/X.TXT", "A/Y.TXT", "B/", "C.TXT", "Z.TXT"},
         "Z.TXT", "zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        Open(BuildZip(MoveFixture()));
        ASSERT_EQ(1, zip_->MoveEntry(P(c.from), P(c.to)));
        EXPECT_EQ(kErrNone, TakeTaskError(1));
        EXPECT_EQ(c.tree, Tree());
        EXPECT_EQ(c.tree, WriteBackAndReopen());
        const auto written = Written();
        EXPECT_EQ(c.stored, NamesOf(written));
        // Fatal, because at() on the next line throws when the name is missing.
        ASSERT_EQ(1u, written.count(c.movedName));
        EXPECT_EQ(c.data, written.at(c.movedName).data);
        ExpectReport(0, 0);
    }
}

// Renaming directories

std::vector<Member> RenameFixture() {
    // AB.TXT begins with the same letter as directory A and must stay untouched when A is renamed,
    // so a comparison has to respect the separator. A and A/C are stored, A/B and Z only implicit.
    return {Dir("A/"), File("A/X.TXT", "x"), File("A/B/Y.TXT", "y"), Dir("A/C/"), File("AB.TXT", "ab"),
            File("Z/W.TXT", "w")};
}

TEST_F(ZipMaintenanceTest, RenamingADirectoryRenamesEveryStoredPathBelowIt) {
    struct Case {
        const char* directory;
        const char* oldName;
        const char* newName;
        // From A to ABC two characters are added in two headers, 4 bytes a name, and four stored
        // names begin with "A/": 4 * 4 = 16. Only one name lies below Z, so ZED costs 4.
        int64_t growth;  // 2 bytes per added character in both headers of each stored name
        Names stored;
    } cases[] = {
        // A/, A/X.TXT, A/B/Y.TXT and A/C/ are stored; A/B is implicit.
        {"", "A", "ABC", 4 * 4, {"AB.TXT", "ABC/", "ABC/B/Y.TXT", "ABC/C/", "ABC/X.TXT", "Z/W.TXT"}},
        {"", "Z", "ZED", 4 * 1, {"A/", "A/B/Y.TXT", "A/C/", "A/X.TXT", "AB.TXT", "ZED/W.TXT"}},
        {"\\A", "B", "BEE", 4 * 1, {"A/", "A/BEE/Y.TXT", "A/C/", "A/X.TXT", "AB.TXT", "Z/W.TXT"}},
        {"", "A", "Q", 0, {"AB.TXT", "Q/", "Q/B/Y.TXT", "Q/C/", "Q/X.TXT", "Z/W.TXT"}},
        {"", "A", "a", 0, {"AB.TXT", "Z/W.TXT", "a/", "a/B/Y.TXT", "a/C/", "a/X.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldName) + " -> " + c.newName);
        Open(BuildZip(RenameFixture()));
        const int64_t end = zip_->ArchiveEndBytes();
        ASSERT_EQ(1, zip_->RenameEntry(P(c.directory), P(c.oldName), P(c.newName)));
        EXPECT_EQ(kErrNone, TakeTaskError(1));
        // The announced size must grow at once, before anything is written.
        EXPECT_EQ(end + c.growth, zip_->ArchiveEndBytes());
        const Names tree = Tree();
        EXPECT_EQ(tree, WriteBackAndReopen());
        const auto written = Written();
        EXPECT_EQ(c.stored, NamesOf(written));
        // Every file kept its data: the names differ, the contents do not.
        Names contents;
        for (const auto& m : written) {
            if (m.first.back() != '/') contents.push_back(m.second.data);
        }
        std::sort(contents.begin(), contents.end());
        EXPECT_EQ((Names{"ab", "w", "x", "y"}), contents);
    }
}

TEST_F(ZipMaintenanceTest, NewNamesAreStoredInTheOemCharacterSet) {
    const std::string ansi = "\xC4RGER";  // A with diaeresis, then RGER
    char oem[8] = {};
    // The length is given without a terminator. The buffer's eight bytes are enough for the five
    // characters, as each gives one byte.
    CharToOemBuffA(ansi.c_str(), oem, DWORD(ansi.size()));
    // If both code pages used the same byte, the test could not tell a converted name from an
    // unconverted one.
    ASSERT_NE(ansi[0], oem[0]) << "the OEM code page has another byte for it";
    Open(BuildZip({File("D/F.TXT", "f"), File("G.TXT", "g")}));
    // Three ways to bring in a new name: moving a file, renaming a directory and creating one.
    // Each must convert it before storing it, while the tree shows it in ANSI again.
    ASSERT_EQ(1, zip_->MoveEntry(P("\\G.TXT"), P("\\" + ansi + ".TXT")));
    ASSERT_EQ(1, zip_->RenameEntry(P(""), P("D"), P(ansi)));
    ASSERT_EQ(1, zip_->CreateDirectory(P("\\" + ansi + "\\" + ansi)));
    EXPECT_EQ(Sorted({"\\" + ansi + ".TXT", "\\" + ansi + "\\", "\\" + ansi + "\\" + ansi + "\\",
                      "\\" + ansi + "\\F.TXT"}),
              WriteBackAndReopen());
    const std::string stored = std::string(oem, ansi.size());
    EXPECT_EQ(Sorted({stored + ".TXT", stored + "/" + stored + "/", stored + "/F.TXT"}), NamesOf(Written()));
}

TEST_F(ZipMaintenanceTest, ADirectoryStoredTwiceIsRenamedInBothPlaces) {
    // The second "A/" is kept outside the tree and written again as it is.
    Open(BuildZip({Dir("A/"), File("A/X.TXT", "x"), Dir("A/"), Dir("A/B/"), Dir("A/B/")}));
    const int64_t end = zip_->ArchiveEndBytes();
    ASSERT_EQ(1, zip_->RenameEntry(P(""), P("A"), P("ABC")));
    // Five stored names begin with "A/", counting both copies of "A/" and of "A/B/". Each grows by
    // two characters in two headers, which makes 5 * 4 = 20 bytes.
    EXPECT_EQ(end + 4 * 5, zip_->ArchiveEndBytes());
    EXPECT_EQ((Names{"\\ABC\\", "\\ABC\\B\\", "\\ABC\\X.TXT"}), WriteBackAndReopen());
    const std::string bytes = Bytes();
    EXPECT_EQ(std::string::npos, bytes.find("A/")) << "an old path is left";
    // Read straight from the end record, because ReadZip's map merges equal names and would show
    // three members instead of five.
    EXPECT_EQ(5u, Get16(bytes, bytes.size() - 22 + 10)) << "members written";
    EXPECT_EQ((Names{"ABC/", "ABC/B/", "ABC/X.TXT"}), NamesOf(Written()));
}

// Members read into the catalog find their directory by its stored path:
// that lookup must follow every rename, removal and new directory.
TEST_F(ZipMaintenanceTest, StoredPathLookupFollowsRenamesRemovalsAndNewDirectories) {
    Open(BuildZip(RenameFixture()));
    ASSERT_EQ(1, zip_->RenameEntry(P(""), P("A"), P("Q")));
    ASSERT_EQ(1, zip_->RemoveDirectory(P("\\Q\\C")));
    ASSERT_EQ(1, zip_->CreateDirectory(P("\\Z\\N")));
    struct Case {
        // The path as bytes in the archive's form: '/' as separator and one at the end. "Q" and
        // "Z/N" lack it and find nothing; "q/" finds nothing either, so this lookup respects case.
        // The empty path is the root.
        const char* stored;
        const char* node;  // null: no node has the stored path
    } cases[] = {
        {"", ""},          {"Q/", "\\Q"},  {"Q/B/", "\\Q\\B"}, {"Z/", "\\Z"},  {"Z/N/", "\\Z\\N"},
        {"A/", nullptr},   {"A/B/", nullptr}, {"A/C/", nullptr},   {"Q/C/", nullptr}, {"q/", nullptr},
        {"Q", nullptr},    {"Z/N", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const CatalogNode* expected = c.node != nullptr ? zip_->FindNode(P(c.node)) : nullptr;
        if (c.node != nullptr) {
            // Without this check a failed FindNode would give null as the expected value, and a
            // lookup that also fails would pass.
            ASSERT_NE(nullptr, expected);
        }
        // Compares node pointers: both lookups must lead to the same object, not just to one with
        // the same name.
        EXPECT_EQ(expected, zip_->FindNodeByRawPath(reinterpret_cast<const uint8_t*>(c.stored),
                                                    int32_t(strlen(c.stored))));
    }
    // A path below the renamed directory joins it; the old name does not
    // come back.
    const std::string deep = "Q/B/D/";
    // Q and B exist already, so only D may be created below them. The tree checked next would show
    // a second Q or a returned A.
    const CatalogNode* made =
        zip_->MakeDirectoryNodes(reinterpret_cast<const uint8_t*>(deep.data()), int32_t(deep.size()));
    EXPECT_EQ(zip_->FindNode(P("\\Q\\B\\D")), made);
    EXPECT_EQ((Names{"\\AB.TXT", "\\Q\\", "\\Q\\B\\", "\\Q\\B\\D\\", "\\Q\\B\\Y.TXT",
                     "\\Q\\X.TXT", "\\Z\\", "\\Z\\N\\", "\\Z\\W.TXT"}),
              Tree());
}

// "ab.txt" is refused because of the file AB.TXT: names compare without case, and files and
// directories share one set of names.
TEST_F(ZipMaintenanceTest, RenameEntryRefusesFilesMissingEntriesAndTakenNames) {
    struct Case {
        const char* directory;
        const char* oldName;
        const char* newName;
        int fileError;
    } cases[] = {
        {"", "A", "Z", kFileErrExists},
        {"", "A", "ab.txt", kFileErrExists},
        {"", "AB.TXT", "CD.TXT", kFileErrPathNotFound},  // files are moved, not renamed here
        {"", "NONE", "OTHER", kFileErrPathNotFound},
        {"\\Q", "A", "OTHER", kFileErrPathNotFound},
    };
    Open(BuildZip(RenameFixture()));
    const Names before = Tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldName) + " -> " + c.newName);
        EXPECT_EQ(0, zip_->RenameEntry(P(c.directory), P(c.oldName), P(c.newName)));
        EXPECT_EQ(kErrMoveFailed, TakeTaskError(1));
        ExpectReport(kFsOpRenameEntry, c.fileError);
    }
    EXPECT_EQ(before, Tree());
    EXPECT_EQ(0, Queued());
}

// Attributes

TEST_F(ZipMaintenanceTest, SetAttributesChangesOnlyTheDosBits) {
    struct Case {
        const char* path;
        int32_t given;
        // 0x30 given to a file shows as 0x20, because the directory bit cannot be set this way.
        // 0x40 and 0x80 are dropped as well. As nothing differs from the old value then, no
        // write-back is queued.
        int32_t shown;             // GetAttributes afterwards
        const char* storedName;    // null: nothing is written
        uint32_t storedAttributes;
    } cases[] = {
        {"\\F.TXT", 0x30, 0x20, nullptr, 0},             // differs only in bit 0x10
        {"\\F.TXT", 0x20 | 0x40 | 0x80, 0x20, nullptr, 0},
        {"\\F.TXT", 0x21, 0x21, "F.TXT", 0x21},
        {"\\U.TXT", 0x01, 0x01, "U.TXT", 0x81A40001u},   // the host's permission bits stay
        {"\\D", 0x12, 0x12, "D/", 0x12},                 // an implicit directory becomes stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.given));
        Member unixFile = File("U.TXT", "u");
        // Only the low bits may change: setting 0x01 turns 0x81A40020 into 0x81A40001, with the
        // upper half kept.
        unixFile.attributes = 0x81A40020u;
        Open(BuildZip({File("F.TXT", "f"), unixFile, File("D/G.TXT", "g")}));
        // The return value is the one passed in, even when some of its bits were not applied; what
        // holds is read back with GetAttributes.
        EXPECT_EQ(c.given, zip_->SetAttributes(P(c.path), c.given, 0));
        EXPECT_EQ(kErrNone, TakeTaskError(1));
        EXPECT_EQ(c.shown, zip_->GetAttributes(P(c.path)));
        if (c.storedName == nullptr) {
            EXPECT_EQ(0, Queued());
            continue;
        }
        ASSERT_EQ(1, Queued());
        WriteBackAndReopen();
        EXPECT_EQ(c.shown, zip_->GetAttributes(P(c.path)));
        EXPECT_EQ(c.storedAttributes, Written()[c.storedName].attributes);
    }
    ExpectReport(0, 0);
}

// Success returns the given attributes, so failure is -1. A nonzero hint makes the report name
// deleting instead of setting attributes, while the task error stays the same.
TEST_F(ZipMaintenanceTest, SetAttributesOfAMissingEntryReportsWithTheHintsOperation) {
    Open(BuildZip({File("F.TXT", "f")}));
    for (int hint : {0, 1}) {
        EXPECT_EQ(-1, zip_->SetAttributes(P("\\NONE"), 0x21, hint));
        EXPECT_EQ(kErrAttributesFailed, TakeTaskError(1));
        ExpectReport(hint ? kFsOpDeleteFile : kFsOpSetAttributes, kFileErrFileNotFound);
    }
}

// The volume label

TEST_F(ZipMaintenanceTest, LabelsAreStoredInEightPlusThreeFormAndShownWithoutTheSeparator) {
    struct Case {
        const char* label;
        // The name of the label's member, with a dot after at most eight characters: "ABCDEFGHIJK"
        // is stored as "ABCDEFGH.IJK". "SHORT" needs no dot, and "AB.C" keeps its own.
        const char* stored;
        // The dot is taken out and the part before it padded to eight again, so "AB.C" shows as
        // AB, six blanks and C.
        const char* shown;
    } cases[] = {
        {"ABCDEFGHIJK", "ABCDEFGH.IJK", "ABCDEFGHIJK"},
        {"SHORT", "SHORT", "SHORT"},
        {"AB.C", "AB.C", "AB      C"},
        {"NEW DISK  XY", "NEW DISK.  XY", "NEW DISK  XY"},
        {"ABCDEF  GHI", "ABCDEF.GHI", "ABCDEF  GHI"},  // blanks before the cut are dropped, then padded back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Open(BuildZip({File("F.TXT", "f")}));
        ASSERT_EQ(1, zip_->SetVolumeLabel(Text(c.label)));
        EXPECT_EQ(kErrNone, TakeTaskError(1));
        EXPECT_EQ(c.shown, Label());
        // The label is a member of the archive but must not be listed as a file.
        EXPECT_EQ((Names{"\\F.TXT"}), WriteBackAndReopen());
        const auto written = Written();
        ASSERT_EQ(1u, written.count(c.stored));
        // 0x08 is the DOS attribute of a volume label; the entry carries no data.
        EXPECT_EQ(0x08u, written.at(c.stored).attributes);
        EXPECT_EQ("", written.at(c.stored).data);
        EXPECT_EQ(c.shown, Label());
    }
}

// Other programs flag a label's name as UTF-8 like any other name; the new
// label is stored in OEM, so the flag must not stay, or the next opening
// reads the OEM bytes as UTF-8 and loses every character beyond ASCII.
TEST_F(ZipMaintenanceTest, ANewLabelOverAUtf8LabelReadsBackAsTyped) {
    Member old = File("\xC3\x89T\xC3\x89", "");  // "ÉTÉ" in UTF-8
    old.attributes = 0x08;
    old.flags = 0x0800;
    // One label has a character beyond ASCII, which a leftover flag would spoil, and one is plain
    // ASCII.
    for (const char* label : {"N\xC9W", "PLAIN"}) {
        SCOPED_TRACE(label);
        Open(BuildZip({old, File("F.TXT", "f")}));
        // The two bytes C3 89 must come back as the single ANSI byte C9. This shows that the flag
        // is honoured when reading, without which the rest would prove nothing.
        ASSERT_EQ("\xC9T\xC9", Label());
        ASSERT_EQ(1, zip_->SetVolumeLabel(Text(label)));
        // Checked before and after the write-back, as the catalog can show the right text while
        // the file holds a wrong flag.
        EXPECT_EQ(label, Label());
        EXPECT_EQ((Names{"\\F.TXT"}), WriteBackAndReopen());
        EXPECT_EQ(label, Label());
    }
}

TEST_F(ZipMaintenanceTest, TheSameLabelAgainChangesNothingAndAnEmptyOneRemovesIt) {
    Open(BuildZip({File("F.TXT", "f")}));
    ASSERT_EQ(1, zip_->SetVolumeLabel(Text("ABCDEFGHIJK")));
    WriteBackAndReopen();
    const std::string before = Bytes();

    EXPECT_EQ(1, zip_->SetVolumeLabel(Text("ABCDEFGHIJK")));
    EXPECT_EQ(kErrNone, TakeTaskError(1));
    // Setting the label it already has succeeds without queuing a write-back.
    EXPECT_EQ(0, Queued());

    ASSERT_EQ(1, zip_->SetVolumeLabel(Text("OTHER")));
    // The stored name shrinks from "ABCDEFGH.IJK" with 12 characters to "OTHER" with 5. That is 7
    // bytes less in each of the two headers, 14 in all.
    EXPECT_EQ(int64_t(before.size()) - 2 * 7, zip_->ArchiveEndBytes());
    WriteBackAndReopen();
    EXPECT_EQ((Names{"F.TXT", "OTHER"}), NamesOf(Written()));

    ASSERT_EQ(1, zip_->SetVolumeLabel(Text("")));
    EXPECT_EQ(kErrNone, TakeTaskError(1));
    WriteBackAndReopen();
    // An empty label removes the member itself and does not leave one with an empty name.
    EXPECT_EQ((Names{"F.TXT"}), NamesOf(Written()));
    EXPECT_EQ("", Label());
    // No label and none wanted: nothing to do.
    EXPECT_EQ(1, zip_->SetVolumeLabel(Text("")));
    EXPECT_EQ(0, Queued());
    ExpectReport(0, 0);
}

// No room for the larger archive

// A change of the catalog, the operation its report names and the task
// error its failure leaves.
struct Change {
    const char* what;
    int operation;
    // Returns 1 when the change was made and 0 when it was refused. A plain function pointer is
    // enough, since the lambdas capture nothing and get the fixture and the archive as arguments.
    // SetAttributes reports failure as -1, so its lambdas translate that.
    int (*run)(ZipMaintenanceTest* test, ZipArchive* zip);
    int32_t taskError;
};

int CreateDirectoryN(ZipMaintenanceTest* t, ZipArchive* z) { return z->CreateDirectory(t->P("\\N")); }
int SetLabel(ZipMaintenanceTest*, ZipArchive* z) { return z->SetVolumeLabel(Text("LABEL")); }

TEST_F(ZipMaintenanceTest, ChangesThatGrowTheArchiveAreUndoneWhenTheDiskIsFull) {
    // Each change here lengthens the archive. The smallest is C.TXT to CC.TXT, one character in
    // two headers, which is 2 bytes; deleting and removing are left out because they need no extra
    // room.
    const Change cases[] = {
        {"rename directory", kFsOpRenameEntry,
         [](ZipMaintenanceTest* t, ZipArchive* z) { return z->RenameEntry(t->P(""), t->P("A"), t->P("ALONGER")); },
         kErrMoveFailed},
        {"move", kFsOpMoveFile,
         [](ZipMaintenanceTest* t, ZipArchive* z) { return z->MoveEntry(t->P("\\C.TXT"), t->P("\\A\\B\\C.TXT")); },
         kErrMoveFailed},
        {"rename file", kFsOpRenameEntry,
         [](ZipMaintenanceTest* t, ZipArchive* z) { return z->MoveEntry(t->P("\\C.TXT"), t->P("\\CC.TXT")); },
         kErrMoveFailed},
        {"new directory", kFsOpCreateDirectory, CreateDirectoryN, kErrCreateDirectoryFailed},
        {"attributes of an implicit directory", kFsOpSetAttributes,
         [](ZipMaintenanceTest* t, ZipArchive* z) { return z->SetAttributes(t->P("\\A\\B"), 0x11, 0) == -1 ? 0 : 1; },
         kErrAttributesFailed},
        {"label", kFsOpSetLabel, SetLabel, kErrLabelFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(BuildZip({Dir("A/"), File("A/B/X.TXT", "x"), File("C.TXT", "c")}));
        const std::string before = Bytes();
        const Names tree = Tree();
        // The free space equals the present size of the archive, so an unchanged archive would fit
        // and a larger one does not.
        drive_->SetSpace(before.size(), uint64_t(1) << 30);
        EXPECT_EQ(0, c.run(this, zip_));
        EXPECT_EQ(c.taskError, TakeTaskError(1));
        ExpectReport(c.operation, kFileErrDiskFull);
        // The size, the tree and the attributes are checked separately, because a change may be
        // undone in one of them and forgotten in another.
        EXPECT_EQ(int64_t(before.size()), zip_->ArchiveEndBytes());
        EXPECT_EQ(tree, Tree());
        // The attributes case set the read-only bit on the implicit directory; it must be gone
        // again.
        EXPECT_EQ(0, zip_->GetAttributes(P("\\A\\B")) & 0x01);
        // Whatever write-back follows leaves the archive as it was.
        drive_->SetSpace(uint64_t(1) << 30, uint64_t(1) << 30);
        WriteBack();
        EXPECT_EQ(NamesOf(ReadZip(before)), NamesOf(Written()));
        // Deleting needs no room.
        drive_->SetSpace(0, uint64_t(1) << 30);
        // Deleting must work with no free space at all, or a user could not make room on a full
        // disk.
        EXPECT_EQ(1, zip_->DeleteFile(P("\\C.TXT"), 0));
        drive_->SetSpace(uint64_t(1) << 30, uint64_t(1) << 30);
        EXPECT_EQ((Names{"\\A\\", "\\A\\B\\", "\\A\\B\\X.TXT"}), WriteBackAndReopen());
    }
}

TEST_F(ZipMaintenanceTest, AnArchiveThatCannotBeWrittenRefusesEveryChange) {
    // Deleting and removing belong here, unlike in the disk-full table: they need no extra room,
    // but the file still has to be written.
    const Change cases[] = {
        {"delete", kFsOpDeleteFile,
         [](ZipMaintenanceTest* t, ZipArchive* z) { return z->DeleteFile(t->P("\\C.TXT"), 0); }, kErrDeleteFileFailed},
        {"new directory", kFsOpCreateDirectory, CreateDirectoryN, kErrCreateDirectoryFailed},
        {"remove directory", kFsOpDeleteDirectory,
         [](ZipMaintenanceTest* t, ZipArchive* z) { return z->RemoveDirectory(t->P("\\E")); },
         kErrRemoveDirectoryFailed},
        {"move", kFsOpMoveFile,
         [](ZipMaintenanceTest* t, ZipArchive* z) { return z->MoveEntry(t->P("\\C.TXT"), t->P("\\E\\C.TXT")); },
         kErrMoveFailed},
        {"rename directory", kFsOpRenameEntry,
         [](ZipMaintenanceTest* t, ZipArchive* z) { return z->RenameEntry(t->P(""), t->P("E"), t->P("F")); },
         kErrMoveFailed},
        {"attributes", kFsOpSetAttributes,
         [](ZipMaintenanceTest* t, ZipArchive* z) { return z->SetAttributes(t->P("\\C.TXT"), 0x21, 0) == -1 ? 0 : 1; },
         kErrAttributesFailed},
        {"label", kFsOpSetLabel, SetLabel, kErrLabelFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(BuildZip({Dir("E/"), File("C.TXT", "c")}));
        const Names tree = Tree();
        const int64_t end = zip_->ArchiveEndBytes();
        // The fixture opened the file for reading only. The next attempt to open it again fails,
        // and each change must then be refused as drive not ready before the catalog is touched
        // for good.
        drive_->FailNext(MemOp::ReopenFile);
        EXPECT_EQ(0, c.run(this, zip_));
        EXPECT_EQ(c.taskError, TakeTaskError(1));
        ExpectReport(c.operation, kFileErrDriveNotReady);
        EXPECT_EQ(tree, Tree());
        EXPECT_EQ(end, zip_->ArchiveEndBytes());
        // Nothing may stay queued, or a later write-back would run for a change that was refused.
        EXPECT_EQ(0, Queued());
    }
}

// Display texts

std::string T(int id) { return Str(GetText(id)); }

TEST_F(ZipMaintenanceTest, DisplayNameShowsTheLabelWhenThereIsOne) {
    Open(BuildZip({File("F.TXT", "f")}));
    RcString name = zip_->GetDisplayName();
    // Texts from the table surround the archive's root path; with a label, other texts enclose the
    // label in its padded form.
    EXPECT_EQ(T(847) + kZipRoot + T(806), Str(name));
    name.Release();
    ASSERT_EQ(1, zip_->SetVolumeLabel(Text("AB.C")));
    name = zip_->GetDisplayName();
    EXPECT_EQ(T(847) + kZipRoot + T(588) + "AB      C" + T(507), Str(name));
    name.Release();
}

TEST_F(ZipMaintenanceTest, DescriptionCountsDirectoriesFilesCommentsAndTheSaving) {
    struct Case {
        uint32_t size;
        std::string packed;
        // The saving in percent with one decimal: (1000 - 2) / 1000 gives 99.8. When the packed
        // data is larger than the member it stays at 0.0 and does not go negative, and size 0
        // gives 0.0 as well.
        const char* saving;
    } cases[] = {
        {1000, "xy", "99.8"},   // 1000 - 2
        {3, "abc", "0.0"},      // nothing saved
        {2, "abc", "0.0"},      // packed larger than the member
        {0, "", "0.0"},         // nothing at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saving);
        Member packed = File("D/E/P.BIN", c.packed);
        packed.comment = "a comment";
        packed.method = 8;  // deflated in name only: the description reads no data
        packed.size = c.size;
        // D is stored and E only implicit, yet both count, which gives 2 directories and 1 file.
        // The member's comment always counts; the archive's comment is empty in the last case, so
        // 1 comment is expected there and 2 in the others.
        Open(BuildZip({Dir("D/"), packed}, c.size == 0 ? "" : "archive comment"));
        const int64_t end = int64_t(Bytes().size());
        RcString text = zip_->GetDescription();
        // The saving is split at its decimal point: "99.8" gives "99", then T(95) as the
        // separator, then "8". The separator thus comes from the text table and not from the
        // number.
        EXPECT_EQ(T(848) + kZipRoot + T(849) + std::to_string(end) + T(850) + "2" + T(851) + "1" + T(852) +
                      (c.size == 0 ? "1" : "2") + T(853) + std::to_string(c.size) + T(854) +
                      std::to_string(c.packed.size()) + T(855) + std::string(c.saving, std::strlen(c.saving) - 2) +
                      T(95) + c.saving[std::strlen(c.saving) - 1] + T(856),
                  Str(text));
        text.Release();
    }
}

}  // namespace
