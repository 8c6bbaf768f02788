/*
 * Tests how file systems are opened from root texts, shared, released and used to normalise paths,
 * without real archives. The fixture puts an in-memory drive Q: in place and registers seven fake
 * container classes that recognise a file by its first bytes. Tests open roots through small
 * helpers, then look at the returned object, the task error, the recorded questions and the
 * globals filled by the fakes. A reference got from a successful open has to be dropped before the
 * test ends, because TearDown compares the number of live file systems with the one noted in
 * SetUp.
 */
#include "fs/file_system_factory.h"

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/containers/comparators.h"
#include "foundation/text/text_table.h"
#include "fs/native/file_stream.h"
#include "fs/path_normalizer.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/fake_container.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"

namespace {

// The fake container classes: class n accepts a file that begins with
// g_Magic[n] (never when empty) and records every trial.
std::string g_Magic[kContainerClassCount];
// Class numbers in the order they were asked, whether they accepted the file or not.
std::vector<int> g_Tried;
// Counts only accepted files, so 1 after two opens means that the second open shared the first
// object.
int g_Built = 0;
// Number of times a class gives up its turn before reading, which lets a second task run in the
// middle of an open.
int g_YieldsWhileBuilding = 0;

// Indexed by class number, so the order has to match the kContainer constants: entry 5 is tar and
// entry 6 is gzip.
const int32_t kClassKinds[kContainerClassCount] = {kFsKindZip, kFsKindRar, kFsKindArj, kFsKindDiskImage,
                                                   kFsKindLha, kFsKindTar, kFsKindGzip};

// The class number is a template argument, so each class gets a plain function of its own that
// still knows which magic and kind to use.
template <int N>
FileSystem* BuildFake(const RcString& root, FileStream* stream) {
    // Recorded before the yields, so a test can see that a build has begun while it is still going
    // on.
    g_Tried.push_back(N);
    for (int i = 0; i < g_YieldsWhileBuilding; ++i) YieldTask();
    // Reads from where the stream stands, so a match needs the stream at the start of the file for
    // each class asked. A magic longer than 16 bytes could not match.
    char head[16] = {};
    int32_t got = stream->Read(head, int32_t(sizeof head));
    const std::string& magic = g_Magic[N];
    // The length test comes first, so a short or failed read is refused before any bytes are
    // compared.
    if (magic.empty() || got < int32_t(magic.size()) || magic.compare(0, magic.size(), head, magic.size()) != 0) {
        // This code stands for "not my format": the factory goes on to the next class after it.
        SetTaskError(kErrOpenFailed);
        return nullptr;
    }
    ++g_Built;
    return new FakeContainer(root, stream, kClassKinds[N]);
}

// Has to run after ResetContainerClasses, and again for each test, since a test may replace one of
// the classes.
void RegisterFakes() {
    RegisterContainerClass(0, BuildFake<0>);
    RegisterContainerClass(1, BuildFake<1>);
    RegisterContainerClass(2, BuildFake<2>);
    RegisterContainerClass(3, BuildFake<3>);
    RegisterContainerClass(4, BuildFake<4>);
    RegisterContainerClass(5, BuildFake<5>);
    RegisterContainerClass(6, BuildFake<6>);
}

struct CreateCall {
    std::string root;
    int32_t value;
};
std::vector<CreateCall> g_CreateCalls;
std::vector<std::string> g_Reloaded;

// Stands in for the hook that makes a missing container. It notes the call and then fails as a
// class would that does not know the file, so no container is made.
FileSystem* RecordCreate(const RcString& root, int32_t value) {
    g_CreateCalls.push_back({root.CStr(), value});
    SetTaskError(kErrOpenFailed);
    return nullptr;
}

void RecordReload(const RcString& path) { g_Reloaded.push_back(path.CStr()); }

// With the default createValue the open is a probe: a file that no class recognises gives null and
// an error code but no message. Passing 0 or more makes it an open for use, which reports the
// failure.
FileSystem* Open(const char* root, int32_t createValue = kCreateNever) {
    RcString text;
    text.InitCStr(root);
    FileSystem* fileSystem = OpenFileSystem(text, createValue);
    text.Release();
    return fileSystem;
}

// Gives back one reference; the file system is locked first for Release(1). Each successful Open
// needs one Drop.
void Drop(FileSystem* fileSystem) {
    fileSystem->Lock();
    fileSystem->Release(1);
}

// Takes over the string passed in and releases it, so a function result can be handed over
// directly. The text is copied out first, as it may not outlive the release.
std::string Text(RcString text) {
    std::string copy = text.CStr();
    text.Release();
    return copy;
}

// The caller has to release the returned string.
RcString Str(const char* text) {
    RcString s;
    s.InitCStr(text);
    return s;
}

// Drive Q: is a registered in-memory file system (no such drive exists).
class FactoryTest : public TaskSystemTest {
protected:
    // The fakes and their records are globals that outlast a test, so they are put back here.
    // Classes are reset before the fakes are registered, or the reset would remove them again.
    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetFsErrorTextBox();
        ResetFactoryHooks();
        ResetPathNormalizerHooks();
        ResetContainerClasses();
        RegisterFakes();
        for (std::string& magic : g_Magic) magic.clear();
        g_Tried.clear();
        g_Built = 0;
        g_YieldsWhileBuilding = 0;
        g_CreateCalls.clear();
        g_Reloaded.clear();
        // The classes not named here keep an empty magic and so refuse every file.
        g_Magic[kContainerZip] = "PK";
        g_Magic[kContainerDiskImage] = "IMG!";
        g_Magic[kContainerTar] = "TAR!";
        g_Magic[kContainerGzip] = "\x1F\x8B";
        drive = MemoryFileSystem::Create("Q:", 1, true);
        drive->AddFile("\\A.ZIP", "PK\x03\x04 zip");
        drive->AddFile("\\BAD.ZIP", "nothing known");
        drive->AddFile("\\DISK1.VEL", "IMG! image");
        drive->AddFile("\\DIR\\B.ZIP", "PK\x03\x04 zip");
        drive->AddFile("\\DIR\\F.TXT", "text");
        // Taken after Q: is made, so the count includes the drive; TearDown compares it before
        // letting the drive go.
        liveBefore = LiveFileSystemCount();
    }
    void TearDown() override {
        EXPECT_EQ(liveBefore, LiveFileSystemCount()) << "a file system was not released";
        // Only the fixture's own reference may be left. A higher count means that a container or a
        // path vector still holds the drive.
        EXPECT_EQ(1, drive->GetReferenceCount());
        drive->Release(0);
        ResetContainerClasses();
        ResetFactoryHooks();
        TaskSystemTest::TearDown();
    }

