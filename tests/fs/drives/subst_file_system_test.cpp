/*
 * Tests a file system that shows a directory or a container under a drive letter of its own while
 * another file system does the work. One fixture points S: at a host directory on W: and checks
 * the results on disk; the other puts Y: over an in-memory Q: so that names, case and free-space
 * text can be set by the test. Objects are reference counted: what Open or Create returns is
 * released by the test or by TearDown. The host fixture compares the count of live file systems
 * before and after, so a leaked reference fails the test. Hooks and tables are global and are
 * reset around each host test.
 */
#include "fs/drives/subst_file_system.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "fs/native/file_stream.h"
#include "fs/file_system_factory.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/host_files.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"

namespace {

const char kScratchRoot[] = "W:\\subst_scratch";
const int kDriveS = 'S' - 'A';
const int kDriveW = 'W' - 'A';

// Consumes the text it is given: the characters are copied out first, then the reference is
// released. A caller that wraps a call in Take must not release that result again.
std::string Take(RcString text) {
    std::string copy = text.CStr();
    text.Release();
    return copy;
}

std::string Take(FileNameString text) {
    std::string copy = text.CStr();
    text.Release();
    return copy;
}

RcString Str(const char* text) {
    RcString s;
    s.InitCStr(text);
    return s;
}

// A text that lives for one statement or block.
struct Text {
    RcString s;
    explicit Text(const std::string& text) { s.InitCStr(text.c_str()); }
    ~Text() { s.Release(); }
    // The reference points into this object, so it must not outlive it. A Text written inside a
    // call's arguments lasts until the end of the full expression, which is long enough for that
    // call only.
    operator const RcString&() const { return s; }
};

// The caller owns one reference to a non-null result, even when the object was already registered;
// opening S: twice therefore needs two releases.
FileSystem* Open(const std::string& root, int32_t createValue = kCreateNever) {
    RcString text = Str(root.c_str());
    FileSystem* fileSystem = OpenFileSystem(text, createValue);
    text.Release();
    return fileSystem;
}

// Release takes 1 here because the lock is held at that moment. Elsewhere in these tests an
// unlocked object is released with 0.
void Drop(FileSystem* fileSystem) {
    fileSystem->Lock();
    fileSystem->Release(1);
}

// Folds ASCII letters only, for comparing paths whose case may differ between the typed and the
// stored spelling.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Where drive S: points when the system cannot be made to point it there.
std::string g_FakeTarget;

DWORD FakeQueryDosDevice(const char* device, char* buffer, DWORD size) {
    std::string answer;
    if ((device[0] == 'S' || device[0] == 's') && device[1] == ':') answer = "\\??\\" + g_FakeTarget;
    // The reply needs room for the text and two terminating nulls, so a 10-character answer needs
    // 12 bytes. A device other than S: and a buffer that is too small both end in the same error
    // and a return of 0.
    if (answer.empty() || answer.size() + 2 > size) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // The copy includes the first null and the next line adds the second, because QueryDosDevice
    // returns a list of strings closed by an empty one. The returned length counts both nulls.
    memcpy(buffer, answer.c_str(), answer.size() + 1);
    buffer[answer.size() + 1] = 0;
    return static_cast<DWORD>(answer.size() + 2);
}

// A container in memory for files that begin with "PK": it owns its stream
// and holds the file system of the container file as its parent.
class FakeZip : public MemoryFileSystem {
public:
    FakeZip(const RcString& root, FileStream* stream)
        : MemoryFileSystem(root.CStr(), 1), stream_(stream), parent_(stream->GetFileSystem()) {
        SetKindForTest(kFsKindZip);
        FileNameString path = stream->GetPath();
        SetParentForTest(parent_, path.CStr());
        path.Release();
        AddFile("\\INSIDE.TXT", "zipped");
    }
    // The stream goes first, while the file system it was opened on is still held; only then is
    // the reference to the parent given up.
    ~FakeZip() override {
        delete stream_;
        parent_->Release(0);
    }

private:
    FileStream* stream_;
    FileSystem* parent_;
};

// Ownership of the stream passes to the FakeZip only on success. When the two signature bytes are
// missing or the read is short, the stream is left undeleted and the caller gets null with the
// task error set.
FileSystem* BuildFakeZip(const RcString& root, FileStream* stream) {
    char head[2] = {};
    if (stream->Read(head, 2) != 2 || head[0] != 'P' || head[1] != 'K') {
        SetTaskError(kErrOpenFailed);
        return nullptr;
    }
    return new FakeZip(root, stream);
}

int g_CreateCalls = 0;
// Stands in for container creation: it counts the call and then fails, so a test can prove that
// creation was not even attempted.
FileSystem* RecordCreate(const RcString&, int32_t) {
    ++g_CreateCalls;
    SetTaskError(kErrOpenFailed);
    return nullptr;
}

// Drive S: stands for a directory of drive W: (the build folder): made with
// DefineDosDeviceA where this Wine lets the letter be defined, otherwise
// through the drive table's seam.
class SubstFileSystemTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetFsErrorTextBox();
        ResetFactoryHooks();
        ResetListingHooks();
        ResetContainerClasses();
        ResetDriveSeam();
        ResetDriveTable();
        InstallSubstFileSystem();
        // Has to follow ResetFactoryHooks, which would otherwise undo it.
        g_FactoryHooks.createContainer = RecordCreate;
        g_CreateCalls = 0;
        AddPresentDrive(kDriveW);
        AddPresentDrive(kDriveS);
        // Taken before W: is opened, so the check in TearDown covers both the drive and the object
        // on the letter.
        liveBefore = LiveFileSystemCount();

