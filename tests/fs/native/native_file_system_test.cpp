/*
 * Runs NativeFileSystem on real files of drive W: and checks its results against direct Win32
 * calls. The fixture gives every test an empty folder of its own and one file system object; paths
 * handed to that object lack the drive letter, while those handed to Windows carry it. Conditions
 * that are hard to bring about, such as a full disk or a refused open, come from functions put
 * into g_NativeFileCalls, which stay in force until they are reset. Operations report failure
 * through their result and a task error code, and with reports on they may also ask a question,
 * whose answer the test must script before the call.
 */
#include "fs/native/native_file_system.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/file_errors.h"
#include "fs/native/short_name_guard.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/question_script.h"

// FakeClock's static member needs exactly one definition in the test program, and this is it.
uint32_t FakeClock::now = 0;

namespace {

// Every test works in a folder of its own below the build folder (drive W:).
const char kScratchRoot[] = "W:\\native_fs_scratch";

// Keeps the order of the vector, since some tests check just that. The names are copied, so they
// stay usable after the entries are deleted.
std::vector<std::string> Names(SortedVector* entries) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < entries->Count(); ++i) {
        names.push_back(static_cast<DirEntry*>(entries->GetAt(i))->name.CStr());
    }
    return names;
}

// SetUp builds the folder first and the file system after it; TearDown goes the other way round.
// The settings and the replaced Windows calls are global, so they are put back here for the tests
// that follow.
class NativeFileSystemTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetFsErrorTextBox();
        // Starts from the real Windows calls even if something before this test left a replacement
        // in place.
        ResetNativeFileCalls();
        ResetShortNameGuardCalls();
        // The result is ignored because the folder usually exists from an earlier test. The test's
        // own folder below is the one that must be new.
        CreateDirectoryA(kScratchRoot, nullptr);
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // Named after the running test, so two tests do not meet each other's files.
        hostDir = std::string(kScratchRoot) + "\\" + info->name();
        RemoveHostTree(hostDir);
        ASSERT_TRUE(CreateDirectoryA(hostDir.c_str(), nullptr)) << hostDir;
        innerDir = hostDir.substr(2);  // without "W:"
        // All settings are saved, not just those a test is known to change, so a new test may
        // alter any of them freely.
        for (int i = 0; i < kNumericSettingsCount; ++i) savedSettings[i] = g_NumericSettings[i];

        RcString root;
        root.InitCStr("W:");
        fs = NativeFileSystem::Create(root);
        root.Release();
        ASSERT_NE(fs, nullptr);
        ASSERT_EQ(TakeTaskError(1), kErrNone);
        // Most tests check failures by their codes; those about questions
        // switch the reports on.
        fs->SetErrorReportMode(kReportNothing);
    }
    void TearDown() override {
        if (fs != nullptr) {
            // Two references exist: the drive list's, given up by the first call, and the one
            // Create handed to this fixture, given up by the second. fs is null when SetUp stopped
            // early.
            RemoveDriveFileSystem(fs);
            fs->Release(0);
        }
        for (int i = 0; i < kNumericSettingsCount; ++i) g_NumericSettings[i] = savedSettings[i];
        ResetNativeFileCalls();
        RemoveHostTree(hostDir);
        TaskSystemTest::TearDown();
    }

    // A path inside the file system ("\native_fs_scratch\Test\name").
    FileNameString Inner(const std::string& name) {
        // An empty name gives the test folder itself, without a trailing backslash. The case mode
        // comes from the drive, so the path compares as the drive's own names do. The caller must
        // release the result.
        FileNameString path;
        path.InitCStr((innerDir + (name.empty() ? "" : "\\" + name)).c_str(), fs->GetCaseMode());
        return path;
    }
    std::string Host(const std::string& name) { return hostDir + "\\" + name; }

    // Mode 0 opens for reading. Mode 1 opens for writing and takes a missing file as well as an
    // existing one. The path can be released at once, since the handle does not need it.
    FileHandle Open(const std::string& name, int mode) {
        FileNameString path = Inner(name);
        FileHandle handle = fs->OpenFile(path, mode);
        path.Release();
        return handle;
    }

    NativeFileSystem* fs = nullptr;
    std::string hostDir;
    std::string innerDir;
    int32_t savedSettings[kNumericSettingsCount];
};

TEST_F(NativeFileSystemTest, DriveRootCarriesKindDriveNumberAndVolumeFlags) {
    EXPECT_EQ(fs->GetKind(), kFsKindNative);
    // Drive numbers start at 1 for A, so W is 23.
    EXPECT_EQ(fs->GetDriveNumber(), 'W' - 'A' + 1);
    EXPECT_EQ(fs->GetCaseMode(), 1);  // Wine's host folders preserve case
    EXPECT_EQ(fs->IsShortNamesOnly(), 0);
    EXPECT_EQ(fs->GetReferenceCount(), 2) << "the caller's and the drive list's";
    EXPECT_EQ(FindDriveFileSystem('W'), fs);
}

// Create asks although no test switched reports on, because there is no object yet on which to
// switch them off. The count of live file systems shows that a half-built one does not stay
// behind.
TEST_F(NativeFileSystemTest, MissingDriveGivesNoFileSystem) {
    RcString root;
    root.InitCStr("Q:");
    int32_t live = LiveFileSystemCount();
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    FileSystem* missing = NativeFileSystem::Create(root);
    root.Release();
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrDriveInaccessible);
    EXPECT_EQ(LiveFileSystemCount(), live);
}

// Plays the search in an empty drive root, which the test folder cannot show.
HANDLE WINAPI FindNothing(LPCSTR, LPWIN32_FIND_DATAA) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

TEST_F(NativeFileSystemTest, EmptyDirectoryReadsAsEmptyListingNotAnError) {
    // A directory holds "." and ".." at least; an empty drive root has not
    // even those: its search reports ERROR_FILE_NOT_FOUND. Reports are on:
    // nothing may be asked.
    fs->SetErrorReportMode(kReportAll);
    for (bool emptyRoot : {false, true}) {
        if (emptyRoot) g_NativeFileCalls.findFirstFile = FindNothing;
        FileNameString path = Inner("");
        // The result must be a vector without entries, not null, as null stands for failure. In
        // the first pass the real search finds "." and "..", which must not appear as entries.
        SortedVector* entries = fs->ReadDirectory(path);
        path.Release();
        ASSERT_NE(entries, nullptr) << emptyRoot;
        EXPECT_EQ(entries->Count(), 0);
        EXPECT_EQ(TakeTaskError(1), kErrNone);
        DeleteDirEntryVector(entries);
    }
}

