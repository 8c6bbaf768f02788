// Local copies of files inside containers for outside programs: when a copy
// is made, reused or made again, how its name is found in the temporary
// directory, when the archive driver's path wins, and how the copies go at
// shutdown. The containers are in-memory file systems of kind 2 (ZIP);
// the copies are real files in a scratch folder on drive W:.
#include "fs/native/local_copies.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "fs/containers/archive_driver_bridge.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/file_system_layer.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/fake_drives.h"
#include "tests/fs/support/host_files.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"

namespace {

// The container roots in these tests, such as "W:\lc_scratch\A.ZIP:", lie below this folder, but
// no archive file is written there. Whatever appears in it on disk comes from the copies or from a
// test's own host calls.
const std::string kScratch = "W:\\lc_scratch";
// SetUp names this folder to the program but does not create it, so the first copy has to make it.
// A test that needs something in it beforehand creates it itself. It is built from kScratch and
// must stay defined after it.
const std::string kTempDirectory = kScratch + "\\tmp";

// A container that leaves the copy to its caller, like the base CopyEntryTo,
// and counts how often it was asked; it can also fail the copy itself.
class CountingArchive : public MemoryFileSystem {
public:
    // The kind is set in the body, after the base constructor, so that it replaces whatever the
    // base chose. It makes the object count as a container, whose files need a local copy.
    explicit CountingArchive(const char* root) : MemoryFileSystem(root) { kind_ = kFsKindZip; }
    int CopyEntryTo(const FileNameString& path, FileSystem* target, const FileNameString& targetPath) override {
        // Counted before the failure check, so that an attempt that fails here is counted too.
        ++copies;
        if (failWith != 0) {
            // A failure has two parts: the error code for the task and the result 0. Both are
            // needed to play a container whose own copy went wrong.
            SetTaskError(failWith);
            return 0;
        }
        return MemoryFileSystem::CopyEntryTo(path, target, targetPath);
    }
    int copies = 0;
    int32_t failWith = 0;
};

// A present, active driver that serves one archive path form and counts
// the forms it was asked about.
std::string g_ServedForm;
// Counts path queries only, not opens or other control codes. Zero therefore means that the driver
// was not asked about a path, even if it was opened.
int g_PathQueries = 0;
// A made-up value that differs from null and from INVALID_HANDLE_VALUE. It must not reach a real
// Windows call; the two functions below ignore the handle they get.
HANDLE DriverOpen() { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x77)); }
BOOL DriverClose(HANDLE) { return TRUE; }
// Answers 1 to every code except a path query for the served form, which gets 2. Every call
// succeeds, so a form that is not served shows in the answer and not in the result.
BOOL DriverControl(HANDLE, DWORD code, void* input, DWORD, void* output, DWORD, DWORD* returned) {
    uint32_t answer = 1;
    if (code == kArchiveDriverQueryPath) {
        ++g_PathQueries;
        // The form's text starts four bytes into the input. The comparison is exact, letter case
        // included, so g_ServedForm must be spelled just as the code under test asks for it.
        answer = g_ServedForm == static_cast<const char*>(input) + 4 ? 2 : 1;
    }
    if (output) *static_cast<uint32_t*>(output) = answer;
    *returned = output ? 4 : 0;
    return TRUE;
}