        // The result is ignored because the shared root may already exist. The directory below it
        // is named after the test and is cleared first, so files left by an interrupted run cannot
        // affect this one.
        CreateDirectoryA(kScratchRoot, nullptr);
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        hostDir = std::string(kScratchRoot) + "\\" + info->name();
        RemoveHostTree(hostDir);
        ASSERT_TRUE(CreateDirectoryA(hostDir.c_str(), nullptr));
        targetDir = hostDir + "\\Outer\\Target";
        ASSERT_TRUE(CreateDirectoryA((hostDir + "\\Outer").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(targetDir.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((targetDir + "\\Sub").c_str(), nullptr));
        WriteHostFile(targetDir + "\\Sub\\Old.txt", "old bytes");

        if (DefineDosDeviceA(0, "S:", targetDir.c_str())) {
            definedDevice = true;
            char answer[MAX_PATH + 16] = {};
            QueryDosDeviceA("S:", answer, sizeof(answer));
            systemAnswers = std::string(answer) == "\\??\\" + targetDir;
        }
        if (!systemAnswers) {
            g_FakeTarget = targetDir;
            g_DriveSeam.queryDosDevice = FakeQueryDosDevice;
        }
        RecordProperty("subst_made_by", systemAnswers ? "DefineDosDeviceA" : "drive seam");

        drive = Open("W:");
        ASSERT_NE(drive, nullptr);
        // Keeps failures that a test provokes from raising questions; a test that wants them turns
        // reporting on again.
        drive->SetErrorReportMode(kReportNothing);
        // The target's path inside drive W:, as the drive spells it.
        targetInner = targetDir.substr(2);
    }

    void TearDown() override {
        // A test that releases the object itself must set subst to null, or it would be released
        // twice here.
        if (subst) Drop(subst);
        if (drive) {
            drive->SetErrorReportMode(kReportAll);
            RemoveDriveFileSystem(drive);
            Drop(drive);
        }
        // Checked only after both objects have been dropped. A higher count means that a test kept
        // a reference or that a target was not released.
        EXPECT_EQ(LiveFileSystemCount(), liveBefore);
        if (definedDevice) DefineDosDeviceA(DDD_REMOVE_DEFINITION, "S:", nullptr);
        RemoveHostTree(hostDir);
        ResetDriveSeam();
        ResetDriveTable();
        ResetContainerClasses();
        ResetListingHooks();
        ResetFactoryHooks();
        TaskSystemTest::TearDown();
    }

    // Uses EXPECT and returns null on failure because the ASSERT macros need a function returning
    // void; callers therefore assert on the result. The downcast relies on the kFsKindSubst bit
    // checked just before it.
    SubstFileSystem* OpenS(const std::string& root = "S:") {
        FileSystem* opened = Open(root);
        EXPECT_NE(opened, nullptr) << "task error " << TakeTaskError(0);
        if (!opened) return nullptr;
        EXPECT_TRUE(opened->GetKind() & kFsKindSubst);
        return static_cast<SubstFileSystem*>(opened);
    }

    // The result belongs to the caller, who has to release it.
    FileNameString Path(FileSystem* fileSystem, const std::string& path) {
        return MemPath(fileSystem, path.c_str());
    }

    FileSystem* drive = nullptr;
    SubstFileSystem* subst = nullptr;
    std::string hostDir;
    std::string targetDir;
    std::string targetInner;
    bool definedDevice = false;
    bool systemAnswers = false;
    int32_t liveBefore = 0;
};

TEST_F(SubstFileSystemTest, DriveOpensAsSubstFileSystemOverItsTargetDirectory) {
    subst = OpenS();
    ASSERT_NE(subst, nullptr);
    EXPECT_EQ(subst->GetKind(), kFsKindNative | kFsKindSubst);
    EXPECT_EQ(subst->GetTargetFileSystem(), drive);
    EXPECT_EQ(Take(subst->GetRootPath()), "W:" + targetInner);
    EXPECT_STREQ(subst->RootPath().CStr(), "S:");
    EXPECT_STREQ(subst->TargetContainerPart().CStr(), "W:");
    EXPECT_EQ(std::string(subst->TargetPrefix().CStr()), targetInner);
    EXPECT_EQ(subst->GetCaseMode(), drive->GetCaseMode());
    EXPECT_EQ(subst->GetListingPolicy(), drive->GetListingPolicy());
    // The alias packs the letter into the low byte and the length of the full target path, drive
    // included, above it. For a 40-character target, S (83) gives 83 + 256 * 40 = 10323.
    EXPECT_EQ(subst->PathAlias(), 'S' + 256 * static_cast<int32_t>(targetDir.size()));
    EXPECT_EQ(Open("S:"), subst) << "the registered object is shared";
    // Gives back the reference added by the second Open, so the count returns to the one that
    // TearDown drops.
    subst->Release(0);
    EXPECT_EQ(subst->GetReferenceCount(), 1);

    FileNameString sub = Path(subst, "\\Sub");
    EXPECT_EQ(Take(subst->MapToStoragePath(sub)), targetInner + "\\Sub");
    sub.Release();
    EXPECT_EQ(GetPathKind(Text("S:\\Sub\\Old.txt")), kPathFile);
    TakeTaskError(1);
}

TEST_F(SubstFileSystemTest, DisplayNameAndDescriptionNameTheLetterAndTheTarget) {
    subst = OpenS();
    ASSERT_NE(subst, nullptr);
    const std::string arrowed = "S:" + std::string(GetText(772).CStr()) + "W:" + targetInner;
    // No listing is open, so the target knows no free space.
    EXPECT_EQ(Take(subst->GetDisplayName()), std::string(GetText(830).CStr()) + arrowed);
    // Changing the policy swaps only the leading text, 830 for 828; the letter, the arrow and the
    // target stay the same.
    subst->SetListingPolicy(3);
    EXPECT_EQ(Take(subst->GetDisplayName()), std::string(GetText(828).CStr()) + arrowed);

    std::string description = Take(subst->GetDescription());
    std::string head = std::string(GetText(831).CStr()) + "S:" + GetText(832).CStr();
    EXPECT_EQ(description.substr(0, head.size()), head);
    EXPECT_NE(description.find(GetText(833).CStr()), std::string::npos);
    TakeTaskError(1);
}

TEST_F(SubstFileSystemTest, OperationsReachTheTargetDirectory) {
    subst = OpenS();
    ASSERT_NE(subst, nullptr);
    subst->Lock();

    FileNameString made = Path(subst, "\\Made");
    // The plain call returns 0 and leaves the disk untouched. CreateDirectoryAndNotify below is
    // the one that makes the directory.
    EXPECT_EQ(subst->CreateDirectory(made), 0) << "the primitive creates nothing";
    TakeTaskError(1);
    EXPECT_FALSE(HostFileExists(targetDir + "\\Made"));
    EXPECT_EQ(subst->CreateDirectoryAndNotify(made, 0), 1);
    EXPECT_TRUE(HostFileExists(targetDir + "\\Made"));

    FileNameString root = Path(subst, "");
    DirListingCache* listing = subst->GetListing(root, 0);
    ASSERT_NE(listing, nullptr);
    std::vector<std::string> names;
    SortedVector* entries = listing->GetEntries();
    for (int32_t i = 0; i < entries->Count(); ++i) {
        names.push_back(static_cast<DirEntry*>(entries->GetAt(i))->name.CStr());
    }
    // Only the vector is the caller's to free. The entries in it are not deleted here, unlike the
    // single entry that GetEntry returns further down.
    entries->FreeArray();
    delete entries;
    EXPECT_EQ(names, (std::vector<std::string>{"Made", "Sub"}));
    subst->ReleaseListing(listing);
    subst->Unlock();

    // Writing and reading through a stream on the letter.
    FileStream stream;
    ASSERT_EQ(stream.OpenPath(Text("S:\\Made\\New.txt"), 1), 1);
    ASSERT_EQ(stream.Write("through S", 9), 9);
    // The stream is closed before the host file is read, so that the written bytes are compared
    // from a finished file.
    ASSERT_EQ(stream.Close(), 1);
    EXPECT_EQ(ReadHostFile(targetDir + "\\Made\\New.txt"), "through S");
    ASSERT_EQ(stream.OpenPath(Text("S:\\Sub\\Old.txt"), 0), 1);
    char buffer[16] = {};
    // Asks for 16 bytes and gets 9, the length of "old bytes": a read at the end of the file
    // returns what is there.
    EXPECT_EQ(stream.Read(buffer, 16), 9);
    EXPECT_EQ(std::string(buffer, 9), "old bytes");
    stream.Close();
    TakeTaskError(1);

    subst->Lock();
    FileNameString sub = Path(subst, "\\Sub");
    FileNameString oldName = Path(subst, "Old.txt");
    FileNameString newName = Path(subst, "Renamed.txt");
    // RenameFile takes the directory and two bare names, whereas MoveEntry below takes two full
    // paths inside the drive.
    EXPECT_EQ(subst->RenameFile(sub, oldName, newName), 1);
    EXPECT_EQ(ReadHostFile(targetDir + "\\Sub\\Renamed.txt"), "old bytes");
    FileNameString renamed = Path(subst, "\\Sub\\Renamed.txt");
    DirEntry* entry = subst->GetEntry(renamed);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->size, 9);
    delete entry;
    FileNameString moved = Path(subst, "\\Made\\Moved.txt");
    EXPECT_EQ(subst->MoveEntry(renamed, moved), 1);
    EXPECT_TRUE(HostFileExists(targetDir + "\\Made\\Moved.txt"));
    EXPECT_EQ(subst->DeleteFile(moved, 0), 1);
    EXPECT_FALSE(HostFileExists(targetDir + "\\Made\\Moved.txt"));
    EXPECT_EQ(subst->GetAttributes(sub) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    subst->Unlock();
    for (FileNameString* s : {&made, &root, &sub, &oldName, &newName, &renamed, &moved}) s->Release();
    EXPECT_EQ(TakeTaskError(1), kErrNone);
}

TEST_F(SubstFileSystemTest, ListingIsSharedWithTheTargetDrive) {
    subst = OpenS();
    ASSERT_NE(subst, nullptr);
    subst->Lock();
    EXPECT_TRUE(drive->IsLocked()) << "locking the letter locks its target";
    FileNameString throughLetter = Path(subst, "\\Sub");
    FileNameString throughDrive = Path(drive, targetInner + "\\Sub");
    DirListingCache* seen = subst->GetListing(throughLetter, 0);
    DirListingCache* real = drive->GetListing(throughDrive, 0);
    ASSERT_NE(seen, nullptr);
    // Both file systems must return the same object, not equal copies. GetPathFor then spells its
    // path for whichever one asks: \Sub for the letter, the whole inner path for the drive.
    EXPECT_EQ(seen, real);
    EXPECT_EQ(subst->IsListingCached(throughLetter), 1);
    EXPECT_EQ(Take(seen->GetPathFor(subst)), "\\Sub");
    EXPECT_EQ(Take(seen->GetPathFor(drive)), targetInner + "\\Sub");

    // An entry made through the letter reaches a window on the real path.
    ListingWatcher window(1);
    window.Watch(real);
    FileNameString made = Path(subst, "\\Sub\\Fresh");
    EXPECT_EQ(subst->CreateDirectoryAndNotify(made, 0), 1);
    // Exactly one event is expected: a second would mean that the letter and the drive had both
    // reported the same new directory.
    EXPECT_EQ(window.Count(kEventAdded), 1);
    EXPECT_EQ(window.NewNameOf(kEventAdded), "Fresh");
    FileNameString fresh = Path(drive, "Fresh");
    EXPECT_NE(real->FindEntry(fresh), nullptr);
    window.Leave();

    subst->ReleaseListing(seen);
    drive->ReleaseListing(real);
    subst->Unlock();
    EXPECT_FALSE(drive->IsLocked());
    for (FileNameString* s : {&throughLetter, &throughDrive, &made, &fresh}) s->Release();
}

TEST_F(SubstFileSystemTest, ErrorMessagesNameTheSubstLetterWhileLocked) {
    subst = OpenS();
    ASSERT_NE(subst, nullptr);
    subst->SetErrorReportMode(kReportAll);
    EXPECT_EQ(drive->GetErrorReportMode(), kReportAll) << "the mode is the target's";
    subst->Lock();
    // Locking the letter also sets the task's alias, which lets a message show S: in place of the
    // real path. Unlocking clears it to 0.
    EXPECT_EQ(GetTaskPathAlias(), subst->PathAlias());
    // The scripted answer is cancel, so the call gives up with -1 after one question instead of
    // trying again.
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    FileNameString missing = Path(subst, "\\Missing.txt");
    EXPECT_EQ(subst->GetAttributes(missing), -1);
    EXPECT_EQ(TakeTaskError(1), kErrAttributesFailed);
    ASSERT_EQ(Questions().Recorded().size(), 1u);
    const std::string& shown = Questions().Recorded()[0].text;
    EXPECT_NE(shown.find("S:"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("W:"), std::string::npos) << shown;
    subst->Unlock();
    EXPECT_EQ(GetTaskPathAlias(), 0);
    subst->SetErrorReportMode(kReportNothing);
    missing.Release();
}

TEST_F(SubstFileSystemTest, LastReleaseWhileLockedGivesTheTargetLockBack) {
    subst = OpenS();
    ASSERT_NE(subst, nullptr);
    subst->Lock();
    // This is the last reference and the lock is still held, so the release has to hand back the
    // target's lock, clear the task's alias and take S: out of the registry.
    subst->Release(1);
    subst = nullptr;
    EXPECT_FALSE(drive->IsLocked());
    EXPECT_EQ(GetTaskPathAlias(), 0);
    EXPECT_EQ(FindFileSystemByRoot(Text("S:")), nullptr);
}

TEST_F(SubstFileSystemTest, RenamingTheDirectoryAboveTheTargetRebasesIt) {
    subst = OpenS();
    ASSERT_NE(subst, nullptr);
    const int32_t aliasBefore = subst->PathAlias();
    const std::string parent = hostDir.substr(2);
    FileNameString directory = Path(drive, parent);
    FileNameString oldName = Path(drive, "Outer");
    FileNameString newName = Path(drive, "Outer.Renamed");
    // The rename is made through the drive, not the letter, so the object on S: has to learn of it
    // from the target's side.
    EXPECT_EQ(drive->RenameEntryAndNotify(directory, oldName, newName, 0, nullptr), 1);
    EXPECT_EQ(std::string(subst->TargetPrefix().CStr()), parent + "\\Outer.Renamed\\Target");
    // "Outer.Renamed" is 8 characters longer than "Outer", so the alias grows by 8 * 256 = 2048
    // and its low byte, the letter, is unchanged.
    EXPECT_EQ(subst->PathAlias(), aliasBefore + 8 * 256);

    subst->Lock();
    FileNameString file = Path(subst, "\\Sub\\Old.txt");
    DirEntry* entry = subst->GetEntry(file);
    EXPECT_NE(entry, nullptr) << "the letter follows the renamed directory";
    delete entry;
    subst->Unlock();
    for (FileNameString* s : {&directory, &oldName, &newName, &file}) s->Release();
    TakeTaskError(1);
}

TEST_F(SubstFileSystemTest, NormalizedPathLosesThePrefixAsTheTargetSpellsIt) {
    const std::string longDir = hostDir + "\\A Directory With A Long Name";
    ASSERT_TRUE(CreateDirectoryA(longDir.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((longDir + "\\Inner Folder").c_str(), nullptr));
    char shortDir[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA(longDir.c_str(), shortDir, MAX_PATH), 0u);
    // The test proves something only if the lengths differ. The long directory name has 28
    // characters and a short name at most 12, so cutting the typed prefix's length from the stored
    // path would cut in the wrong place.
    ASSERT_NE(std::string(shortDir).size(), longDir.size()) << "the short form must differ in length";
    SubstFileSystem* typedShort = SubstFileSystem::Create(Text("Y:"), Text(shortDir));
    ASSERT_NE(typedShort, nullptr);
    typedShort->Lock();
    // Existing parts take their stored case, a missing last part keeps the case it was typed in,
    // and an empty path stays empty.
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"\\inner folder", "\\Inner Folder"},
        {"\\INNER FOLDER\\missing.txt", "\\Inner Folder\\missing.txt"},
        {"", ""},
    };
    for (const Case& c : cases) {
        FileNameString typed = Path(typedShort, c.typed);
        EXPECT_EQ(Take(typedShort->NormalizePath(typed, 0, 0)), c.stored) << c.typed;
        typed.Release();
    }
    typedShort->Unlock();
    typedShort->Release(0);
    TakeTaskError(1);
}

struct RebaseCase {
    const char* name;
    const char* target;
    const char* root;
    const char* oldPath;
    const char* newPath;
    // The expected prefix has no drive root and is in upper case, because Q: folds names: a rename
    // to Q:\Dir2 gives \DIR2.
    const char* prefixAfter;
};

// An in-memory drive whose display name the test sets.
class NamedDrive : public MemoryFileSystem {
public:
    NamedDrive() : MemoryFileSystem("Q:", 0) {}
    RcString GetDisplayName() override { return Str(displayName.c_str()); }
    std::string displayName = "\x15Q:";
};

// Drive Q: is an in-memory drive with upper-cased names (case mode 0).
class SubstOnMemoryDriveTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetFactoryHooks();
        memory = new NamedDrive();
        // Makes Q: known by its root, so that Create can resolve targets on it.
        RegisterFileSystem(memory);
        memory->AddDirectory("\\DIR\\SUB");
    }
    void TearDown() override {
        Drop(memory);
        TaskSystemTest::TearDown();
    }
    // The test owns the returned reference and must release it before TearDown drops Q:.
    SubstFileSystem* Subst(const char* target) { return SubstFileSystem::Create(Text("Y:"), Text(target)); }
    NamedDrive* memory = nullptr;
};