TEST_F(NativeFileSystemTest, DirectoryReadingFillsEntriesInListingOrder) {
    WriteHostFile(Host("b.txt"), "12345");
    WriteHostFile(Host("A.dat"), "");
    ASSERT_TRUE(CreateDirectoryA(Host("sub").c_str(), nullptr));
    FileNameString path = Inner("");
    SortedVector* entries = fs->ReadDirectory(path);
    ASSERT_NE(entries, nullptr);
    // The checks below fetch b.txt by index 1 and sub by index 2, so they rely on this order.
    std::vector<std::string> expected = {"A.dat", "b.txt", "sub"};
    EXPECT_EQ(Names(entries), expected);
    DirEntry* file = static_cast<DirEntry*>(entries->GetAt(1));
    // The five bytes "12345" written above.
    EXPECT_EQ(file->size, 5);
    EXPECT_EQ(file->isDirectory, 0);
    // A plain file on a drive has no packed size; -1 says so, where 0 would be a size.
    EXPECT_EQ(file->packedSize, -1);
    EXPECT_TRUE(file->lastWriteTime.IsSet());
    EXPECT_EQ(file->attributes & ~kEntryAttributeMask, 0);
    DirEntry* directory = static_cast<DirEntry*>(entries->GetAt(2));
    EXPECT_EQ(directory->isDirectory, 1);
    EXPECT_EQ(directory->subdirState, kSubdirsNone) << "unwatched drive without the option";
    DeleteDirEntryVector(entries);
    path.Release();
}

TEST_F(NativeFileSystemTest, MissingDirectoryAsksRetryInModeOneAndNotInModeZero) {
    FileNameString path = Inner("missing");
    fs->SetErrorReportMode(kReportAll);
    // The first answer repeats the search, which fails again and asks again; the second gives up.
    // Two questions for one call therefore prove that Retry really tried once more.
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDRETRY);
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    EXPECT_EQ(fs->ReadDirectory(path), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrDirectoryUnreadable);
    ASSERT_EQ(Questions().Recorded().size(), 2u);
    // The user must be able to see which drive and which operation failed, so both are looked for
    // in the text.
    EXPECT_NE(Questions().Recorded()[0].text.find("W:"), std::string::npos);
    EXPECT_NE(Questions().Recorded()[0].text.find("reading a directory"), std::string::npos);

    fs->SetErrorReportMode(kReportNothing);
    EXPECT_EQ(fs->ReadDirectory(path), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrDirectoryUnreadable);
    EXPECT_EQ(Questions().Recorded().size(), 2u) << "mode 0 asks nothing";
    path.Release();
}

TEST_F(NativeFileSystemTest, FailingAttributeCallAsksOnlyWhenReportsAreOn) {
    FileNameString path = Inner("nothing.here");
    fs->SetErrorReportMode(kReportAll);
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    // -1 marks the failure, because 0 is a valid set of attributes.
    EXPECT_EQ(fs->GetAttributes(path), -1);
    EXPECT_EQ(TakeTaskError(1), kErrAttributesFailed) << "the operation's code, not the question's";
    EXPECT_EQ(Questions().Recorded().size(), 1u);

    fs->SetErrorReportMode(kReportNothing);
    EXPECT_EQ(fs->GetAttributes(path), -1);
    EXPECT_EQ(TakeTaskError(1), kErrAttributesFailed);
    EXPECT_EQ(Questions().Recorded().size(), 1u);
    path.Release();
}

struct LabelCase {
    const char* stored;
    const char* shown;
};

// The name is padded to eight places and the extension follows without the dot: "ABCD.EFG" becomes
// ABCD, four spaces and EFG. The dot may stand at index 0 to 8; in "ABCDEFGHI.JK" it stands at 9
// and the text stays as it is. Only the first dot splits, so "A.B.C" keeps its second one.
TEST(VolumeLabelText, DotWithinTheFirstNineCharactersSplitsNameAndExtension) {
    const LabelCase cases[] = {
        {"ABCD.EFG", "ABCD    EFG"},
        {"ABCDEFGH.IJK", "ABCDEFGHIJK"},
        {".XY", "        XY"},
        {"ABCDEFGHI.JK", "ABCDEFGHI.JK"},  // the dot comes too late
        {"PLAIN", "PLAIN"},
        {"", ""},
        {"A.B.C", "A       B.C"},
    };
    for (const LabelCase& c : cases) {
        RcString shown = FormatVolumeLabelText(c.stored);
        EXPECT_STREQ(shown.CStr(), c.shown) << c.stored;
        shown.Release();
    }
}

// A medium with three bytes left: writes that fit go to the file, the
// others fail as a full disk does.
int64_t g_FreeBytes = 0;
int g_WriteCalls = 0;
// Each call is all or nothing: a block larger than the space left writes no byte and leaves the
// space as it was. So the caller must try smaller pieces to use up the rest.
BOOL WINAPI WriteToSmallDisk(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED) {
    ++g_WriteCalls;
    *written = 0;
    if (count > g_FreeBytes) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    g_FreeBytes -= count;
    return WriteFile(file, buffer, count, written, nullptr);
}

// The block of 10000 bytes does not fit into 3, so the write falls back to single bytes: three go
// through and the fourth fails. The result is the number of bytes really written, and the error
// code tells why it is short.
TEST_F(NativeFileSystemTest, WritingToAFullDiskFillsItToTheLastByteThenFails) {
    fs->SetErrorReportMode(kReportAll);  // a full disk is no retry question
    FileHandle file = Open("full.bin", 1);
    ASSERT_NE(file, kInvalidFileHandle);
    g_FreeBytes = 3;
    g_WriteCalls = 0;
    g_NativeFileCalls.writeFile = WriteToSmallDisk;
    std::string data(10000, 'x');
    EXPECT_EQ(fs->WriteFile(file, data.data(), 10000), 3);
    EXPECT_EQ(TakeTaskError(1), kErrDiskFull);
    EXPECT_EQ(g_WriteCalls, 5) << "the whole, three single bytes, the failing fourth";
    ResetNativeFileCalls();
    EXPECT_EQ(fs->CloseFile(file, 0), 1);
    EXPECT_EQ(ReadHostFile(Host("full.bin")), "xxx");
    EXPECT_TRUE(Questions().Recorded().empty());
}