    MemoryFileSystem* drive = nullptr;
    int32_t liveBefore = 0;
};

// Tar (5) is asked first in every row. The class hinted at by the head comes next, and the rest
// follow as 3, 0, 1, 2, 4, 6 without the one already placed; only the 0x1F row has 0 before 3. The
// "-lh5-" pattern starts at offset 2 and needs 7 bytes, so "xx-lh5" with 6 falls back to the plain
// order, as does "xx-lh5x" with a wrong last byte.
TEST_F(FactoryTest, TrialOrderFollowsTheFirstByte) {
    struct Case {
        std::string head;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"\x1F", {5, 6, 0, 3, 1, 2, 4}},
        {"PK", {5, 0, 3, 1, 2, 4, 6}},
        {"Rar!", {5, 1, 3, 0, 2, 4, 6}},
        {"\x60\xEA", {5, 2, 3, 0, 1, 4, 6}},
        {std::string(1, '\0'), {5, 4, 3, 0, 1, 2, 6}},
        {"xx-lh5-", {5, 4, 3, 0, 1, 2, 6}},
        {"xx-lh5", {5, 3, 0, 1, 2, 4, 6}},  // too short for the pattern
        {"xx-lh5x", {5, 3, 0, 1, 2, 4, 6}},
        {"", {5, 3, 0, 1, 2, 4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        int32_t order[kContainerClassCount];
        GetContainerTrialOrder(reinterpret_cast<const uint8_t*>(c.head.data()), int32_t(c.head.size()), order);
        EXPECT_EQ(c.order, std::vector<int>(order, order + kContainerClassCount));
    }
}

TEST_F(FactoryTest, GzipHeaderAsksTarBeforeGzip) {
    drive->AddFile("\\X.GZ", "\x1F\x8B\x08 gzip");
    FileSystem* gz = Open("Q:\\X.GZ:");
    ASSERT_NE(nullptr, gz);
    // The list ends at gzip because the first class to accept the file stops the trials.
    EXPECT_EQ((std::vector<int>{kContainerTar, kContainerGzip}), g_Tried);
    EXPECT_EQ(kFsKindGzip, gz->GetKind());
    Drop(gz);
}

TEST_F(FactoryTest, SameContainerRootTwiceIsOneObjectWithTwoReferences) {
    FileSystem* first = Open("Q:\\A.ZIP:");
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("Q:\\A.ZIP:", first->RootPath().CStr());
    // The other spelling finds the same root, so the open adds a reference instead of building
    // again.
    FileSystem* second = Open("q:\\a.zip:");
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, first->GetReferenceCount());
    EXPECT_EQ(1, g_Built);
    Drop(second);
    Drop(first);
}