TEST_F(SubstOnMemoryDriveTest, TargetOnADriveRootPassesPathsUnchanged) {
    SubstFileSystem* subst = Subst("Q:");
    ASSERT_NE(subst, nullptr);
    EXPECT_EQ(subst->TargetPrefix().GetLength(), 0);
    EXPECT_EQ(Take(subst->GetRootPath()), "Q:");
    FileNameString path = MemPath(subst, "\\DIR\\SUB");
    EXPECT_EQ(Take(subst->MapToStoragePath(path)), "\\DIR\\SUB");
    subst->Lock();
    DirEntry* entry = subst->GetEntry(path);
    EXPECT_NE(entry, nullptr);
    delete entry;
    subst->Unlock();
    path.Release();
    // The prefix is empty, yet the alias counts the two characters of "Q:": 89 + 2 * 256 = 601.
    EXPECT_EQ(subst->PathAlias(), 'Y' + 2 * 256);
    subst->Release(0);
}

TEST_F(SubstOnMemoryDriveTest, TargetThatCannotBeOpenedLeavesNoObjectAndItsError) {
    const int32_t live = LiveFileSystemCount();
    // The container file the target lies in does not exist.
    EXPECT_EQ(Subst("Q:\\DIR.ZIP:\\IN"), nullptr);
    EXPECT_NE(TakeTaskError(1), kErrNone);
    // The failed Create must also give back whatever it opened on the way to the missing
    // container.
    EXPECT_EQ(LiveFileSystemCount(), live);
}

