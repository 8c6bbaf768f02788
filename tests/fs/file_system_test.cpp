/*
 * Checks what the FileSystem base class does for its derived classes, through a fake with fixed
 * answers and one call that fails on demand. The error tests follow a failure from its number to
 * its text, then into a message or a retry question, and on to the code left in the task. The
 * lifetime tests follow the reference count through plain, locked and deferred releases and
 * through the registered list and the drive list. Questions are scripted beforehand and compared
 * afterwards, so no dialog waits for a user.
 */
#include "fs/file_system.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/text/text_table.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/question_script.h"

static_assert(sizeof(FileHandle) == sizeof(void*), "handles are pointer-sized");

namespace {

// Kept outside the objects because it is read after they are deleted. Loops that delete one object
// per round set it back to 0 themselves.
int g_Destroyed = 0;

// The smallest file system: one call that fails as often as a test asks.
class FakeFileSystem : public FileSystem {
public:
    explicit FakeFileSystem(const RcString& root) : FileSystem(root) {}
    ~FakeFileSystem() override { ++g_Destroyed; }

    // How many calls still fail: a positive number counts down to 0, after which calls succeed,
    // and a negative one never changes, so they fail forever.
    int failuresLeft = 0;
    int calls = 0;
    int createdDirectories = 0;
    // The task's error code as each call found it, one entry per attempt.
    std::vector<int32_t> errorAtCall;

    // A primitive in the shape every derived class writes.
    bool ReadSomething() {
        RcString path;
        path.InitCStr("C:\\DATA.BIN");
        // The lambda makes one attempt and may run several times. It returns false to ask for
        // another one, and RetrySystemCall decides by the report mode and the user's answer
        // whether there is one.
        bool ok = RetrySystemCall(path, kFsOpReadFile, kErrReadFailed, [this] {
            ++calls;
            errorAtCall.push_back(TakeTaskError(0));
            if (failuresLeft != 0) {
                if (failuresLeft > 0) --failuresLeft;
                // Set right before the return, so that nothing in between replaces the system
                // error that the retry question is to show.
                SetLastError(ERROR_ACCESS_DENIED);
                return false;
            }
            return true;
        });
        // Released only now, since every attempt and question of the loop may use the path.
        path.Release();
        return ok;
    }