TEST_F(FactoryTest, ContainerRootIsNormalisedByItsParent) {
    FileSystem* zip = Open("Q:\\dir\\b.zip:");
    ASSERT_NE(nullptr, zip);
    // The root takes the case stored on Q:, not the typed one, which is why the second open below
    // finds the same object.
    EXPECT_STREQ("Q:\\DIR\\B.ZIP:", zip->RootPath().CStr());
    FileSystem* again = Open("Q:\\DIR\\B.ZIP:");
    EXPECT_EQ(zip, again);
    Drop(again);
    Drop(zip);
}

TEST_F(FactoryTest, UnrecognisedFileProbedGivesNullWithoutAMessage) {
    EXPECT_EQ(nullptr, Open("Q:\\BAD.ZIP:"));
    EXPECT_EQ(kErrOpenFailed, TakeTaskError(1));
    // All seven classes were asked before the probe gave up.
    EXPECT_EQ(7u, g_Tried.size());
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(FactoryTest, UnrecognisedFileOpenedForUseIsReported) {
    Questions().ExpectText(QuestionKind::Message, "Q:\\BAD.ZIP\nas an archive or disk image.", IDOK);
    EXPECT_EQ(nullptr, Open("Q:\\BAD.ZIP:", 0));
    // An open for use turns the classes' kErrOpenFailed into kErrWrongFormat, whereas the probe in
    // the test above keeps it.
    EXPECT_EQ(kErrWrongFormat, TakeTaskError(1));
}

TEST_F(FactoryTest, ClassWithOtherErrorIsReportedWithItsCode) {
    // A first byte 0x1F tries LHA last; here it fails with a code of its own.
    RegisterContainerClass(kContainerLha, [](const RcString&, FileStream*) -> FileSystem* {
        SetTaskError(kErrReadFailed);
        return nullptr;
    });
    // The second byte differs from the gzip magic, so no class accepts the file and the trials
    // reach LHA. Its kErrReadFailed is then the last code set, and it has to survive instead of
    // becoming kErrWrongFormat.
    drive->AddFile("\\ODD.GZ", "\x1F\x01 odd");
    Questions().ExpectText(QuestionKind::Message, "It cannot be opened as an archive or disk image.", IDOK);
    EXPECT_EQ(nullptr, Open("Q:\\ODD.GZ:", 0));
    EXPECT_EQ(kErrReadFailed, TakeTaskError(1));
}

TEST_F(FactoryTest, EightColonsAreRefusedBeforeAnythingOpens) {
    drive->ResetCounters();
    Questions().ExpectText(QuestionKind::Message, "leads through too many archives inside archives", IDOK);
    // The drive's colon counts too: Q plus a to g makes eight.
    EXPECT_EQ(nullptr, Open("Q:\\a:\\b:\\c:\\d:\\e:\\f:\\g:"));
    EXPECT_EQ(kErrAlreadyReported, TakeTaskError(1));
    EXPECT_EQ(0, drive->CallCount(MemOp::GetEntry));
    EXPECT_EQ(0, drive->CallCount(MemOp::OpenFile));
    // The refusal must not leave a reference on the drive behind.
    EXPECT_EQ(1, drive->GetReferenceCount());

    // Seven colons are allowed: the open goes on and fails on the missing file.
    EXPECT_EQ(nullptr, Open("Q:\\a:\\b:\\c:\\d:\\e:\\f:"));
    EXPECT_EQ(kErrFileOpenFailed, TakeTaskError(1));
}

TEST_F(FactoryTest, MissingDriveIsRefusedWithAMessage) {
    Questions().ExpectText(QuestionKind::Message, "Drive J: does not exist.", IDOK);
    // Unlike an unrecognised file, a missing drive brings a message even for a probe.
    EXPECT_EQ(nullptr, Open("j:"));
    EXPECT_EQ(kErrAlreadyReported, TakeTaskError(1));
}

TEST_F(FactoryTest, NotARootIsRefused) {
    // A root ends in a colon; this text names the file A.ZIP itself, not the container in it.
    EXPECT_EQ(nullptr, Open("Q:\\A.ZIP"));
    EXPECT_NE(0, TakeTaskError(1));
    EXPECT_EQ(nullptr, Open(""));
    EXPECT_NE(0, TakeTaskError(1));
}

TEST_F(FactoryTest, ContainerInsideContainerKeepsItsParentAlive) {
    FileSystem* zip = Open("Q:\\A.ZIP:");
    ASSERT_NE(nullptr, zip);
    // A fake container does not parse its file and starts without members, so the test adds them.
    // The cast holds because BuildFake makes a FakeContainer, which is used here as a memory file
    // system.
    static_cast<MemoryFileSystem*>(zip)->AddFile("\\IN\\B.TAR", "TAR! inner");
    FileSystem* tar = Open("Q:\\A.ZIP:\\in\\b.tar:");
    ASSERT_NE(nullptr, tar);
    EXPECT_STREQ("Q:\\A.ZIP:\\IN\\B.TAR:", tar->RootPath().CStr());
    EXPECT_EQ(kFsKindTar, tar->GetKind());
    Drop(zip);  // the inner container still holds the outer one
    RcString zipRoot = Str("Q:\\A.ZIP:");
    EXPECT_EQ(zip, FindFileSystemByRoot(zipRoot));
    Drop(tar);
    // Dropping the inner container also lets go of the outer one. The lookup above took no
    // reference of its own, or the zip would still be found here.
    EXPECT_EQ(nullptr, FindFileSystemByRoot(zipRoot));
    zipRoot.Release();
}

TEST_F(FactoryTest, MissingContainerIsCreatedOnlyWhenAsked) {
    g_FactoryHooks.createContainer = RecordCreate;
    EXPECT_EQ(nullptr, Open("Q:\\NEW.ZIP:"));
    EXPECT_EQ(kErrFileOpenFailed, TakeTaskError(1));
    EXPECT_TRUE(g_CreateCalls.empty());

    // Any value other than kCreateNever permits creation, and it reaches the hook unchanged, here
    // as 5.
    EXPECT_EQ(nullptr, Open("Q:\\NEW.ZIP:", 5));
    ASSERT_EQ(1u, g_CreateCalls.size());
    EXPECT_EQ("Q:\\NEW.ZIP:", g_CreateCalls[0].root);
    EXPECT_EQ(5, g_CreateCalls[0].value);
    EXPECT_EQ(kErrWrongFormat, TakeTaskError(1));  // not recognised becomes 5001

    // A probe creates no outer container either.
    g_CreateCalls.clear();
    EXPECT_EQ(nullptr, Open("Q:\\NEW.ZIP:\\IN.TAR:"));
    EXPECT_TRUE(g_CreateCalls.empty());
    // The code left by this probe is not checked, so it is cleared.
    SetTaskError(0);
}

// No hook is installed here, so the default one runs. It must end in the same code as the
// recording hook that fails.
TEST_F(FactoryTest, DefaultCreateContainerFailsAsNotRecognised) {
    EXPECT_EQ(nullptr, Open("Q:\\NEW.ZIP:", 0));
    EXPECT_EQ(kErrWrongFormat, TakeTaskError(1));
}

// Lives on the stack of the test while a task writes to it, so the test has to wait for done
// before it returns.
struct OpenJob {
    const char* root;
    FileSystem* result;
    bool done;
};

void OpenInTask(void* argument) {
    OpenJob* job = static_cast<OpenJob*>(argument);
    job->result = Open(job->root);
    // Set last, because the test reads result as soon as it sees done.
    job->done = true;
}

TEST_F(FactoryTest, TwoTasksOpeningOneContainerBuildOneObject) {
    // Without the yields the first task could finish its build before the second one starts, and
    // the two opens would not overlap.
    g_YieldsWhileBuilding = 5;
    OpenJob first = {"Q:\\A.ZIP:", nullptr, false};
    OpenJob second = {"q:\\a.zip:", nullptr, false};
    CreateTask(OpenInTask, &first, kTaskOrdinary);
    CreateTask(OpenInTask, &second, kTaskOrdinary);
    RcString root = Str("Q:\\a.zip:");
    // Stops once the first class has been asked, which is in the middle of the first task's build.
    ASSERT_TRUE(RunUntil([&] { return !g_Tried.empty(); }));
    EXPECT_EQ(1, IsRootBeingOpened(root));  // claimed while the class builds it
    ASSERT_TRUE(RunUntil([&] { return first.done && second.done; }));
    EXPECT_EQ(0, IsRootBeingOpened(root));
    root.Release();
    ASSERT_NE(nullptr, first.result);
    EXPECT_EQ(first.result, second.result);
    EXPECT_EQ(1, g_Built);
    // One reference for each task, although only one object was built.
    EXPECT_EQ(2, first.result->GetReferenceCount());
    Drop(first.result);
    Drop(second.result);
}

TEST_F(FactoryTest, PathKinds) {
    struct Case {
        const char* path;
        int32_t kind;
    };
    // In the rows with a drive, missing means that the file system opened but does not have the
    // path, and unreachable that the file system itself could not be opened. Text without any root
    // counts as missing.
    const Case cases[] = {
        {"W:", kPathDirectory},
        {"W:\\factory_surely_missing.txt", kPathMissing},
        {"Q:\\DIR", kPathDirectory},
        {"Q:\\dir\\f.txt", kPathFile},
        {"Q:\\A.ZIP:", kPathDirectory},
        {"Q:\\A.ZIP:\\nothing", kPathMissing},
        {"Q:\\BAD.ZIP:\\x", kPathUnreachable},
        {"Q:\\MISSING.ZIP:\\x", kPathUnreachable},
        {"J:\\x", kPathUnreachable},  // no such drive, and no message about it
        {"no path", kPathMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // An old error is planted so that the check for 0 below shows that GetPathKind leaves
        // neither this code nor one of its own.
        SetTaskError(kErrReadFailed);
        RcString path = Str(c.path);
        EXPECT_EQ(c.kind, GetPathKind(path));
        path.Release();
        EXPECT_EQ(0, TakeTaskError(1));
    }
    EXPECT_TRUE(Questions().Recorded().empty());
    // W: stays in the drive list; it is alive before the next test starts.
    liveBefore = LiveFileSystemCount();
}

// Builds a vector sorted without regard to case. It holds heap strings, so it has to be given to
// FreePaths.
SortedVector* NewPathVector(std::initializer_list<const char*> texts) {
    SortedVector* paths = new SortedVector;
    paths->Init(0, CompareStrings, kStringsNoCase);
    for (const char* text : texts) {
        RcString s = Str(text);
        paths->Insert(NewStringCopy(s));
        s.Release();
    }
    return paths;
}

std::vector<std::string> PathTexts(SortedVector* paths) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < paths->Count(); ++i) out.push_back(static_cast<RcString*>(paths->GetAt(i))->CStr());
    return out;
}