TEST_F(SubstOnMemoryDriveTest, DisplayNameTakesTheTargetsFreeSpaceFigure) {
    // The figure is the part of the target's name after its root, with its leading spaces, up to a
    // bracketed label or an arrow: "Q:  12.3 MB [DATA]" yields "  12.3 MB". Digits directly after
    // the colon count too. The mark varies with the first character of the target's name.
    struct Case {
        const char* targetName;
        int mark;
        const char* figure;
    } cases[] = {
        {"\x15Q:", 830, ""},
        {"\x15Q:  12.3 MB [DATA]", 830, "  12.3 MB"},
        {"\x15Q:  1234 bytes [DATA]", 830, "  1234 bytes"},
        {"\"Q:  12.3 MB -> share", 829, "  12.3 MB"},
        {"\x15Q:12345678", 830, "12345678"},
    };
    SubstFileSystem* subst = Subst("Q:\\DIR");
    ASSERT_NE(subst, nullptr);
    for (const Case& c : cases) {
        memory->displayName = c.targetName;
        EXPECT_EQ(Take(subst->GetDisplayName()),
                  std::string(GetText(c.mark).CStr()) + "Y:" + c.figure + GetText(772).CStr() + "Q:\\DIR")
            << c.targetName;
    }
    // A target that is an archive has no figure of its own.
    memory->SetKindForTest(kFsKindZip);
    memory->displayName = "\x15Q:  12.3 MB [DATA]";
    EXPECT_EQ(Take(subst->GetDisplayName()),
              std::string(GetText(830).CStr()) + "Y:" + GetText(772).CStr() + "Q:\\DIR");
    memory->SetKindForTest(kFsKindNative);
    subst->Release(0);
}