    // Returns the new count, which is never 0, so the first call gives 1 and reads as success.
    int CreateDirectory(const FileNameString&) override { return ++createdDirectories; }
    int RemoveDirectory(const FileNameString&) override { return 0; }
    int RenameEntry(const FileNameString&, const FileNameString&, const FileNameString&) override { return 0; }
    SortedVector* ReadDirectory(const FileNameString&) override { return nullptr; }
    void InvalidateVolumeInfo() override {}
    RcString GetDisplayName() override { return GetRootPath(); }
    FileHandle OpenFile(const FileNameString&, int) override { return kInvalidFileHandle; }
    int CloseFile(FileHandle, int) override { return 0; }
    int32_t ReadFile(FileHandle, void*, int32_t) override { return 0; }
    int32_t WriteFile(FileHandle, const void*, int32_t) override { return 0; }
    // 3221225472 bytes, above the 2147483647 that a signed 32-bit size can hold.
    int64_t GetFileSize(FileHandle) override { return int64_t{3} << 30; }
    int64_t GetFilePosition(FileHandle) override { return 0; }
    int64_t SetFilePosition(FileHandle, int64_t position) override { return position; }
    int64_t SetEndOfFile(FileHandle, int64_t size) override { return size; }
    int GetFileTimes(FileHandle, DateTime*, DateTime*, DateTime*) override { return 0; }
    int SetFileTimes(FileHandle, const DateTime*, const DateTime*, const DateTime*) override { return 0; }
    FileHandle ReopenFile(FileHandle, const FileNameString&, int, int32_t) override { return kInvalidFileHandle; }
    int32_t GetAttributes(const FileNameString&) override { return -1; }
    int32_t SetAttributes(const FileNameString&, int32_t, int) override { return 255; }
    int DeleteFile(const FileNameString&, int) override { return 0; }
    int RenameFile(const FileNameString&, const FileNameString&, const FileNameString&) override { return 0; }
    int MoveEntry(const FileNameString&, const FileNameString&) override { return 0; }
    uint64_t GetSpace(int) override { return 0; }
    DirEntry* GetEntry(const FileNameString&) override { return nullptr; }
    // Says yes while WantsSubdirState says no, so a 0 from HasSubdirs shows that this answer was
    // not used.
    int HasSubdirsUncached(const FileNameString&) override { return 1; }
    int WantsSubdirState() override { return 0; }
    RcString GetDescription() override { return GetRootPath(); }
    int SetVolumeLabel(const RcString&) override { return 0; }
    RcString GetVolumeLabel() override { return GetRootPath(); }
};

// The local text is released while the object lives on, so the object has to hold the root path by
// itself. The caller gets the first reference and ends it with Release(0), unless a list takes it
// over.
FakeFileSystem* NewFake(const char* root) {
    RcString text;
    text.InitCStr(root);
    FakeFileSystem* fs = new FakeFileSystem(text);
    text.Release();
    return fs;
}

// The operand of sizeof is not evaluated, so no object is needed and nothing is called. A return
// type cut to 32 bits stops the build here.
static_assert(sizeof(std::declval<FileSystem&>().GetFileSize(0)) == 8, "64-bit sizes");
static_assert(sizeof(std::declval<FileSystem&>().GetSpace(0)) == 8, "64-bit space");

std::string Text(int id) { return GetText(id).CStr(); }

// Sets the path alias back both before and after each test, since one left behind would change the
// paths in the next test's messages.
class FileSystemTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetFsErrorTextBox();
        SetTaskPathAlias(0);
        g_Destroyed = 0;
    }
    void TearDown() override {
        SetTaskPathAlias(0);
        TaskSystemTest::TearDown();
    }
};

// Every number with a text and the text it shows; all others show none.
struct ErrorTextCase {
    int error;
    const char* text;
};
// Compared character by character, so a new wording of a message has to be entered here as well. A
// number missing from the table, such as 1 or 6, is expected to have no text.
const ErrorTextCase kErrorTexts[] = {
    {2, "Cannot find the file"}, {3, "Cannot find the path"},
    {4, "Too many files are open at the same time"}, {5, "Acess denied"}, {8, "Not enough memory"},
    {11, "Wrong format"}, {13, "Faulty data"}, {15, "Unknown drive"},
    {16, "The current directory cannot be removed"}, {18, "No further data"},
    {19, "The data carrier is write protected"}, {20, "Unknown drive"}, {21, "Drive is not ready"},
    {23, "CRC check sum error"}, {24, "Wrong file size"}, {25, "Search error"},
    {26, "Unknown drive type"}, {27, "Cannot find the sector"}, {28, "Printer is out of paper"},
    {29, "Write error"}, {30, "Read error"}, {32, "Error during shared file access"},
    {34, "Unauthorized disk change"}, {35, "FCB not available"},
    {36, "Insufficient space in the network list"}, {50, "Network function is not supported"},
    {51, "Cannot access remote computer"}, {52, "The name exists several times in the network"},
    {53, "Drive is unknown in the network"}, {54, "The network is busy"},
    {55, "The drive does not exist in the network any more"}, {56, "NetBios error"},
    {57, "Error in the network adapter"}, {58, "Faulty reply from the network"}, {59, "Network error"},
    {60, "Incompatible network adapter on the remote computer"}, {61, "Printer queue is full"},
    {62, "Not enough memory to print the file"}, {63, "Printing the file has been cancelled"},
    {64, "Network name deleted"}, {66, "Invalid network drive type"}, {67, "Unknown network name"},
    {68, "Network name too long"}, {69, "NetBios error"},
    {70, "Shared file access has been suspended for a short time"},
    {71, "Network request has not been accepted"},
    {72, "Dirve and file redirection is currently inactive"}, {80, "The file does already exist"},
    {82, "Cannot create directory"}, {84, "Too many redirections"}, {85, "Double redirection"},
    {86, "Invalid password"}, {87, "Invalid parameter"}, {88, "Error in network drive"},
    {89, "Function is not supported by the network"},
    {90, "A needed system component is not installed"}, {96, "The data carrier is full"},
    {97, "The root directory is full"}, {98, "Parts of a multi-volume archive cannot be modified"},
    {99, "The file is only partly in this multi-volume archive"}, {100, "Version is not supported"},
    {101, "Password is required"}, {102, "Incorrect password"},
    {103, "Modifying locked archives is not permitted"},
    {104, "Modifying solid archives is not supported"},
    {105, "Not enough temporary memory available!\n\n(see Settings\\Directories\\Drive for temporary files)"},
    {106, "The length of a path is limited to 99 characters"},
    {107, "There has to be exactly one file in a GZIP archive"},
    {108, "The archive format cannot hold 65535 members or more, or files or archives of 4 GB or more"},
    {109, "The directory is not empty"},
    {110, "The disk image is damaged"},
    {111, "The member is a symbolic link, which is not extracted"},
    {112, "The member is a sparse file, which is not extracted"},
};