void FreePaths(SortedVector* paths) {
    // The strings are deleted first, since they are reached through the array that FreeArray gives
    // up.
    for (int32_t i = 0; i < paths->Count(); ++i) DeleteString(static_cast<RcString*>(paths->GetAt(i)));
    paths->FreeArray();
    delete paths;
}

TEST_F(FactoryTest, FileSystemsOfPathsAreDistinctAndPathsRewritten) {
    SortedVector* paths = NewPathVector({"q:\\a.zip:\\x", "Q:\\A.ZIP:\\y", "q:\\dir"});
    SortedVector* fileSystems = OpenFileSystemsOfPaths(paths, nullptr);
    ASSERT_NE(nullptr, fileSystems);
    ASSERT_EQ(2, fileSystems->Count());
    FileSystem* q = static_cast<FileSystem*>(fileSystems->GetAt(0));
    FileSystem* zip = static_cast<FileSystem*>(fileSystems->GetAt(1));
    EXPECT_EQ(static_cast<FileSystem*>(drive), q);
    EXPECT_STREQ("Q:\\A.ZIP:", zip->RootPath().CStr());
    EXPECT_EQ(1, zip->GetReferenceCount());  // met twice, held once
    // Only the root part is rewritten: "q:\a.zip:" takes its stored case, while "dir" stays as
    // typed although Q: stores it as DIR.
    EXPECT_EQ((std::vector<std::string>{"Q:\\A.ZIP:\\x", "Q:\\A.ZIP:\\y", "Q:\\dir"}), PathTexts(paths));
    ReleaseFileSystemVector(fileSystems);
    FreePaths(paths);
}