class SubstRebaseTest : public SubstOnMemoryDriveTest, public testing::WithParamInterface<RebaseCase> {};

TEST_P(SubstRebaseTest, PrefixFollowsRenameAtOrAboveIt) {
    const RebaseCase& c = GetParam();
    SubstFileSystem* subst = Subst(c.target);
    ASSERT_NE(subst, nullptr);
    const int32_t aliasBefore = subst->PathAlias();
    const int32_t lengthBefore = subst->TargetPrefix().GetLength();
    RcString renamedRoot = Str(c.root);
    RcString oldPath = Str(c.oldPath);
    RcString newPath = Str(c.newPath);
    // Called directly, without renaming anything on Q:, so only the path arithmetic is tested.
    subst->RebaseAfterRename(renamedRoot, oldPath, newPath);
    EXPECT_STREQ(subst->TargetPrefix().CStr(), c.prefixAfter);
    EXPECT_EQ(subst->TargetPrefix().caseMode, 0);
    // The alias moves by 256 for each character the prefix gains or loses. \DIR to \DIR2 adds one
    // character and so 256; an unaffected prefix leaves it as it was.
    EXPECT_EQ(subst->PathAlias(), aliasBefore + 256 * (subst->TargetPrefix().GetLength() - lengthBefore));
    for (RcString* s : {&renamedRoot, &oldPath, &newPath}) s->Release();
    subst->Release(0);
}