TEST(FileErrorTexts, EveryNumberShowsItsOwnTextOrNone) {
    // Starts one below zero and includes the limit itself, so both ends of the range are checked
    // for a null result.
    for (int error = -1; error <= kFileErrLimit; ++error) {
        const char* expected = nullptr;
        for (const ErrorTextCase& c : kErrorTexts) {
            if (c.error == error) expected = c.text;
        }
        const char* actual = FileErrorText(error);
        if (expected == nullptr) {
            EXPECT_EQ(actual, nullptr) << "error " << error;
        } else {
            // Stops the test on a null pointer, so that the comparison below has a string to work
            // on.
            ASSERT_NE(actual, nullptr) << "error " << error;
            EXPECT_STREQ(actual, expected) << "error " << error;
        }
    }
}

TEST(FileErrorTexts, OperationTextsCoverExactlyTheOperations) {
    EXPECT_STREQ(FileOperationText(kFsOpReadDirectory), "reading a directory");
    EXPECT_STREQ(FileOperationText(kFsOpGetCapacity), "determining the capacity of the data carrier");
    EXPECT_STREQ(FileOperationText(kFsOpAccessDrive), "accessing the drive");
    EXPECT_STREQ(FileOperationText(kFsOpFormat), "formatting");
    // The numbers just outside both ends give null and must not read beside the table.
    EXPECT_EQ(FileOperationText(-1), nullptr);
    EXPECT_EQ(FileOperationText(kFileOperationCount), nullptr);
}

// All carriage returns go first, then a single line feed at the end: "two\r\nlines\r\n" becomes
// "two\nlines\n" and then "two\nlines". With "kept\n\n" one of the two stays. A null message
// counts as an empty one.
TEST_F(FileSystemTest, SystemMessageLosesCarriageReturnsAndOneTrailingLineBreak) {
    struct Case {
        const char* raw;
        const char* clean;
    } cases[] = {
        {"Access denied.\r\n", "Access denied."},
        {"two\r\nlines\r\n", "two\nlines"},
        {"kept\n\n", "kept\n"},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        RcString cleaned = CleanSystemMessage(c.raw);
        EXPECT_STREQ(cleaned.CStr(), c.clean) << (c.raw ? c.raw : "(null)");
        cleaned.Release();
    }
}

// One call of ReportError: the mode and error that go in, and whether a message comes out.
struct ReportCase {
    int32_t mode;
    int error;
    bool shown;
    const char* errorText;  // null: only the path and operation line
};