TEST_F(FactoryTest, FileSystemsOfPathsReleaseEverythingWhenOneFails) {
    // The failing path sorts between two good ones, so A.ZIP is already open when BAD.ZIP fails.
    // The live count in TearDown shows whether it was released.
    SortedVector* paths = NewPathVector({"Q:\\A.ZIP:\\x", "Q:\\BAD.ZIP:\\z", "Q:\\dir"});
    Questions().ExpectText(QuestionKind::Message, GetText(162).CStr(), IDOK);
    EXPECT_EQ(nullptr, OpenFileSystemsOfPaths(paths, nullptr));
    // The failure was already shown as a message, so no code is left for the caller to report
    // again.
    EXPECT_EQ(0, TakeTaskError(1));
    FreePaths(paths);
}

TEST_F(FactoryTest, NumberedImageContinuesInTheNextImage) {
    RcString path = Str("Q:\\DISK1.VEL:\\SUB\\F");
    // DISK2.VEL is not on the drive, so the name is advanced without asking whether the next image
    // exists.
    EXPECT_EQ("Q:\\DISK2.VEL:\\SUB\\F", Text(RedirectToNumberedContainer(path)));
    path.Release();

    // The innermost image is the one that advances.
    FileSystem* zip = Open("Q:\\A.ZIP:");
    ASSERT_NE(nullptr, zip);
    // This member exists only in the open zip object, so zip must stay open until the redirect is
    // done. 9 becomes 10, so the name may grow by a character.
    static_cast<MemoryFileSystem*>(zip)->AddFile("\\D9.VEL", "IMG!");
    path = Str("Q:\\A.ZIP:\\D9.VEL:\\x");
    EXPECT_EQ("Q:\\A.ZIP:\\D10.VEL:\\x", Text(RedirectToNumberedContainer(path)));
    path.Release();
    Drop(zip);

    // A container that is not a disk image, one that cannot be opened and a plain directory all
    // give the path back as it was, with no error left.
    const char* unchanged[] = {"Q:\\A.ZIP:\\x", "Q:\\BAD.ZIP:\\x", "Q:\\dir"};
    for (const char* text : unchanged) {
        path = Str(text);
        EXPECT_EQ(text, Text(RedirectToNumberedContainer(path)));
        path.Release();
    }
    EXPECT_EQ(0, TakeTaskError(1));
}