// The match ignores case but must end at a whole path component: renaming Q:\DIR leaves \DIRX\SUB
// alone. A rename below the target, on another root or under a target that is the drive root
// changes nothing either.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubstRebaseTest,
    testing::Values(RebaseCase{"TargetItself", "Q:\\DIR", "Q:", "Q:\\DIR", "Q:\\Dir2", "\\DIR2"},
                    RebaseCase{"AboveTarget", "Q:\\DIR\\SUB", "Q:", "Q:\\dir", "Q:\\Dir2", "\\DIR2\\SUB"},
                    RebaseCase{"SiblingWithLongerName", "Q:\\DIRX\\SUB", "Q:", "Q:\\DIR", "Q:\\D", "\\DIRX\\SUB"},
                    RebaseCase{"BelowTarget", "Q:\\DIR", "Q:", "Q:\\DIR\\SUB", "Q:\\DIR\\S", "\\DIR"},
                    RebaseCase{"OtherRoot", "Q:\\DIR", "R:", "R:\\DIR", "R:\\DIR2", "\\DIR"},
                    RebaseCase{"DriveRootTarget", "Q:", "Q:", "Q:\\DIR", "Q:\\DIR2", ""}),
    [](const testing::TestParamInfo<RebaseCase>& info) { return std::string(info.param.name); });