// Disk full is the one error here that depends on which of the two reporting modes is set. Numbers
// without a text, such as 6 and -5, are still reported, with just the path and the operation.
TEST_F(FileSystemTest, ReportErrorFollowsModeAndErrorNumber) {
    const ReportCase cases[] = {
        {kReportAllButDiskFull, kFileErrDiskFull, false, nullptr},
        {kReportAll, kFileErrDiskFull, true, "The data carrier is full"},
        {kReportAllButDiskFull, kFileErrAccessDenied, true, "Acess denied"},
        {kReportNothing, kFileErrAccessDenied, false, nullptr},
        {kReportNothing, kFileErrDiskFull, false, nullptr},
        {kReportAll, 6, true, nullptr},
        {kReportAll, kFileErrRedirectionPaused, true, "Dirve and file redirection is currently inactive"},
        {kReportAll, kFileErrLimit, true, nullptr},
        {kReportAll, -5, true, nullptr},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " error " << c.error);
        // Clears what the previous round recorded, as the size checks below count from zero.
        Questions().Reset();
        FakeFileSystem* fs = NewFake("C:");
        fs->SetErrorReportMode(c.mode);
        // Scripted only where a message is due; in the silent cases the empty record shows that
        // nothing was asked.
        if (c.shown) Questions().Expect(QuestionKind::Message, kTextFsErrorAt, IDOK);
        fs->ReportError(kFsOpReadFile, c.error);
        EXPECT_TRUE(Questions().Unconsumed().empty());
        if (c.shown) {
            ASSERT_EQ(Questions().Recorded().size(), 1u);
            // The first part joins the root path and the operation between table texts. The second
            // part is added only when the error has a text of its own.
            std::string expected = Text(773) + "C:" + Text(774) + "reading a file" + Text(95);
            if (c.errorText) expected += Text(266) + c.errorText + Text(95);
            EXPECT_EQ(Questions().Recorded()[0].text, expected);
        } else {
            EXPECT_TRUE(Questions().Recorded().empty());
        }
        fs->Release(0);
    }
}

// The alias holds the letter in its low byte and, from bit 8 up, the number of characters it
// replaces. With 7, "C:\WORK" gives way to "S:" and "\DATA.ZIP:" stays. With 500, more than the 17
// characters of the root, the whole path goes and "T:" is left.
TEST_F(FileSystemTest, ReportErrorShowsSubstLetterInPlaceOfTargetPrefix) {
    struct Case {
        int32_t alias;
        const char* shown;
    } cases[] = {
        {'S' | (7 << 8), "S:\\DATA.ZIP:"},
        {'T' | (500 << 8), "T:"},  // a prefix longer than the root is clamped
        {0, "C:\\WORK\\DATA.ZIP:"},
    };
    FakeFileSystem* fs = NewFake("C:\\WORK\\DATA.ZIP:");
    for (const Case& c : cases) {
        SetTaskPathAlias(c.alias);
        Questions().Reset();
        Questions().Expect(QuestionKind::Message, kTextFsErrorAt, IDOK);
        fs->ReportError(kFsOpOpenFile, kFileErrFileNotFound);
        ASSERT_EQ(Questions().Recorded().size(), 1u);
        EXPECT_EQ(Questions().Recorded()[0].text, Text(773) + c.shown + Text(774) + "opening a file" +
                                                      Text(95) + Text(266) + "Cannot find the file" + Text(95));
    }
    SetTaskPathAlias(0);
    fs->Release(0);
}

// One run of the retry loop: the failures and the user's answers go in, and the result, the number
// of calls and the final error code are compared.
struct RetryCase {
    const char* name;
    int32_t mode;
    int failures;  // -1: fails every time
    // Used up in this order, one per question; empty where the loop must not ask.
    std::vector<int> answers;
    bool succeeds;
    int calls;
    // The code the task holds at the end, which is kErrNone after a success even if an earlier
    // attempt failed.
    int32_t errorAfter;
};