TEST_F(FactoryTest, DriveIndexOfUnwatchedDrives) {
    RcString path = Str("Q:\\A.ZIP:\\x");
    EXPECT_EQ('Q' - 'A', DriveIndexOfPath(path));  // a container counts as its drive
    path.Release();
    path = Str("Q:\\BAD.ZIP:\\x");
    // A container that cannot be opened gives -1, and its error does not stay behind.
    EXPECT_EQ(-1, DriveIndexOfPath(path));
    path.Release();
    EXPECT_EQ(0, TakeTaskError(1));
}

TEST_F(FactoryTest, DiskChangeReloadsTheDriveWindowsFirst) {
    g_FactoryHooks.reloadWindowsOfPath = RecordReload;
    RcString path = Str("Q:\\A.ZIP:\\x");
    // The index 'Q' - 'A' is 16 and matches the drive of the path, so the windows of "Q:" are
    // reloaded, not those of the container.
    FileSystem* zip = OpenFileSystemAfterDiskChange(path, 'Q' - 'A', kCreateNever);
    ASSERT_NE(nullptr, zip);
    EXPECT_STREQ("Q:\\A.ZIP:", zip->RootPath().CStr());
    EXPECT_EQ((std::vector<std::string>{"Q:"}), g_Reloaded);
    Drop(zip);

    g_Reloaded.clear();
    // Index 0 is another drive than that of the path: nothing is reloaded, but the container is
    // still opened.
    zip = OpenFileSystemAfterDiskChange(path, 0, kCreateNever);
    ASSERT_NE(nullptr, zip);
    EXPECT_TRUE(g_Reloaded.empty());
    Drop(zip);
    path.Release();

    path = Str("Q:\\BAD.ZIP:\\x");
    // A failed open gives null here and also clears the task error, unlike Open.
    EXPECT_EQ(nullptr, OpenFileSystemAfterDiskChange(path, 'Q' - 'A', kCreateNever));
    EXPECT_EQ(0, TakeTaskError(1));
    path.Release();
}