TEST_F(SubstFileSystemTest, ContainerOnTheLetterOpensThroughItsRealPath) {
    RegisterContainerClass(kContainerZip, BuildFakeZip);
    WriteHostFile(targetDir + "\\Pack.zip", "PK\x03\x04");
    subst = OpenS("S:\\Pack.zip:");
    ASSERT_NE(subst, nullptr);
    // The target is the archive itself, not W:, so the prefix is empty. The alias still uses the
    // length of the directory behind S:, because that is the part of the real path the letter
    // replaces.
    FileSystem* archive = subst->GetTargetFileSystem();
    EXPECT_EQ(Upper(archive->RootPath().CStr()), Upper("W:" + targetInner + "\\Pack.zip:"));
    EXPECT_EQ(FindFileSystemByRoot(archive->RootPath()), archive) << "registered under its real path";
    EXPECT_EQ(subst->GetKind(), kFsKindZip | kFsKindSubst);
    EXPECT_EQ(subst->TargetPrefix().GetLength(), 0);
    EXPECT_EQ(subst->PathAlias(), 'S' + 256 * static_cast<int32_t>(targetDir.size()));
    // An archive shows no free space.
    EXPECT_EQ(Take(subst->GetDisplayName()),
              std::string(GetText(830).CStr()) + "S:\\Pack.zip:" + GetText(772).CStr() + "W:" + targetInner +
                  "\\Pack.zip:");

    FileStream stream;
    ASSERT_EQ(stream.OpenPath(Text("S:\\Pack.zip:\\INSIDE.TXT"), 0), 1);
    char buffer[8] = {};
    // "zipped" has 6 bytes, which shows that the read came from the archive's own file and not
    // from the container's bytes on disk.
    EXPECT_EQ(stream.Read(buffer, 8), 6);
    EXPECT_EQ(std::string(buffer, 6), "zipped");
    stream.Close();
    TakeTaskError(1);
}

TEST_F(SubstFileSystemTest, MissingContainerOnTheLetterLeavesNothingAndCreatesNothing) {
    const int32_t live = LiveFileSystemCount();
    EXPECT_EQ(Open("S:\\Nope.zip:", 0), nullptr);
    EXPECT_NE(TakeTaskError(1), kErrNone);
    EXPECT_EQ(g_CreateCalls, 0) << "opening through the letter makes no container file";
    EXPECT_FALSE(HostFileExists(targetDir + "\\Nope.zip"));
    // The count is back where it was, so no object made while trying to open the container stays
    // alive, and the check below confirms that none stays registered under that root.
    EXPECT_EQ(LiveFileSystemCount(), live);
    EXPECT_EQ(FindFileSystemByRoot(Text("S:\\Nope.zip:")), nullptr);
}

}  // namespace