// Gives each test an empty scratch folder and a simulated driver that is absent until
// SimulateDriver is called. It owns the containers made through Archive and releases them in
// TearDown.
class LocalCopiesTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        // A run that was broken off may have left the folder behind, and CreateDirectoryA fails on
        // a folder that exists.
        RemoveHostTree(kScratch);
        ASSERT_TRUE(CreateDirectoryA(kScratch.c_str(), nullptr));
        SetTempDirectoryPath(Text(kTempDirectory));
        g_ServedForm.clear();
        g_PathQueries = 0;
    }
    void TearDown() override {
        // The containers go first, then the records of their copies, and the files on disk last,
        // when nothing should hold them any more.
        for (CountingArchive* archive : archives_) {
            archive->Lock();
            archive->Release(1);
        }
        FreeTemporaryCopies();
        // Must come before the seam is reset: the handle 0x77 means something to the fake
        // functions only, so they have to be the ones that close it.
        CloseArchiveDriver();
        ResetArchiveDriverSeam();
        SetTempDirectoryPath(Text(""));
        RemoveHostTree(kScratch);
        TaskSystemTest::TearDown();
    }

    // Makes a new object on every call, even for a root used before. A test that releases a
    // container itself must also clear archives_, or TearDown would release the same object a
    // second time.
    CountingArchive* Archive(const char* root) {
        CountingArchive* archive = new CountingArchive(root);
        RegisterFileSystem(archive);
        archives_.push_back(archive);
        return archive;
    }

    // Returns the path an outside program would be given; empty text means that there is none. The
    // text is taken over into a std::string before the counted strings are released, so the result
    // does not depend on them.
    static std::string CopyOf(FileSystem* fileSystem, const char* path) {
        FileNameString inner = MemPath(fileSystem, path);
        RcString copy = fileSystem->GetLocalCopyPath(inner);
        std::string text = Str(copy);
        copy.Release();
        inner.Release();
        return text;
    }

    // Sets the served form and puts the three fake functions in place. A test calls it before the
    // first CopyOf that should find a driver.
    static void SimulateDriver(const std::string& servedForm) {
        g_ServedForm = servedForm;
        g_ArchiveDriverSeam = {DriverOpen, DriverControl, DriverClose};
    }

    // The native paths of the records: those of a source (by its full
    // path), or those kept only for deletion (empty source).
    static std::vector<std::string> CopiesOf(const std::string& source) {
        std::vector<std::string> paths;
        for (int32_t i = 0; i < TemporaryCopyCount(); ++i) {
            // The source is the container's root followed by the inner path, compared with letter
            // case: "W:\lc_scratch\A.ZIP:" and "\F.TXT" give "W:\lc_scratch\A.ZIP:\F.TXT".
            if (Str(TemporaryCopyAt(i)->sourcePath) != source) continue;
            RcString path = TemporaryCopyPath(i);
            paths.push_back(Str(path));
            path.Release();
        }
        return paths;
    }

    std::vector<CountingArchive*> archives_;
};