// Releases both the input and the result, so the tests can compare plain strings.
std::string Normalize(const char* path, uint32_t flags) {
    RcString text = Str(path);
    std::string result = Text(NormalizePath(text, flags, nullptr));
    text.Release();
    return result;
}

TEST_F(FactoryTest, NormalizingThroughContainersMarksFileBoundaries) {
    struct Case {
        const char* typed;
        const char* normal;
    };
    const Case cases[] = {
        {"q:\\a.zip\\in\\f.txt", "Q:\\A.ZIP:\\in\\f.txt"},    // a file followed by more
        {"Q:\\A.ZIP:\\in", "Q:\\A.ZIP:\\in"},                 // a typed ':' is kept, not doubled
        {"Q:\\dir\\b.zip\\sub", "Q:\\DIR\\B.ZIP:\\sub"},
        {"Q:\\DIR:\\B.ZIP\\X", "Q:\\DIR:\\B.ZIP\\X"},         // a directory before ':' ends the walk
        {"Q:\\nope\\a.zip\\x", "Q:\\nope\\a.zip\\x"},         // not found: the rest as typed
        {"Q:\\bad.zip\\x\\y", "Q:\\BAD.ZIP:\\x\\y"},          // cannot be opened: the walk ends there
        {"Q:\\dir\\f.txt", "Q:\\DIR\\F.TXT"},
        {"J:\\a.zip\\x", "J:\\a.zip\\x"},  // no such drive: no walk and no message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(c.normal, Normalize(c.typed, kNormalizeThroughContainers));
    }
    // Neither the file that cannot be opened nor the missing drive may lead to a question or leave
    // an error.
    EXPECT_TRUE(Questions().Recorded().empty());
    EXPECT_EQ(0, TakeTaskError(1));
}