// In the first case call 1 fails, the answer is IDRETRY, call 2 succeeds and the code is kErrNone.
// When the loop gives up, the caller sees the code of its own operation, kErrReadFailed, and not
// the kErrRetryCancelled that the question leaves behind. That holds even in the mode that asks
// nothing.
TEST_F(FileSystemTest, RetryLoopRepeatsClearedCallAndEndsWithOwnCode) {
    const RetryCase cases[] = {
        {"retry then success", kReportAll, 1, {IDRETRY}, true, 2, kErrNone},
        {"retry then cancel", kReportAll, -1, {IDRETRY, IDCANCEL}, false, 2, kErrReadFailed},
        {"cancel at once", kReportAllButDiskFull, -1, {IDCANCEL}, false, 1, kErrReadFailed},
        {"mode 0 asks nothing", kReportNothing, -1, {}, false, 1, kErrReadFailed},
        {"no failure", kReportAll, 0, {}, true, 1, kErrNone},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Questions().Reset();
        for (int answer : c.answers) Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, answer);
        FakeFileSystem* fs = NewFake("C:");
        fs->SetErrorReportMode(c.mode);
        fs->failuresLeft = c.failures;
        SetTaskError(kErrDiskFull);  // a stale code must not reach the call
        EXPECT_EQ(fs->ReadSomething(), c.succeeds);
        // One call more than the number of IDRETRY answers.
        EXPECT_EQ(fs->calls, c.calls);
        for (int32_t seen : fs->errorAtCall) EXPECT_EQ(seen, kErrNone);
        EXPECT_EQ(TakeTaskError(1), c.errorAfter);
        // An answer left over would mean that the loop stopped asking too early.
        EXPECT_TRUE(Questions().Unconsumed().empty());
        fs->Release(0);
    }
}

TEST_F(FileSystemTest, RetryQuestionCarriesSystemTextWithoutLineBreak) {
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    RcString path;
    path.InitCStr("C:\\DATA.BIN");
    // Set after the path is built, because building it might change the thread's last error.
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(AskRetryWin32Error(path, 1, kFsOpOpenFile), 0);
    path.Release();
    EXPECT_EQ(TakeTaskError(1), kErrRetryCancelled);
    ASSERT_EQ(Questions().Recorded().size(), 1u);
    const RecordedQuestion& q = Questions().Recorded()[0];
    // Taken from the system and not written out here, since Windows words its messages in its own
    // language.
    RcString system = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(system.IsEmpty());
    EXPECT_EQ(q.text, Text(773) + "C:\\DATA.BIN" + Text(774) + "opening a file" + Text(95) + Text(266) +
                          system.CStr());
    system.Release();
    EXPECT_EQ(q.text.find('\r'), std::string::npos);
    EXPECT_NE(q.text.back(), '\n');
    // The low four bits of a message box style choose the buttons; the bits above them, such as
    // the icon, are left out of the comparison.
    EXPECT_EQ(q.style & 0xF, static_cast<unsigned>(MB_RETRYCANCEL));
}