// Both calls must return the same path while the container is asked once, so the second answer can
// come only from the record of the first.
TEST_F(LocalCopiesTest, AnUnchangedFileIsCopiedOnceAndItsCopyReused) {
    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
    archive->AddFile("\\DOC\\Report.txt", "first bytes");
    const std::string expected = kTempDirectory + "\\Report.txt";

    EXPECT_EQ(expected, CopyOf(archive, "\\DOC\\Report.txt"));
    EXPECT_EQ(expected, CopyOf(archive, "\\DOC\\Report.txt"));
    EXPECT_EQ(1, archive->copies);
    EXPECT_EQ("first bytes", ReadHostFile(expected));
    // Outside programs get a read-only copy: changes cannot go back.
    EXPECT_TRUE(GetFileAttributesA(expected.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(std::vector<std::string>{expected}, CopiesOf("W:\\lc_scratch\\A.ZIP:\\DOC\\Report.txt"));
    EXPECT_EQ(1, TemporaryCopyCount());
}

// Each pass asks three times: before the change, after it, and once more. Two copies in all prove
// that the change forced a new one and that the third call reused it.
TEST_F(LocalCopiesTest, AChangedFileIsCopiedAgainUnderTheSameRecord) {
    struct Change {
        const char* what;
        void (*apply)(CountingArchive* archive);
    };
    const Change changes[] = {
        {"size", [](CountingArchive* a) { a->AddFile("\\F.TXT", "longer bytes"); }},
        // The same size and a time only 100 ns later: DOS times (two
        // seconds) would not tell the difference.
        {"time", [](CountingArchive* a) {
             DateTime later;
             later.SetValue(0x01D0000000000001ull);
             DateTime unset;
             unset.InitNull();
             a->SetTimes("\\F.TXT", unset, later, unset);
         }},
    };
    for (const Change& change : changes) {
        CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
        archive->AddFile("\\F.TXT", "short bytes");
        DateTime start;
        start.SetValue(0x01D0000000000000ull);
        DateTime unset;
        unset.InitNull();
        archive->SetTimes("\\F.TXT", unset, start, unset);

        const std::string first = CopyOf(archive, "\\F.TXT");
        // In the size case the content grows from 11 to 12 bytes. In the time case the bytes stay
        // the same and the middle time moves by one unit.
        change.apply(archive);
        const std::string second = CopyOf(archive, "\\F.TXT");
        EXPECT_EQ(second, CopyOf(archive, "\\F.TXT")) << change.what;
        EXPECT_EQ(2, archive->copies) << change.what;
        // The first copy still occupies its name on disk, so the new one has to take another.
        EXPECT_NE(first, second) << change.what;
        EXPECT_EQ(ReadHostFile(second), archive->FileBytes("\\F.TXT")) << change.what;
        // One record for the source; the superseded copy is only kept for
        // deletion (an outside program may still have it open).
        EXPECT_EQ(std::vector<std::string>{second}, CopiesOf("W:\\lc_scratch\\A.ZIP:\\F.TXT")) << change.what;
        EXPECT_EQ(std::vector<std::string>{first}, CopiesOf("")) << change.what;
        EXPECT_TRUE(HostFileExists(first)) << change.what;

        // The next pass needs a fresh start under the same root: no container, no records and no
        // files. Otherwise its first copy would meet the names and records of this pass.
        archive->Lock();
        archive->Release(1);
        archives_.clear();
        FreeTemporaryCopies();
        RemoveHostTree(kTempDirectory);
    }
}

// A record alone is not enough for reuse; the file must still be there. Its old name is free
// again, so the path and the number of records stay the same while the container is asked a second
// time.
TEST_F(LocalCopiesTest, ACopyDeletedBehindOurBackIsMadeAgain) {
    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
    archive->AddFile("\\F.TXT", "bytes");
    const std::string copy = CopyOf(archive, "\\F.TXT");
    // The copy is read-only, and DeleteFileA refuses such files.
    SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(DeleteFileA(copy.c_str()));
    EXPECT_EQ(copy, CopyOf(archive, "\\F.TXT"));
    EXPECT_EQ(2, archive->copies);
    EXPECT_EQ("bytes", ReadHostFile(copy));
    EXPECT_EQ(1, TemporaryCopyCount());
}

TEST_F(LocalCopiesTest, FilesOfTheSameNameFromTwoContainersGetNumberedNames) {
    CountingArchive* a = Archive("W:\\lc_scratch\\A.ZIP:");
    CountingArchive* b = Archive("W:\\lc_scratch\\B.ZIP:");
    a->AddFile("\\F.TXT", "from a");
    b->AddFile("\\SUB\\F.TXT", "from b");
    ASSERT_TRUE(CreateDirectoryA(kTempDirectory.c_str(), nullptr));
    // A directory of the name is taken too.
    ASSERT_TRUE(CreateDirectoryA((kTempDirectory + "\\F1.TXT").c_str(), nullptr));

    EXPECT_EQ(kTempDirectory + "\\F.TXT", CopyOf(a, "\\F.TXT"));
    // F.TXT is taken by the copy from the first container and F1.TXT by the directory, so the
    // search goes on to F2.TXT. The number stands before the extension.
    EXPECT_EQ(kTempDirectory + "\\F2.TXT", CopyOf(b, "\\SUB\\F.TXT"));
    EXPECT_EQ("from a", ReadHostFile(kTempDirectory + "\\F.TXT"));
    EXPECT_EQ("from b", ReadHostFile(kTempDirectory + "\\F2.TXT"));
}

// Windows reads the colon as a stream of file "a", takes "x/.." back to the temporary directory
// itself, and drops the last dot of "name.". In each case the file would not be the one that was
// recorded.
TEST_F(LocalCopiesTest, NamesThatWouldLeaveTheTemporaryDirectoryAreRefused) {
    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
    for (const char* path : {"\\a:b", "\\x/..", "\\name."}) {
        archive->AddFile(path, "bytes");
        EXPECT_EQ("", CopyOf(archive, path)) << path;
    }
    EXPECT_EQ(0, archive->copies);
    EXPECT_EQ(0, TemporaryCopyCount());
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((kScratch + "\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    int entries = 0;
    do {
        if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..") ++entries;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Not even the temporary directory was made, so the refusal comes before anything touches the
    // disk.
    EXPECT_EQ(0, entries);
}

TEST_F(LocalCopiesTest, AFailedCopyLeavesNeitherFileNorRecord) {
    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
    archive->AddFile("\\F.TXT", std::string(40000, 'x'));
    // Failing in the container's own copy, then half-way through the
    // streams that copy for a container that leaves it to the caller.
    archive->failWith = kErrShortRead;
    EXPECT_EQ("", CopyOf(archive, "\\F.TXT"));
    // With the forced failure off, the next attempt gets past the container's check, and it is the
    // read from the source that fails.
    archive->failWith = 0;
    archive->FailNext(MemOp::ReadFile, 1);
    EXPECT_EQ("", CopyOf(archive, "\\F.TXT"));
    EXPECT_FALSE(HostFileExists(kTempDirectory + "\\F.TXT"));
    EXPECT_EQ(0, TemporaryCopyCount());
    // The source file must be closed on the failing path as well.
    EXPECT_EQ(0, archive->OpenHandleCount());
}

TEST_F(LocalCopiesTest, DrivesAndMissingFilesGiveTheEmptyText) {
    MemoryFileSystem* drive = MemoryFileSystem::Create("Q:");
    drive->AddFile("\\F.TXT", "bytes");
    EXPECT_EQ("", CopyOf(drive, "\\F.TXT"));
    // This file system was not made through Archive, so TearDown does not know it and the test has
    // to release it. No Lock came before, hence 0 instead of 1.
    drive->Release(0);
    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
    Questions().Expect(QuestionKind::Message, -1, IDOK);
    EXPECT_EQ("", CopyOf(archive, "\\MISSING.TXT"));
    EXPECT_EQ(0, TemporaryCopyCount());
}

TEST_F(LocalCopiesTest, WithoutATemporaryDirectoryOnADriveNoCopyIsMade) {
    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
    archive->AddFile("\\F.TXT", "bytes");
    // The second directory lies inside a container and thus on no drive. Both are refused before
    // the container is asked, as the count of 0 shows.
    for (const char* directory : {"", "W:\\lc_scratch\\A.ZIP:\\TMP"}) {
        SetTempDirectoryPath(Text(directory));
        EXPECT_EQ("", CopyOf(archive, "\\F.TXT")) << directory;
    }
    EXPECT_EQ(0, archive->copies);
}

// The viewer's files do not exist yet when the copy is made. They are recorded in advance with an
// empty source, so that they can be deleted later: one copy and two such records make three.
TEST_F(LocalCopiesTest, HelpFilesAlsoRecordTheTwoFilesTheirViewerCreates) {
    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
    archive->AddFile("\\Manual.hlp", "help");
    const std::string copy = CopyOf(archive, "\\Manual.hlp");
    EXPECT_EQ(kTempDirectory + "\\Manual.hlp", copy);
    EXPECT_EQ((std::vector<std::string>{kTempDirectory + "\\Manual.FTS", kTempDirectory + "\\Manual.GID"}),
              [] {
                  std::vector<std::string> paths = CopiesOf("");
                  std::sort(paths.begin(), paths.end());
                  return paths;
              }());
    EXPECT_EQ(3, TemporaryCopyCount());
}

TEST_F(LocalCopiesTest, TheDriverPathIsTakenWhenItNamesAFile) {
    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
    archive->AddFile("\\DOC\\F.TXT", "bytes");
    SimulateDriver("W:\\lc_scratch\\A.~ZP");
    // Not there yet: the copy is used.
    EXPECT_EQ(kTempDirectory + "\\F.TXT", CopyOf(archive, "\\DOC\\F.TXT"));
    ASSERT_TRUE(CreateDirectoryA((kScratch + "\\A.~ZP").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((kScratch + "\\A.~ZP\\DOC").c_str(), nullptr));
    WriteHostFile(kScratch + "\\A.~ZP\\DOC\\F.TXT", "bytes");
    // The driver's path is the served form plus the inner path: "W:\lc_scratch\A.~ZP" and
    // "\DOC\F.TXT". It wins over the copy made a moment ago, and no second copy is made.
    EXPECT_EQ(kScratch + "\\A.~ZP\\DOC\\F.TXT", CopyOf(archive, "\\DOC\\F.TXT"));
    EXPECT_EQ(1, archive->copies);
}

// The served form is that of the outer archive, so a query for it would get the answer 2. The
// count of 0 shows that the nested root is sorted out before any query.
TEST_F(LocalCopiesTest, AFileInANestedContainerIsNeverOfferedToTheDriver) {
    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:\\IN\\B.ZIP:");
    archive->AddFile("\\F.TXT", "bytes");
    SimulateDriver("W:\\lc_scratch\\A.ZIP");
    EXPECT_EQ(kTempDirectory + "\\F.TXT", CopyOf(archive, "\\F.TXT"));
    EXPECT_EQ(0, g_PathQueries);
}

// SimulateDriver is not called here. A missing driver is an ordinary case and must not lead to a
// message.
TEST_F(LocalCopiesTest, WithoutTheDriverTheCopyIsUsedSilently) {
    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
    archive->AddFile("\\F.TXT", "bytes");
    EXPECT_EQ(kTempDirectory + "\\F.TXT", CopyOf(archive, "\\F.TXT"));
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(LocalCopiesTest, ShutdownDeletesTheCopiesAndSchedulesThoseInUse) {
    // The drives the layer sees: only W:, the build folder, fixed.
    FakeDrives drives;
    drives.Set('W', DRIVE_FIXED);
    drives.Install();
    // The layer reaches the temporary copies through these hooks, so shutdown can delete them only
    // once they are set.
    g_FileSystemLayerHooks.temporaryCopyCount = TemporaryCopyCount;
    g_FileSystemLayerHooks.temporaryCopyPath = TemporaryCopyPath;
    g_FileSystemLayerHooks.removeTemporaryCopy = RemoveTemporaryCopy;
    // Stores the drive as its distance from A in the bits from 14 up: W gives 22, and 22 << 14 is
    // 360448. The old bits are cleared first, or they would mix with the new ones.
    g_NumericSettings[0] = (g_NumericSettings[0] & ~kTempDriveMask) | (('W' - 'A') << 14);
    InitFileSystemLayer();
    // Set once more after the initialization, so that the copies go to the test's folder whatever
    // the layer chose.
    SetTempDirectoryPath(Text(kTempDirectory));

    CountingArchive* archive = Archive("W:\\lc_scratch\\A.ZIP:");
    archive->AddFile("\\F.TXT", "bytes");
    archive->AddFile("\\HELD.TXT", "bytes");
    archive->AddFile("\\H.HLP", "help");
    const std::string plain = CopyOf(archive, "\\F.TXT");
    const std::string held = CopyOf(archive, "\\HELD.TXT");
    const std::string help = CopyOf(archive, "\\H.HLP");
    // Recorded when H.HLP was copied, but created only now, as the viewer would do it.
    WriteHostFile(kTempDirectory + "\\H.GID", "made by the viewer");
    // The records must outlive their container: shutdown deletes the copies although the archive
    // is gone by then. The count of live file systems below also depends on this release.
    archive->Lock();
    archive->Release(1);
    archives_.clear();
    // Held open without sharing, so it cannot be deleted now.
    HANDLE file = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);

    ShutdownFileSystemLayer();
    EXPECT_EQ(0, TemporaryCopyCount());
    EXPECT_FALSE(HostFileExists(plain));
    EXPECT_FALSE(HostFileExists(help));
    EXPECT_FALSE(HostFileExists(kTempDirectory + "\\H.GID"));
    EXPECT_TRUE(HostFileExists(held));  // scheduled for the next start of Windows
    EXPECT_TRUE(Questions().Recorded().empty());
    EXPECT_EQ(0, LiveFileSystemCount());
    // Must come before TearDown, which could not remove the file while it is held.
    CloseHandle(file);
    // Hooks, drives, drive table and settings are shared by the whole program, and TearDown does
    // not reset them.
    ResetFileSystemLayerHooks();
    drives.Uninstall();
    ResetDriveTable();
    ResetNumericSettings();
}

}  // namespace