TEST_F(FactoryTest, NormalizingTakesTheStoredCaseInsideContainers) {
    FileSystem* zip = Open("Q:\\A.ZIP:");
    ASSERT_NE(nullptr, zip);
    MemoryFileSystem* members = static_cast<MemoryFileSystem*>(zip);
    members->AddFile("\\First.png", "png");
    members->AddFile("\\Sub\\Inner.Txt", "text");
    members->AddFile("\\Disk.vel", "IMG! image");
    // Both containers are opened beforehand and held through the loop, because the added members
    // live only in these objects. Once released, they would be built anew without them.
    FileSystem* image = Open("Q:\\A.ZIP:\\Disk.vel:");
    ASSERT_NE(nullptr, image);
    static_cast<MemoryFileSystem*>(image)->AddFile("\\read me.TXT", "inside");
    struct Case {
        const char* typed;
        uint32_t flags;
        const char* normal;
    };
    // Names inside a container take their stored case up to the first one not found.
    // kNormalizeKeepLastCase exempts only the last name, so "SUB\INNER.TXT" becomes
    // "Sub\INNER.TXT".
    const Case cases[] = {
        {"Q:\\A.ZIP:\\FIRST.PNG", 0, "Q:\\A.ZIP:\\First.png"},
        {"q:\\a.zip\\SUB\\INNER.TXT", 0, "Q:\\A.ZIP:\\Sub\\Inner.Txt"},
        {"Q:\\a.zip:\\sub", 0, "Q:\\A.ZIP:\\Sub"},
        {"Q:\\A.ZIP:\\sub\\MISSING\\x.TXT", 0, "Q:\\A.ZIP:\\Sub\\MISSING\\x.TXT"},  // the rest as typed
        {"Q:\\A.ZIP:\\DISK.VEL\\READ ME.txt", 0, "Q:\\A.ZIP:\\Disk.vel:\\read me.TXT"},
        // The new name of a case-only rename keeps its case; the path to it does not.
        {"Q:\\A.ZIP:\\SUB\\INNER.TXT", kNormalizeKeepLastCase, "Q:\\A.ZIP:\\Sub\\INNER.TXT"},
        {"Q:\\A.ZIP:\\sub", kNormalizeKeepLastCase, "Q:\\A.ZIP:\\sub"},
        {"Q:\\a.zip:\\disk.vel:\\READ ME.txt", kNormalizeKeepLastCase, "Q:\\A.ZIP:\\Disk.vel:\\READ ME.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(c.normal, Normalize(c.typed, kNormalizeThroughContainers | c.flags));
    }
    EXPECT_TRUE(Questions().Recorded().empty());
    EXPECT_EQ(0, TakeTaskError(1));
    Drop(image);
    Drop(zip);
}

TEST_F(FactoryTest, NormalizingAsksAboutContainerFilesWithFlag2) {
    // Yes puts the ':' after the container name, so the path leads into it; No leaves the path
    // naming the file.
    Questions().Expect(QuestionKind::Confirm, 124, IDYES);
    EXPECT_EQ("Q:\\DIR\\B.ZIP:", Normalize("Q:\\DIR\\B.ZIP", kNormalizeAskContainers));
    Questions().Expect(QuestionKind::Confirm, 124, IDNO);
    EXPECT_EQ("Q:\\DIR\\B.ZIP", Normalize("Q:\\DIR\\B.ZIP", kNormalizeAskContainers));
    // A missing container name with more behind it is asked about too.
    Questions().Expect(QuestionKind::Confirm, 124, IDYES);
    EXPECT_EQ("Q:\\NEW.ZIP:\\X", Normalize("Q:\\NEW.ZIP\\X", kNormalizeAskContainers));
    ASSERT_EQ(3u, Questions().Recorded().size());
    // The question quotes the path only up to the container name, without the "\X" that follows
    // it.
    EXPECT_NE(std::string::npos, Questions().Recorded()[2].text.find("Q:\\NEW.ZIP\ngoes through"));

    // No question: a container at the very end with flag 4, with flag 1, or
    // a name that is no container name.
    const size_t asked = Questions().Recorded().size();
    EXPECT_EQ("Q:\\DIR\\B.ZIP", Normalize("Q:\\DIR\\B.ZIP", kNormalizeAskContainers | kNormalizeLastNotAsked));
    EXPECT_EQ("Q:\\DIR\\B.ZIP",
              Normalize("Q:\\DIR\\B.ZIP", kNormalizeAskContainers | kNormalizeThroughContainers));
    EXPECT_EQ("Q:\\DIR\\F.TXT", Normalize("Q:\\DIR\\F.TXT", kNormalizeAskContainers));
    // The count has not moved since it was noted, so none of the three calls asked anything.
    EXPECT_EQ(asked, Questions().Recorded().size());
}

}  // namespace