// With the flag at 0 the function acts as if the user had cancelled: it returns 0 and leaves
// kErrRetryCancelled, so a caller needs no separate path for silence.
TEST_F(FileSystemTest, RetryQuestionWithoutAskFlagStillLeavesCancelCode) {
    RcString path;
    path.InitCStr("C:");
    EXPECT_EQ(AskRetryWin32Error(path, 0, kFsOpAccessDrive), 0);
    path.Release();
    EXPECT_EQ(TakeTaskError(1), kErrRetryCancelled);
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(FileSystemTest, LastReleaseDeletesAndCountsObjectDead) {
    // Compared as a difference, so objects that were alive before this test do not matter.
    int32_t live = LiveFileSystemCount();
    FakeFileSystem* fs = NewFake("C:");
    EXPECT_EQ(LiveFileSystemCount(), live + 1);
    EXPECT_EQ(fs->GetReferenceCount(), 1);
    // The count goes from 1 to 2, back to 1 and then to 0, and the object must go at the last step
    // and not before.
    fs->AddRef();
    fs->Release(0);
    EXPECT_EQ(g_Destroyed, 0);
    EXPECT_EQ(fs->GetReferenceCount(), 1);
    fs->Release(0);
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(LiveFileSystemCount(), live);
}

TEST_F(FileSystemTest, ReleaseUnlocksOnlyWhileReferencesRemain) {
    FakeFileSystem* fs = NewFake("C:");
    fs->AddRef();
    fs->Lock();
    EXPECT_EQ(fs->IsLocked(), 1);
    // The count falls from 2 to 1, so the object stays, and the argument 1 makes the release
    // unlock it too.
    fs->Release(1);
    EXPECT_EQ(fs->IsLocked(), 0);
    EXPECT_EQ(fs->GetReferenceCount(), 1);
    fs->AddRef();
    fs->ReleaseDeferred(0);  // locks, then releases with unlock
    EXPECT_EQ(fs->IsLocked(), 0);
    EXPECT_EQ(fs->GetReferenceCount(), 1);
    fs->Lock();
    fs->Release(1);  // the last release deletes a locked object
    EXPECT_EQ(g_Destroyed, 1);
}

// ReleaseWhenIdle lowers a count above 1 at once, 3 to 2 or 2 to 1. At 1 it leaves the count alone
// and notes the release for later, so the caller's pointer stays good after the call.
TEST_F(FileSystemTest, ReleaseWhenIdleNeverDestroys) {
    struct Case {
        int references;
        int32_t countAfter;
        int32_t deferredAfter;
    } cases[] = {{1, 1, 1}, {2, 1, 0}, {3, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.references);
        FakeFileSystem* fs = NewFake("C:");
        for (int i = 1; i < c.references; ++i) fs->AddRef();
        int32_t pending = PendingDeferredReleases();
        fs->ReleaseWhenIdle();
        EXPECT_EQ(fs->GetReferenceCount(), c.countAfter);
        EXPECT_EQ(fs->GetDeferredReleases(), c.deferredAfter);
        // The total over all file systems has to move together with the object's own number.
        EXPECT_EQ(PendingDeferredReleases(), pending + c.deferredAfter);
        EXPECT_EQ(g_Destroyed, 0);
        while (fs->GetReferenceCount() > 1) fs->Release(0);
        fs->Release(0);
        // The cleanup above may delete the object, and the next round expects to start from 0.
        g_Destroyed = 0;
    }
}

// Taking the deferred releases returns their number and clears it, but does not lower the count.
// Two idle releases at a count of 1 give 2 and leave 1; one idle release followed by two AddRef
// calls gives 1 and leaves 3. The object therefore survives until a plain release ends it.
TEST_F(FileSystemTest, TakeDeferredReleasesLeavesOneReferenceForTheFinalRelease) {
    struct Case {
        int idleReleases;  // at a count of 1
        int addedAfter;    // references taken afterwards
        int32_t taken;
        int32_t countAfter;
    } cases[] = {{0, 0, 0, 1}, {1, 0, 1, 1}, {2, 0, 2, 1}, {1, 2, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.idleReleases << " idle, " << c.addedAfter << " added");
        FakeFileSystem* fs = NewFake("C:");
        int32_t pending = PendingDeferredReleases();
        for (int i = 0; i < c.idleReleases; ++i) fs->ReleaseWhenIdle();
        for (int i = 0; i < c.addedAfter; ++i) fs->AddRef();
        EXPECT_EQ(fs->TakeDeferredReleases(), c.taken);
        EXPECT_EQ(fs->GetReferenceCount(), c.countAfter);
        EXPECT_EQ(fs->GetDeferredReleases(), 0);
        // Taken releases must leave the global total too, or it would never return to its start
        // value.
        EXPECT_EQ(PendingDeferredReleases(), pending);
        while (fs->GetReferenceCount() > 1) fs->Release(0);
        fs->Release(0);
        EXPECT_EQ(g_Destroyed, 1);
        g_Destroyed = 0;
    }
}

// A plain drive such as "C:" leaves the generation alone, while a root inside a drive, such as an
// archive or a disk image, raises it by one.
TEST_F(FileSystemTest, LastReleaseOfContainerRaisesVolumeGeneration) {
    struct Case {
        const char* root;
        uint32_t raised;
    } cases[] = {{"C:", 0}, {"C:\\A.ZIP:", 1}, {"C:\\IMG\\DISK.IMG:", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        FakeFileSystem* fs = NewFake(c.root);
        // A second reference, so that the first Release(0) shows that a release which is not the
        // last changes nothing.
        fs->AddRef();
        uint32_t before = VolumeGeneration();
        fs->Release(0);
        EXPECT_EQ(VolumeGeneration(), before);
        fs->Release(0);
        EXPECT_EQ(VolumeGeneration(), before + c.raised);
    }
}

// The search ignores case but needs the whole root path: "c:\data\a.zip:" finds the archive, while
// "C:\DATA", which is just the start of it, finds nothing.
TEST_F(FileSystemTest, RegisteredListFindsByRootPathUntilLastRelease) {
    FakeFileSystem* drive = NewFake("C:");
    FakeFileSystem* archive = NewFake("C:\\Data\\A.ZIP:");
    int32_t count = RegisteredFileSystemCount();
    // Registering takes no reference of its own: the creator's release further down is the last
    // one, and it also takes the object off the list.
    RegisterFileSystem(archive);
    RegisterFileSystem(drive);
    EXPECT_EQ(RegisteredFileSystemCount(), count + 2);
    struct Case {
        const char* root;
        FileSystem* found;
    } cases[] = {{"C:", drive}, {"c:\\data\\a.zip:", archive}, {"C:\\DATA", nullptr}, {"D:", nullptr}};
    for (const Case& c : cases) {
        RcString key;
        key.InitCStr(c.root);
        EXPECT_EQ(FindFileSystemByRoot(key), c.found) << c.root;
        key.Release();
    }
    archive->Release(0);
    RcString key;
    key.InitCStr("C:\\Data\\A.ZIP:");
    EXPECT_EQ(FindFileSystemByRoot(key), nullptr);
    key.Release();
    drive->Release(0);
    EXPECT_EQ(RegisteredFileSystemCount(), count);
}

TEST_F(FileSystemTest, DriveListHoldsOneReference) {
    FakeFileSystem* fs = NewFake("Q:");
    // The list takes over the creator's reference, so the test does not release the object itself.
    AddDriveFileSystem(fs);
    EXPECT_EQ(FindDriveFileSystem('q'), fs);
    EXPECT_EQ(FindDriveFileSystem('R'), nullptr);
    EXPECT_EQ(DriveFileSystemCount(), 1);
    // This was the only reference, so the object is deleted here and the pointer must not be used
    // afterwards.
    RemoveDriveFileSystem(fs);
    EXPECT_EQ(DriveFileSystemCount(), 0);
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(FindDriveFileSystem('Q'), nullptr);
}

// Covers the base class's own behaviour for a file system that caches no directories. A listing
// then fails with an error code, and creating a directory comes down to the one primitive call.
TEST_F(FileSystemTest, BaseSlotsWorkWithoutListingsOrSubdirectoryStates) {
    FakeFileSystem* fs = NewFake("C:");
    FileNameString path;
    path.InitCStr("\\Dir", 1);
    EXPECT_EQ(fs->GetListing(path, 0), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrDirectoryUnreadable);
    EXPECT_EQ(fs->CreateDirectoryAndNotify(path, 0), 1);  // nothing cached: only the primitive
    EXPECT_EQ(fs->createdDirectories, 1);
    EXPECT_EQ(fs->GetTargetFileSystem(), fs);
    EXPECT_EQ(fs->GetOperationRegistry()->owner, fs);
    EXPECT_EQ(fs->HasSubdirs(path), 0);  // the file system keeps no subdirectory states
    EXPECT_EQ(fs->IsWatched(), 0);
    EXPECT_EQ(fs->GetErrorReportMode(), kReportAll);
    // The storage path is the same text here, but it comes as a string of its own that needs its
    // own release.
    FileNameString mapped = fs->MapToStoragePath(path);
    EXPECT_STREQ(mapped.CStr(), "\\Dir");
    mapped.Release();
    path.Release();
    fs->BeginBusy();
    EXPECT_EQ(fs->GetBusyCount(), 1);
    fs->EndBusy();
    fs->Release(0);
}

TEST_F(FileSystemTest, CheckDriveReadyAsksWhileDriveIsMissing) {
    // Bit 0 stands for A:, so the search depends on the drives of the machine that runs the test.
    DWORD drives = GetLogicalDrives();
    char missing = 0;
    // Goes from Z down to D and takes the first free letter: with Z: in use and Y: free it stops
    // at Y. A machine with all of these letters in use fails at the check below.
    for (char letter = 'Z'; letter >= 'D'; --letter) {
        if (!(drives & (1u << (letter - 'A')))) {
            missing = letter;
            break;
        }
    }
    ASSERT_NE(missing, 0);
    char name[3] = {missing, ':', 0};
    RcString path;
    path.InitCStr(name);
    // Two questions, because after IDRETRY the drive is looked at again, is still missing, and the
    // second answer ends the loop.
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDRETRY);
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    EXPECT_EQ(CheckDriveReady(path), 0);
    EXPECT_EQ(TakeTaskError(1), kErrRetryCancelled);
    EXPECT_NE(Questions().Recorded()[0].text.find("accessing the drive"), std::string::npos);
    path.Release();

    // These must pass without a question. The test does not make sure that Q: exists, so the
    // answer for the archive root must not depend on that drive, and an empty path counts as ready
    // as well.
    struct Case {
        const char* path;
    } ready[] = {{"C:"}, {"C:\\WINDOWS"}, {"Q:\\X.ZIP:"}, {""}};
    for (const Case& c : ready) {
        RcString p;
        p.InitCStr(c.path);
        // An old code is planted so that the check below shows a success clearing it.
        SetTaskError(kErrReadFailed);
        EXPECT_EQ(CheckDriveReady(p), 1) << c.path;
        EXPECT_EQ(TakeTaskError(1), kErrNone) << c.path;
        p.Release();
    }
}

// The size is combined by exclusive or with the DOS date in the upper half and the DOS time in the
// lower. 1234 is 0x04D2, so the result is 0x5A216FEE. A third argument of 1 gives 0 whatever the
// other two are.
TEST(FileSystemFingerprint, FoldsSizeDateAndTime) {
    FILETIME stamp;
    ASSERT_TRUE(DosDateTimeToFileTime(0x5A21, 0x6B3C, &stamp));
    EXPECT_EQ(FileSystem::ComputeFingerprint(1234, stamp, 0), static_cast<int32_t>(1234 ^ (0x5A21u << 16) ^ 0x6B3C));
    EXPECT_EQ(FileSystem::ComputeFingerprint(1234, stamp, 1), 0);
    // Both sizes have the same low 32 bits, so the fingerprints differ only if the upper half of
    // the size enters the sum as well.
    EXPECT_NE(FileSystem::ComputeFingerprint(5, stamp, 0),
              FileSystem::ComputeFingerprint((uint64_t{1} << 32) | 5, stamp, 0));
}

}  // namespace