// Fails with a reason other than a full disk, so the byte-by-byte attempt of the test above does
// not apply.
BOOL WINAPI WriteFailsAccess(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    *written = 0;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// Unlike a full disk, this failure is worth a retry, so the user is asked. Cancel ends the call
// with 0 bytes and the code of the write operation.
TEST_F(NativeFileSystemTest, OtherWriteFailureAsksRetryAndEndsWithWriteError) {
    FileHandle file = Open("denied.bin", 1);
    ASSERT_NE(file, kInvalidFileHandle);
    fs->SetErrorReportMode(kReportAll);
    g_NativeFileCalls.writeFile = WriteFailsAccess;
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    EXPECT_EQ(fs->WriteFile(file, "abc", 3), 0);
    EXPECT_EQ(TakeTaskError(1), kErrWriteFailed);
    ResetNativeFileCalls();
    fs->CloseFile(file, 0);
}

TEST_F(NativeFileSystemTest, LargeAndSmallReadsDeliverTheDataAndShortReadsSay11005) {
    std::string content;
    // The letters repeat every 26 bytes, so data put in the wrong place would show in the
    // comparison below.
    for (int i = 0; i < 6000; ++i) content.push_back(static_cast<char>('a' + i % 26));
    HANDLE host = CreateFileA(Host("data.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(host, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(host);

    FileHandle file = Open("data.bin", 0);
    ASSERT_NE(file, kInvalidFileHandle);
    std::vector<char> buffer(10000, 0);
    EXPECT_EQ(fs->ReadFile(file, buffer.data(), 100), 100);  // on the GUI thread
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    // Of 6000 bytes 100 are read, so 9000 asked for give 5900. The data goes in right behind the
    // first part, and the comparison shows that both ways of reading share one file position.
    EXPECT_EQ(fs->ReadFile(file, buffer.data() + 100, 9000), 5900);  // on a worker thread
    EXPECT_EQ(TakeTaskError(1), kErrShortRead);
    EXPECT_EQ(std::string(buffer.data(), 6000), content);
    EXPECT_EQ(fs->GetFilePosition(file), 6000);
    // At the end of the file a read delivers nothing and reports the same code as a read that was
    // merely cut short. A caller has to tell them apart by the count.
    EXPECT_EQ(fs->ReadFile(file, buffer.data(), 10), 0);
    EXPECT_EQ(TakeTaskError(1), kErrShortRead);
    EXPECT_EQ(fs->CloseFile(file, 0), 1);
}

// Another task that counts how often it got to run.
struct Bystander {
    // Grows by one for each turn. A test compares two readings to learn whether a call in between
    // let other tasks run.
    int turns = 0;
    bool stop = false;
    bool ended = false;
};
// Yields after every count, so it takes one turn each time the others let it. The argument lives
// on the test's stack; the test must wait for ended before it returns.
void RunBystander(void* argument) {
    Bystander* bystander = static_cast<Bystander*>(argument);
    while (!bystander->stop) {
        ++bystander->turns;
        YieldTask();
    }
    bystander->ended = true;
}

TEST_F(NativeFileSystemTest, LargeReadsAndClosesLetOtherTasksRunSmallReadsDoNot) {
    WriteHostFile(Host("data.bin"), std::string(8192, 'd'));
    FileHandle file = Open("data.bin", 0);
    ASSERT_NE(file, kInvalidFileHandle);
    FakeClock::Install(1000);  // the time slice never runs out by itself
    Bystander bystander;
    CreateTask(RunBystander, &bystander, kTaskOrdinary);
    // Lets the new task start, so that the count taken next belongs to a task already running.
    YieldTask();
    int before = bystander.turns;
    std::vector<char> buffer(8192);
    // Two reads just below and just above the threshold show where the change lies. Together they
    // need twice the threshold, which must fit into the 8192 bytes of the file or the second would
    // come up short.
    EXPECT_EQ(fs->ReadFile(file, buffer.data(), kWorkerReadThreshold - 1), kWorkerReadThreshold - 1);
    EXPECT_EQ(bystander.turns, before) << "a small read stays on the GUI thread";
    EXPECT_EQ(fs->ReadFile(file, buffer.data(), kWorkerReadThreshold + 1), kWorkerReadThreshold + 1);
    EXPECT_GT(bystander.turns, before) << "the task yields while a worker reads";
    int afterRead = bystander.turns;
    EXPECT_EQ(fs->CloseFile(file, 0), 1);
    EXPECT_GT(bystander.turns, afterRead) << "the task yields while a worker closes";
    bystander.stop = true;
    // The bystander is a local variable, so the test may not end while the task could still use
    // it.
    EXPECT_TRUE(RunUntil([&] { return bystander.ended; }));
}

// 5 GiB is 5368709120 and does not fit into 32 bits. If the upper half were lost anywhere, the
// size would read as 1073741824. Handle, single entry and directory listing are checked
// separately, because each gets the size its own way.
TEST_F(NativeFileSystemTest, SizesOfASparseFiveGibFileReadRight) {
    const int64_t size = int64_t{5} << 30;
    FileHandle file = Open("sparse.bin", 1);
    ASSERT_NE(file, kInvalidFileHandle);
    EXPECT_EQ(fs->SetEndOfFile(file, size), size);
    EXPECT_EQ(fs->GetFileSize(file), size);
    // Three bytes before the end, so that writing "end" stops exactly at the size and the file
    // does not grow.
    EXPECT_EQ(fs->SetFilePosition(file, size - 3), size - 3);
    EXPECT_EQ(fs->WriteFile(file, "end", 3), 3);
    EXPECT_EQ(fs->GetFilePosition(file), size);
    EXPECT_EQ(fs->CloseFile(file, 0), 1);

    FileNameString path = Inner("sparse.bin");
    DirEntry* entry = fs->GetEntry(path);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->size, size);
    delete entry;
    path.Release();
    FileNameString directory = Inner("");
    SortedVector* entries = fs->ReadDirectory(directory);
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->Count(), 1);
    EXPECT_EQ(static_cast<DirEntry*>(entries->GetAt(0))->size, size);
    DeleteDirEntryVector(entries);
    directory.Release();

    FileHandle again = Open("sparse.bin", 0);
    ASSERT_NE(again, kInvalidFileHandle);
    EXPECT_EQ(fs->SetFilePosition(again, size - 3), size - 3);
    // One byte more than is read; the zero that stays there ends the text for the comparison.
    char tail[4] = {};
    EXPECT_EQ(fs->ReadFile(again, tail, 3), 3);
    EXPECT_STREQ(tail, "end");
    fs->CloseFile(again, 0);
}

// Clearing the archive bit is left out once the drive showed that it keeps
// no cleared bit (Wine); every other attribute is still set and cleared.
TEST_F(NativeFileSystemTest, AttributesBesidesTheArchiveBitAreSetAfterTheDriveShowedItsArchiveRule) {
    // The first file lets the file system learn the drive's rule, and the second is handled with
    // that knowledge. Both must come out alike.
    for (const char* name : {"first.txt", "second.txt"}) {
        WriteHostFile(Host(name), "x");
        FileNameString path = Inner(name);
        EXPECT_EQ(fs->SetAttributes(path, 0, 0), 0) << name;
        EXPECT_EQ(fs->SetAttributes(path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 0),
                  FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        // Read directly from Windows, so that the result of SetAttributes is not just believed.
        const DWORD set = GetFileAttributesA(Host(name).c_str());
        EXPECT_EQ(set & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
                  DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) << name;
        EXPECT_EQ(fs->SetAttributes(path, 0, 0), 0);
        EXPECT_EQ(GetFileAttributesA(Host(name).c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u)
            << name;
        EXPECT_EQ(TakeTaskError(1), kErrNone);
        path.Release();
    }
}

// The open must lift the attribute itself, as Windows refuses to open a read-only file for
// writing. After a successful open it stays lifted, even once the file is closed.
TEST_F(NativeFileSystemTest, OpeningAReadOnlyFileForWritingClearsReadOnlyFirst) {
    WriteHostFile(Host("locked.txt"), "old");
    ASSERT_TRUE(SetFileAttributesA(Host("locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    FileHandle file = Open("locked.txt", 1);
    ASSERT_NE(file, kInvalidFileHandle) << TakeTaskError(0);
    EXPECT_EQ(fs->WriteFile(file, "new", 3), 3);
    fs->CloseFile(file, 0);
    EXPECT_EQ(GetFileAttributesA(Host("locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(ReadHostFile(Host("locked.txt")), "new");
}

// Creating a new file never touches a file of the name, whatever it is (a
// read-only file is not unlocked either), and a taken name is an answer for
// the caller rather than a question to the user.
TEST_F(NativeFileSystemTest, CreatingANewFileLeavesAnExistingOneAlone) {
    struct Case {
        const char* name;
        const char* existing;  // null: no file of the name
        DWORD attributes;
    } cases[] = {
        {"fresh.tmp", nullptr, 0},
        {"taken.tmp", "another process's data", FILE_ATTRIBUTE_NORMAL},
        {"locked.tmp", "read-only data", FILE_ATTRIBUTE_READONLY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.existing) {
            WriteHostFile(Host(c.name), c.existing);
            ASSERT_TRUE(SetFileAttributesA(Host(c.name).c_str(), c.attributes));
        }
        FileHandle file = Open(c.name, kFileOpenCreateNew);
        // The same call has two right outcomes. Without a file of the name it gives a usable
        // handle; with one it gives none, the code for a taken name, and leaves content and
        // read-only attribute as they were.
        if (c.existing) {
            EXPECT_EQ(file, kInvalidFileHandle);
            EXPECT_EQ(TakeTaskError(1), kErrNameExists);
            EXPECT_EQ(ReadHostFile(Host(c.name)), c.existing);
            EXPECT_EQ(GetFileAttributesA(Host(c.name).c_str()) & FILE_ATTRIBUTE_READONLY,
                      c.attributes & FILE_ATTRIBUTE_READONLY);
            SetFileAttributesA(Host(c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
        } else {
            ASSERT_NE(file, kInvalidFileHandle) << TakeTaskError(0);
            EXPECT_EQ(fs->WriteFile(file, "new", 3), 3);
            fs->CloseFile(file, 0);
            EXPECT_EQ(ReadHostFile(Host(c.name)), "new");
        }
    }
    EXPECT_TRUE(Questions().Recorded().empty());
}

// A medium that refuses every open for writing.
HANDLE WINAPI RefuseWriting(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                            DWORD disposition, DWORD flags, HANDLE templateFile) {
    // Only the access asked for counts, so opens for reading still go through to Windows. The
    // fallback to reading depends on this.
    if (access & GENERIC_WRITE) {
        SetLastError(ERROR_WRITE_PROTECT);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(name, access, share, security, disposition, flags, templateFile);
}

// Read-only is cleared before the open, so a failing open has to set it again. Both modes for
// writing are tried, as each must undo it.
TEST_F(NativeFileSystemTest, FailedOpenForWritingRestoresReadOnly) {
    WriteHostFile(Host("locked.txt"), "old");
    ASSERT_TRUE(SetFileAttributesA(Host("locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    g_NativeFileCalls.createFile = RefuseWriting;
    for (int mode : {1, 2}) {
        EXPECT_EQ(Open("locked.txt", mode), kInvalidFileHandle);
        EXPECT_EQ(TakeTaskError(1), kErrFileOpenFailed);
        EXPECT_NE(GetFileAttributesA(Host("locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << mode;
    }
    EXPECT_EQ(ReadHostFile(Host("locked.txt")), "old");
}

TEST_F(NativeFileSystemTest, ReopeningForWritingFallsBackToReadingWith12002) {
    WriteHostFile(Host("medium.txt"), "content");
    ASSERT_TRUE(SetFileAttributesA(Host("medium.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    FileHandle file = Open("medium.txt", 0);
    ASSERT_NE(file, kInvalidFileHandle);
    // Put in place after the first open. From here on the medium behaves as if it could only be
    // read.
    g_NativeFileCalls.createFile = RefuseWriting;
    FileNameString path = Inner("medium.txt");
    // None of the tests that reopen a file uses the old handle again, whether the reopen worked or
    // not.
    FileHandle reopened = fs->ReopenFile(file, path, 2, -1);
    path.Release();
    // Here the error code does not mean failure: the handle is valid, and the code tells the
    // caller that it can only read. Whoever looks at the code alone would leak the handle.
    ASSERT_NE(reopened, kInvalidFileHandle);
    EXPECT_EQ(TakeTaskError(1), kErrOpenedReadOnly);
    char buffer[8] = {};
    EXPECT_EQ(fs->ReadFile(reopened, buffer, 7), 7);
    EXPECT_STREQ(buffer, "content");
    fs->CloseFile(reopened, 0);
    EXPECT_NE(GetFileAttributesA(Host("medium.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u)
        << "the attributes cleared for writing come back";
}

// Reopening must not empty the file as creating it would. Three bytes written at position 3 give
// "abcdef"; a truncated file would have size 0 after the reopen.
TEST_F(NativeFileSystemTest, ReopeningForWritingKeepsContentAndSize) {
    WriteHostFile(Host("grow.txt"), "abc");
    FileHandle file = Open("grow.txt", 0);
    ASSERT_NE(file, kInvalidFileHandle);
    FileNameString path = Inner("grow.txt");
    FileHandle reopened = fs->ReopenFile(file, path, 2, -1);
    path.Release();
    ASSERT_NE(reopened, kInvalidFileHandle);
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_EQ(fs->GetFileSize(reopened), 3);
    fs->SetFilePosition(reopened, 3);
    EXPECT_EQ(fs->WriteFile(reopened, "def", 3), 3);
    fs->CloseFile(reopened, 0);
    EXPECT_EQ(ReadHostFile(Host("grow.txt")), "abcdef");
}

// Windows refuses CREATE_ALWAYS on an existing hidden or system file unless
// the call asks for those attributes too; Wine lets it pass, so the rule is
// played here.
HANDLE WINAPI CreateWithWindowsAttributeRule(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                             DWORD disposition, DWORD flags, HANDLE templateFile) {
    const DWORD guarded = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD existing = GetFileAttributesA(name);
    // The expression leaves the guarded bits that the file has and the call lacks. With a hidden
    // system file and only hidden in the flags, the system bit remains and the call is refused;
    // with both in the flags nothing remains and it passes.
    if (disposition == CREATE_ALWAYS && existing != INVALID_FILE_ATTRIBUTES && (existing & guarded & ~flags) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(name, access, share, security, disposition, flags, templateFile);
}

// The open has to look up the attributes of the existing file and pass them on. The third case
// adds read-only, which must go before the write; hidden and system must still be there
// afterwards.
TEST_F(NativeFileSystemTest, HiddenAndSystemFilesCanBeRewritten) {
    g_NativeFileCalls.createFile = CreateWithWindowsAttributeRule;
    const DWORD cases[] = {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY};
    for (DWORD attributes : cases) {
        WriteHostFile(Host("guarded.txt"), "old");
        ASSERT_TRUE(SetFileAttributesA(Host("guarded.txt").c_str(), attributes));
        FileHandle file = Open("guarded.txt", 1);
        ASSERT_NE(file, kInvalidFileHandle) << attributes << " " << TakeTaskError(0);
        EXPECT_EQ(fs->WriteFile(file, "new", 3), 3);
        fs->CloseFile(file, 0);
        EXPECT_EQ(ReadHostFile(Host("guarded.txt")), "new");
        const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        EXPECT_EQ(GetFileAttributesA(Host("guarded.txt").c_str()) & kept, attributes & kept);
        // All passes use one file name, and the next one has to write "old" over this file first.
        SetFileAttributesA(Host("guarded.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// Another program grows every file opened for writing before the caller
// sees it.
HANDLE WINAPI CreateAndGrowForWriting(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                      DWORD disposition, DWORD flags, HANDLE templateFile) {
    HANDLE file = CreateFileA(name, access, share, security, disposition, flags, templateFile);
    if (file != INVALID_HANDLE_VALUE && (access & GENERIC_WRITE)) {
        // Appends one byte, so "content" grows from 7 to 8, and goes back to the start. The caller
        // then finds the handle as a fresh open would leave it, apart from the size.
        SetFilePointer(file, 0, nullptr, FILE_END);
        DWORD written = 0;
        WriteFile(file, "+", 1, &written, nullptr);
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    }
    return file;
}

// The open itself succeeds, but the file no longer has the size it had under the old handle, so it
// is not accepted as the same one. This path ends after the attributes were cleared and must put
// them back like a refused open.
TEST_F(NativeFileSystemTest, ReopenThatFindsAnotherFileRestoresTheAttributes) {
    WriteHostFile(Host("kept.txt"), "content");
    const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    ASSERT_TRUE(SetFileAttributesA(Host("kept.txt").c_str(), attributes));
    FileHandle file = Open("kept.txt", 0);
    ASSERT_NE(file, kInvalidFileHandle);
    g_NativeFileCalls.createFile = CreateAndGrowForWriting;
    FileNameString path = Inner("kept.txt");
    EXPECT_EQ(fs->ReopenFile(file, path, 2, -1), kInvalidFileHandle);
    path.Release();
    EXPECT_EQ(TakeTaskError(1), kErrFileOpenFailed);
    EXPECT_EQ(GetFileAttributesA(Host("kept.txt").c_str()) & attributes, attributes)
        << "the attributes cleared for writing come back";
}

TEST_F(NativeFileSystemTest, FailedDeleteKeepsTheAttributes) {
    WriteHostFile(Host("keep.txt"), "x");
    ASSERT_TRUE(SetFileAttributesA(Host("keep.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    // An open handle without delete sharing makes the delete fail.
    HANDLE holder = CreateFileA(Host("keep.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    FileNameString path = Inner("keep.txt");
    // A read-only file has to lose that attribute before Windows deletes it. When the delete then
    // fails, the attribute must return, or the failed call would have changed the file.
    EXPECT_EQ(fs->DeleteFile(path, 0), 0);
    EXPECT_EQ(TakeTaskError(1), kErrDeleteFileFailed);
    EXPECT_NE(GetFileAttributesA(Host("keep.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    CloseHandle(holder);
    EXPECT_EQ(fs->DeleteFile(path, 0), 1) << "read-only does not stop a delete";
    EXPECT_EQ(GetFileAttributesA(Host("keep.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    path.Release();
}

// Each refusal has a code of its own. A second creation tells that the directory exists, and a
// removal fails while a file is inside; the same removal works once the file is gone.
TEST_F(NativeFileSystemTest, DirectoriesAreCreatedOnceAndRemoved) {
    FileNameString path = Inner("made");
    EXPECT_EQ(fs->CreateDirectory(path), 1);
    EXPECT_NE(GetFileAttributesA(Host("made").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(fs->CreateDirectory(path), 0);
    EXPECT_EQ(TakeTaskError(1), kErrDirectoryExists);
    WriteHostFile(Host("made\\inside.txt"), "x");
    EXPECT_EQ(fs->RemoveDirectory(path), 0);
    EXPECT_EQ(TakeTaskError(1), kErrRemoveDirectoryFailed);
    DeleteFileA(Host("made\\inside.txt").c_str());
    EXPECT_EQ(fs->RemoveDirectory(path), 1);
    EXPECT_EQ(GetFileAttributesA(Host("made").c_str()), INVALID_FILE_ATTRIBUTES);
    path.Release();
}

TEST_F(NativeFileSystemTest, EntryNamedByItsShortAliasIsTheOtherNameForm) {
    WriteHostFile(Host("Longname file.txt"), "x");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(Host("Longname file.txt").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    ASSERT_NE(found.cAlternateFileName[0], 0) << "Wine gives host files short aliases";
    // The alias is read from the drive and not written out, as the system chooses it.
    FileNameString byAlias = Inner(found.cAlternateFileName);
    EXPECT_EQ(fs->GetEntry(byAlias), nullptr);
    // A code other than that for a missing entry, so the caller can tell that the file is there
    // under another name.
    EXPECT_EQ(TakeTaskError(1), kErrOtherNameForm);
    byAlias.Release();
    FileNameString byName = Inner("longname FILE.txt");
    DirEntry* entry = fs->GetEntry(byName);
    ASSERT_NE(entry, nullptr);
    // Found without regard to letter case, but the entry carries the spelling on the drive and not
    // that of the request.
    EXPECT_STREQ(entry->name.CStr(), "Longname file.txt");
    delete entry;
    byName.Release();
    FileNameString missing = Inner("absent.txt");
    EXPECT_EQ(fs->GetEntry(missing), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrEntryNotFound);
    missing.Release();
}

// Starts every test with a file whose short alias is known and wanted as the name of another file.
// Reports are on, because the clash is put to the user as a question.
class AliasClashTest : public NativeFileSystemTest {
protected:
    void SetUp() override {
        NativeFileSystemTest::SetUp();
        WriteHostFile(Host("Longname file.txt"), "old");
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(Host("Longname file.txt").c_str(), &found);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        FindClose(search);
        alias = found.cAlternateFileName;
        ASSERT_FALSE(alias.empty());
        fs->SetErrorReportMode(kReportAll);
    }
    std::string alias;
};

// After Yes, the entry that holds the alias is moved aside, the new file is created under that
// name, and the entry then gets its long name back. The drive has to give it another alias, since
// the old one is now a real name.
TEST_F(AliasClashTest, CreatingAFileUnderAnotherEntrysAliasAsksAndKeepsThatEntry) {
    Questions().Expect(QuestionKind::Confirm, kTextAliasClashHead, IDYES);
    FileHandle file = Open(alias, 1);
    ASSERT_NE(file, kInvalidFileHandle);
    EXPECT_EQ(fs->WriteFile(file, "new", 3), 3);
    fs->CloseFile(file, 0);
    EXPECT_EQ(Questions().Recorded().size(), 1u);
    // EXPECT does not stop the test, so without this check an empty list would be indexed.
    if (!Questions().Recorded().empty()) {
        EXPECT_NE(Questions().Recorded()[0].text.find("Longname file.txt"), std::string::npos);
    }
    EXPECT_EQ(ReadHostFile(Host("Longname file.txt")), "old") << "the other entry came back untouched";
    EXPECT_EQ(GetFileAttributesA(Host("LONGNA~2.TXT").c_str()), INVALID_FILE_ATTRIBUTES)
        << "nothing left under the temporary alias";
    FileNameString directory = Inner("");
    SortedVector* entries = fs->ReadDirectory(directory);
    ASSERT_NE(entries, nullptr);
    std::vector<std::string> names = Names(entries);
    // The old entry and the new file. One entry would mean that the new data went into the file
    // behind the alias.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), alias), names.end()) << "the new file has exactly the new name";
    EXPECT_EQ(ReadHostFile(Host(alias)), "new");
    DeleteDirEntryVector(entries);
    directory.Release();
}

// No leaves the folder as it was: one entry with its old content. The caller gets the usual code
// for a failed open, not one for the question.
TEST_F(AliasClashTest, DecliningTheQuestionOpensNothing) {
    Questions().Expect(QuestionKind::Confirm, kTextAliasClashHead, IDNO);
    EXPECT_EQ(Open(alias, 1), kInvalidFileHandle);
    EXPECT_EQ(TakeTaskError(1), kErrFileOpenFailed);
    EXPECT_EQ(ReadHostFile(Host("Longname file.txt")), "old");
    FileNameString directory = Inner("");
    SortedVector* entries = fs->ReadDirectory(directory);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->Count(), 1);
    DeleteDirEntryVector(entries);
    directory.Release();
}

// The same detour as for creating a file, this time around a rename. RenameFile takes the
// directory and two bare names, so the names here carry no path.
TEST_F(AliasClashTest, RenamingOntoAnotherEntrysAliasMovesItAsideForTheRename) {
    WriteHostFile(Host("source.txt"), "source");
    Questions().Expect(QuestionKind::Confirm, kTextAliasClashHead, IDYES);
    FileNameString directory = Inner("");
    FileNameString oldName;
    oldName.InitCStr("source.txt", fs->GetCaseMode());
    FileNameString newName;
    newName.InitCStr(alias.c_str(), fs->GetCaseMode());
    EXPECT_EQ(fs->RenameFile(directory, oldName, newName), 1);
    EXPECT_EQ(ReadHostFile(Host("Longname file.txt")), "old");
    EXPECT_EQ(GetFileAttributesA(Host("source.txt").c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_EQ(ReadHostFile(Host(alias)), "source");
    newName.Release();
    oldName.Release();
    directory.Release();
}

// Lists the folder past NativeFileSystem, so the spelling on the drive shows and not what the
// object reports. The sort goes by character value, capitals first. A folder that cannot be
// searched gives an empty list.
std::vector<std::string> HostNames(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // Meant for "." and "..", but it drops every name that starts with a dot, so tests that
        // use this list should not create such files.
        if (found.cFileName[0] != '.') names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Releases both names whatever the result. The error code is left for the caller to take.
int RenameIn(NativeFileSystem* fs, const FileNameString& directory, const char* oldText, const char* newText) {
    FileNameString oldName;
    oldName.InitCStr(oldText, fs->GetCaseMode());
    FileNameString newName;
    newName.InitCStr(newText, fs->GetCaseMode());
    int result = fs->RenameFile(directory, oldName, newName);
    newName.Release();
    oldName.Release();
    return result;
}

// A plain rename would not change the spelling here, so the entry goes by way of another name. The
// folder lists after each step show the new spelling and that no such name remains.
TEST_F(NativeFileSystemTest, RenameThatOnlyChangesLetterCaseTakesEffect) {
    // Wine reports such a rename as done and keeps the old spelling.
    WriteHostFile(Host("data.bin"), "content");
    ASSERT_TRUE(CreateDirectoryA(Host("Sub").c_str(), nullptr));
    WriteHostFile(Host("Sub\\inner.txt"), "inner");
    FileNameString directory = Inner("");
    EXPECT_EQ(RenameIn(fs, directory, "data.bin", "DATA.BIN"), 1);
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_EQ(RenameIn(fs, directory, "Sub", "SUB"), 1);
    EXPECT_EQ(HostNames(hostDir), (std::vector<std::string>{"DATA.BIN", "SUB"})) << "nothing left aside";
    EXPECT_EQ(ReadHostFile(Host("DATA.BIN")), "content");
    // A directory takes its content along when it is renamed through the other name.
    EXPECT_EQ(ReadHostFile(Host("SUB\\inner.txt")), "inner");
    FileNameString oldPath = Inner("DATA.BIN");
    FileNameString newPath = Inner("Data.Bin");
    // MoveEntry takes whole paths instead of a directory and two names, and must know the letter
    // case rule as well.
    EXPECT_EQ(fs->MoveEntry(oldPath, newPath), 1);
    EXPECT_EQ(HostNames(hostDir), (std::vector<std::string>{"Data.Bin", "SUB"}));
    newPath.Release();
    oldPath.Release();
    directory.Release();
}

// Moves onto "DATA.BIN" fail as a locked target would.
BOOL WINAPI MoveRefusingCapitals(LPCSTR from, LPCSTR to) {
    // Compares the last part of the target with letter case, so a move back to "data.bin" and one
    // to any other name still work.
    const char* name = strrchr(to, '\\');
    if (name != nullptr && strcmp(name + 1, "DATA.BIN") == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return MoveFileA(from, to);
}

// By the time the final move fails, the entry already has its other name. Retry tries that move
// again; Cancel must lead back to the old name, or the user would find the file under a name
// nobody chose.
TEST_F(NativeFileSystemTest, LetterCaseRenameThatCannotFinishPutsTheEntryBack) {
    WriteHostFile(Host("data.bin"), "content");
    g_NativeFileCalls.moveFile = MoveRefusingCapitals;
    fs->SetErrorReportMode(kReportAll);
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDRETRY);
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    FileNameString directory = Inner("");
    EXPECT_EQ(RenameIn(fs, directory, "data.bin", "DATA.BIN"), 0);
    EXPECT_EQ(TakeTaskError(1), kErrMoveFailed);
    EXPECT_EQ(Questions().Recorded().size(), 2u);
    EXPECT_EQ(HostNames(hostDir), std::vector<std::string>{"data.bin"});
    EXPECT_EQ(ReadHostFile(Host("data.bin")), "content");
    directory.Release();
}

TEST_F(NativeFileSystemTest, SubdirectoryProbeFindsDirectoriesAndContainers) {
    g_NumericSettings[8] |= kSettingSubdirsOther;  // unwatched drives show the state only on request
    ASSERT_TRUE(CreateDirectoryA(Host("withDir").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Host("withDir\\child").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Host("withZip").c_str(), nullptr));
    // An empty file is enough: the probe goes by the name and does not look for a valid archive.
    WriteHostFile(Host("withZip\\pack.zip"), "");
    ASSERT_TRUE(CreateDirectoryA(Host("plain").c_str(), nullptr));
    WriteHostFile(Host("plain\\text.txt"), "");
    struct Case {
        const char* name;
        int expected;
    } cases[] = {{"withDir", 1}, {"withZip", 1}, {"plain", 0}};
    for (const Case& c : cases) {
        FileNameString path = Inner(c.name);
        EXPECT_EQ(fs->HasSubdirsUncached(path), c.expected) << c.name;
        path.Release();
    }
    // With the option off even a folder that has a subdirectory gives 0, so 0 does not prove that
    // there is none.
    g_NumericSettings[8] &= ~kSettingSubdirsOther;
    FileNameString path = Inner("withDir");
    EXPECT_EQ(fs->HasSubdirsUncached(path), 0) << "without the option nothing is probed";
    path.Release();
}

// For policies 2 and 3 the state is wanted by default, and with 3 the option against it is shown
// to switch it off. For policies 0 and 1 it is wanted only with kSettingSubdirsOther. So {1, 0}
// gives 0 and {1, kSettingSubdirsOther} gives 1.
TEST_F(NativeFileSystemTest, SubdirectoryStateFollowsTheSettingsPerDriveKind) {
    struct Case {
        int32_t policy;
        int32_t word8;
        int expected;
    } cases[] = {
        {3, 0, 1}, {3, kSettingNoSubdirsWatched, 0}, {2, 0, 1},
        {1, 0, 0}, {1, kSettingSubdirsOther, 1},     {0, kSettingSubdirsOther, 1},
    };
    for (const Case& c : cases) {
        fs->SetListingPolicy(c.policy);
        g_NumericSettings[8] = c.word8;
        EXPECT_EQ(fs->WantsSubdirState(), c.expected) << c.policy << " " << c.word8;
    }
    // TearDown restores the settings but not the policy, which belongs to the object.
    fs->SetListingPolicy(1);
}

TEST_F(NativeFileSystemTest, DisplayNameAndDescriptionOfAFixedDrive) {
    RcString name = fs->GetDisplayName();
    ASSERT_GE(name.GetLength(), 3);
    // The first character is a code for the kind of drive, and the text to show starts behind it.
    // The cast keeps a code above 127 from turning negative where char is signed.
    EXPECT_EQ(static_cast<uint8_t>(name.CStr()[0]), kDriveKindFixed);
    EXPECT_STREQ(name.CStr() + 1, "W:") << "an unwatched drive without listings shows no figures";
    name.Release();

    fs->SetListingPolicy(3);  // watched: label and free space follow
    RcString watched = fs->GetDisplayName();
    std::string text = watched.CStr() + 1;
    // rfind with position 0 looks at the start only, so this means "begins with".
    EXPECT_EQ(text.rfind("W:", 0), 0u) << text;
    EXPECT_GT(text.size(), 2u) << "free space follows";
    EXPECT_NE(text.find('B'), std::string::npos) << text;
    watched.Release();
    fs->SetListingPolicy(1);

    RcString description = fs->GetDescription();
    std::string lines = description.CStr();
    // The description has to begin with this text; the two others below may stand anywhere. They
    // are fetched by number, so the test does not depend on their wording.
    EXPECT_EQ(lines.rfind(GetText(811).CStr(), 0), 0u) << lines;
    EXPECT_NE(lines.find("W:"), std::string::npos) << lines;
    EXPECT_NE(lines.find(GetText(815).CStr()), std::string::npos) << lines;
    EXPECT_NE(lines.find(GetText(594).CStr()), std::string::npos) << lines;
    description.Release();
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(NativeFileSystemTest, SpaceOfTheDriveIsSixtyFourBit) {
    // The argument chooses the figure: 1 for the whole size, 0 for what is available.
    uint64_t total = fs->GetSpace(1);
    uint64_t available = fs->GetSpace(0);
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
}

// GetEntryOfCreatedFile must give the same answer as GetEntry, be it an entry or an error, because
// callers may use either for a file they have just written. Each field is therefore compared
// between the two.
TEST_F(NativeFileSystemTest, EntryOfACreatedFileEqualsTheSearchedEntry) {
    // Names the drive keeps as spelled, and one whose trailing dot the
    // system drops (that one is found through the search only).
    const char* const names[] = {"Mixed Name.Txt", "lower.txt", "pack.zip", "NoExtension", "dropped."};
    DateTime written;
    // DOS times count in steps of two seconds, so the even 20 is kept exactly and the comparison
    // of values can be strict.
    written.SetDosDateTime(MakeDosTime(9, 15, 20), MakeDosDate(1998, 7, 4));
    for (const char* name : names) {
        FileHandle file = Open(name, kFileOpenCreate);
        ASSERT_NE(file, kInvalidFileHandle) << name;
        ASSERT_EQ(fs->WriteFile(file, "twelve bytes", 12), 12) << name;
        EXPECT_EQ(fs->SetFileTimes(file, nullptr, &written, nullptr), 1) << name;
        fs->CloseFile(file, 0);
        FileNameString path = Inner(name);
        fs->SetAttributes(path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, 0);
        // Clears what the steps before may have left, so that the code taken next comes from
        // GetEntry.
        SetTaskError(kErrNone);
        DirEntry* searched = fs->GetEntry(path);
        const int32_t searchError = TakeTaskError(1);
        DirEntry* created = fs->GetEntryOfCreatedFile(path);
        EXPECT_EQ(TakeTaskError(1), searchError) << name;
        path.Release();
        // Both must find the file or both must fail. For "dropped." the outcome itself is left
        // open; the fields are compared only when there are entries, and deleting null does
        // nothing.
        ASSERT_EQ(created != nullptr, searched != nullptr) << name;
        if (searched) {
            EXPECT_STREQ(created->name.CStr(), searched->name.CStr()) << name;
            EXPECT_EQ(created->size, 12) << name;
            EXPECT_EQ(created->size, searched->size) << name;
            EXPECT_EQ(created->attributes, searched->attributes) << name;
            EXPECT_EQ(created->isDirectory, searched->isDirectory) << name;
            EXPECT_EQ(created->lastWriteTime.Value(), written.Value()) << name;
            EXPECT_EQ(created->creationTime.Value(), searched->creationTime.Value()) << name;
            EXPECT_EQ(created->lastAccessTime.Value(), searched->lastAccessTime.Value()) << name;
        }
        delete searched;
        delete created;
    }
}

TEST_F(NativeFileSystemTest, FileTimesRoundTripAndUnsetTimesStay) {
    FileHandle file = Open("times.txt", 1);
    ASSERT_NE(file, kInvalidFileHandle);
    DateTime write;
    write.SetDosDateTime(MakeDosTime(12, 30, 10), MakeDosDate(2001, 5, 6));
    DateTime none;
    none.InitNull();
    // A time that is given but unset is skipped just like a null pointer, so the caller can change
    // the write time alone.
    EXPECT_EQ(fs->SetFileTimes(file, &none, &write, &none), 1);
    DateTime created;
    DateTime readBack;
    // The third time is not wanted, and null is accepted for it.
    ASSERT_EQ(fs->GetFileTimes(file, &created, &readBack, nullptr), 1);
    EXPECT_TRUE(created.IsSet()) << "an unset time is left as it was";
    EXPECT_EQ(readBack.Value(), write.Value());
    fs->CloseFile(file, 0);
}

}  // namespace
