/*
 * Runs the file system layer through start, settings changes and shutdown inside the task system,
 * with fake drives, in-memory file systems and scripted questions in place of real ones. The
 * fixture installs the drives and the hooks first. A test then sets the drive letter wanted for
 * temporary files, calls InitFileSystemLayer and looks at what ShutdownFileSystemLayer leaves
 * alive. The tests of drive settings skip that start and put their own drives into the list. Where
 * the order of tasks matters, a clock that steps at each reading lets another task in at the
 * switch points.
 */
#include "fs/file_system_layer.h"

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/ticks.h"
#include "foundation/system/utilities.h"
#include "fs/background_job.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/native/temp_files.h"
#include "fs/listing/dir_listing_cache.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/fake_drives.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"

// A program may hold just one definition of this variable, so another test file linked into the
// same program must not repeat this line.
uint32_t FakeClock::now = 0;

namespace {

// What the hooks saw during one test. The fixture holds it as a member, and the test framework
// builds a new fixture for each test, so the counts start at zero.
struct LayerLog {
    // One entry per call, with one bit per drive letter counted from A, so W: alone is 1 << 22.
    std::vector<uint32_t> watcherStarts;
    int watcherStops = 0;
    int wakes = 0;
    // The paths the layer is told are temporary copies. A test fills the list, and the layer
    // shortens it through RemoveCopy.
    std::vector<std::string> copies;
};
// The hook functions take no context argument, so they reach the running test's log through this
// pointer. They use it unchecked: it has to be set before a hook can fire.
LayerLog* g_Log = nullptr;

void RecordWatcherStart(uint32_t mask) { g_Log->watcherStarts.push_back(mask); }
void RecordWatcherStop() { ++g_Log->watcherStops; }
void RecordWake() { ++g_Log->wakes; }
int32_t CopyCount() { return int32_t(g_Log->copies.size()); }
// The string is not released here, so its reference passes to the caller.
RcString CopyPath(int32_t index) {
    RcString path;
    path.InitCStr(g_Log->copies[size_t(index)].c_str());
    return path;
}
// Later entries move down by one, so a caller that deletes while walking has to go from the end or
// stay at the same index.
void RemoveCopy(int32_t index) { g_Log->copies.erase(g_Log->copies.begin() + index); }

// Stands for an archive whose last release has to write something back first. It counts that write
// and then gives up the reference like a plain file system.
class WriteBackFileSystem : public MemoryFileSystem {
public:
    explicit WriteBackFileSystem(const char* root, int* writes) : MemoryFileSystem(root), writes_(writes) {}
    void ReleaseDeferred(int) override {
        // Counted before the release, because Release may delete this object and its members with
        // it.
        ++*writes_;
        // Release(1) also gives up the lock when references remain, so the lock has to be taken
        // first.
        Lock();
        Release(1);
    }

private:
    // Points to a counter owned by the test, which can still be read once the object is gone.
    int* writes_;
};

// A clock that moves on by a step at every reading. With a step above the
// time slice every switch point lets the other tasks run; sleeps and the
// shutdown's waits end without real time passing.
uint32_t g_SteppedNow = 0;
// Ticks added per reading.
uint32_t g_Step = 1;
// Adds first and returns the new time, so two readings in a row always differ by the step, even
// when nothing else happens between them.
uint32_t SteppedClock() { return g_SteppedNow += g_Step; }
// Changes the step and the source but not the time reached so far: the clock runs on from where an
// earlier test left it.
void UseSteppedClock(uint32_t step) {
    g_Step = step;
    SetTickSourceForTesting(SteppedClock);
}

// A write-back that takes half a minute of that clock.
class SlowWriteBack : public MemoryFileSystem {
public:
    SlowWriteBack(const char* root, int* writes) : MemoryFileSystem(root), writes_(writes) {}
    void ReleaseDeferred(int) override {
        // Thirty turns of 1000 ticks make 30000. The yield in each turn gives the waiting shutdown
        // a chance to run, and to give up too early if its patience is shorter than that.
        for (int i = 0; i < 30; ++i) {
            g_SteppedNow += 1000;
            YieldTask();
        }
        // Counted after the last turn, so a count of 1 means the write-back has ended and not
        // merely begun.
        ++*writes_;
        Lock();
        Release(1);
    }

private:
    int* writes_;
};

// Copies a table text into a std::string, so that tests can join the parts of a message with + and
// compare the whole.
std::string T(int id) { return GetText(id).CStr(); }

// 22, used both as the bit number in drive masks and as the index into per-drive tables.
constexpr int kDriveW = 'W' - 'A';

// Base of all tests here. SetUp points g_Log at the log before it installs the hooks, and TearDown
// resets the layer's hooks before it clears the pointer, so none of those hooks meets a null log.
class FileSystemLayerTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        GetText(0);
        ResetFsErrorTextBox();
        ResetNumericSettings();
        drives_.Install();
        g_Log = &log_;
        g_FileSystemLayerHooks.startWatcher = RecordWatcherStart;
        g_FileSystemLayerHooks.stopWatcher = RecordWatcherStop;
        g_FileSystemLayerHooks.temporaryCopyCount = CopyCount;
        g_FileSystemLayerHooks.temporaryCopyPath = CopyPath;
        g_FileSystemLayerHooks.removeTemporaryCopy = RemoveCopy;
        g_Upcalls.wakeMainLoop = RecordWake;
    }
    void TearDown() override {
        ResetFileSystemLayerHooks();
        drives_.Uninstall();
        ResetDriveTable();
        ResetNumericSettings();
        g_Log = nullptr;
        TaskSystemTest::TearDown();
    }

    // Puts the letter's index into the bits from 14 up: 'C' gives 2 << 14 = 0x8000, 'W' gives 22
    // << 14 = 0x58000. The old letter is masked out first, and the other bits of the setting stay
    // as they are.
    static void SetTempDriveSetting(char letter) {
        g_NumericSettings[0] = (g_NumericSettings[0] & ~kTempDriveMask) | ((letter - 'A') << 14);
    }

    // The live count also finds objects that were never registered, so a leaked reference shows
    // there even when the list is empty.
    void ExpectNothingAlive() {
        EXPECT_EQ(0, LiveFileSystemCount());
        EXPECT_EQ(0, RegisteredFileSystemCount());
        EXPECT_EQ(nullptr, GetTempDrive());
        EXPECT_EQ(0, IsFileSystemJobAlive());
    }

    // The build folder is drive W: under the test runner; every other
    // letter is missing unless a test adds it.
    FakeDrives drives_;
    LayerLog log_;
};

TEST_F(FileSystemLayerTest, WithoutAnyDriveThereIsNoTemporaryDriveAndNoMessage) {
    InitFileSystemLayer();
    EXPECT_EQ(0u, GetDriveMask());
    EXPECT_EQ(nullptr, GetTempDrive());
    EXPECT_EQ("", Str(GetTempDirectoryPath()));
    // The watcher is started once even with nothing to watch, with an empty mask, and the stop at
    // shutdown pairs with that start.
    EXPECT_EQ(std::vector<uint32_t>{0u}, log_.watcherStarts);
    EXPECT_TRUE(Questions().Recorded().empty());
    ShutdownFileSystemLayer();
    EXPECT_EQ(1, log_.watcherStops);
    ExpectNothingAlive();
}

TEST_F(FileSystemLayerTest, FixedDrivesAreOpenedWatchedAndAllGoneAfterShutdown) {
    drives_.Set('W', DRIVE_FIXED);
    drives_.Set('A', DRIVE_REMOVABLE);
    SetTempDriveSetting('W');
    InitFileSystemLayer();
    // Bit 22 for W: and bit 0 for A:, together 0x400001. The removable drive is in this mask but
    // not in the one given to the watcher below.
    EXPECT_EQ((1u << kDriveW) | 1u, GetDriveMask());
    FileSystem* w = FindDriveFileSystem('W');
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(nullptr, FindDriveFileSystem('A'));  // removable drives open on demand
    EXPECT_EQ(w, FindFileSystemByRoot(Text("W:")));
    // The drive list holds the one reference. The watch table and the temporary drive point to the
    // same object without counting, so they must let go of it before the list does.
    EXPECT_EQ(1, w->GetReferenceCount());
    EXPECT_EQ(1, w->IsWatched());
    EXPECT_FALSE(w->IsLocked());
    EXPECT_EQ(w, GetWatchedFileSystem(kDriveW));
    EXPECT_EQ(std::vector<uint32_t>{1u << kDriveW}, log_.watcherStarts);
    EXPECT_EQ(w, GetTempDrive());
    EXPECT_EQ("W:", Str(GetTempDirectoryPath()));
    // The fake table has no C:, so this path does not depend on the drives the layer opened.
    EXPECT_EQ("C:\\", Str(GetSystemDirectoryPath()).substr(0, 3));
    EXPECT_TRUE(Questions().Recorded().empty());

    // Started so that the shutdown has a living job to end; ExpectNothingAlive checks that it did.
    StartFileSystemJob();
    EXPECT_EQ(1, IsFileSystemJobAlive());
    ShutdownFileSystemLayer();
    ExpectNothingAlive();
    EXPECT_EQ(nullptr, FindDriveFileSystem('W'));
}

TEST_F(FileSystemLayerTest, AMissingTemporaryDriveFallsBackToTheFirstDriveWithAMessage) {
    drives_.Set('W', DRIVE_FIXED);
    SetTempDriveSetting('C');
    // The message names the drive taken and then the drive wanted. It has to be scripted before
    // the start, because the question comes up inside InitFileSystemLayer.
    Questions().ExpectText(QuestionKind::Message, (T(738) + "W:" + T(739) + "C:" + T(740)).c_str(), IDOK);
    InitFileSystemLayer();
    EXPECT_EQ(FindDriveFileSystem('W'), GetTempDrive());
    ShutdownFileSystemLayer();
    ExpectNothingAlive();
}

TEST_F(FileSystemLayerTest, ShutdownRunsWaitingWriteBacksAndIdleReleases) {
    drives_.Set('W', DRIVE_FIXED);
    SetTempDriveSetting('W');
    InitFileSystemLayer();
    int writes = 0;
    WriteBackFileSystem* archive = new WriteBackFileSystem("W:\\A.ZIP:", &writes);
    RegisterFileSystem(archive);
    // Due 100000 ticks from now, so the write-back should run because of the shutdown and not
    // because its time has come.
    QueueDeferredRelease(archive, GetCoarseTicks() + 100000);
    archive->Release(0);  // the queue's reference is the last one now
    MemoryFileSystem* idle = MemoryFileSystem::Create("W:\\B.ZIP:", 1, true);
    // With a count of 1 this does not delete the object but notes a release for later.
    idle->ReleaseWhenIdle();
    // Just the idle release is counted here; the queued write-back is kept apart from this number.
    EXPECT_EQ(1, PendingDeferredReleases());

    ShutdownFileSystemLayer();
    EXPECT_EQ(1, writes);
    EXPECT_EQ(0, PendingDeferredReleases());
    ExpectNothingAlive();
}

TEST_F(FileSystemLayerTest, ShutdownWaitsForAWriteBackThatTakesLong) {
    drives_.Set('W', DRIVE_FIXED);
    SetTempDriveSetting('W');
    InitFileSystemLayer();
    // Switched before the due time is worked out, so that no reading of the earlier clock enters
    // it.
    UseSteppedClock(1);
    int writes = 0;
    SlowWriteBack* archive = new SlowWriteBack("W:\\A.ZIP:", &writes);
    RegisterFileSystem(archive);
    // The due time lies well beyond the 30000 ticks the write-back takes, so it does not come due
    // by itself in the meantime.
    QueueDeferredRelease(archive, GetCoarseTicks() + 100000);
    archive->Release(0);

    ShutdownFileSystemLayer();
    EXPECT_EQ(1, writes);
    // A layer that went on without it leaves the write-back running.
    ASSERT_TRUE(RunUntil([&] { return writes == 1; }));
    ExpectNothingAlive();
}

// Processes started together must not walk the same sequence of temporary
// names, or each takes the other's files; the linear generator, restarted
// from one seed by every run, gave every run the same first name.
TEST_F(FileSystemLayerTest, EveryStartBeginsTheTemporaryNamesElsewhere) {
    drives_.Set('W', DRIVE_FIXED);
    SetTempDriveSetting('W');
    std::vector<std::string> firstNames;
    // Each run's name is compared with those of all earlier runs: 1 with 2, then 1 and 2 with 3.
    for (int run = 0; run < 3; ++run) {
        SeedRandom(0);  // as at the start of a fresh process
        InitFileSystemLayer();
        FileNameString name = MakeTempFileName(1);
        // Copied out before the release, after which the name must not be read.
        const std::string text = name.CStr();
        name.Release();
        ShutdownFileSystemLayer();
        ExpectNothingAlive();
        for (const std::string& earlier : firstNames) EXPECT_NE(earlier, text) << run;
        firstNames.push_back(text);
    }
}

TEST_F(FileSystemLayerTest, TheTemporaryDriveIsAlwaysADriveOfTheDriveList) {
    drives_.Set('W', DRIVE_FIXED);
    SetTempDriveSetting('W');
    InitFileSystemLayer();
    // The large step makes the shutdown give way at its switch points, so the task below sees the
    // states in between.
    UseSteppedClock(100);
    // Another task looks at the temporary drive at every switch point of
    // the shutdown.
    static bool s_Stop;
    // Static because a lambda passed as a plain function pointer cannot capture locals. For the
    // same reason they are set by hand, as a repeated test would find the old values.
    static bool s_Ended;
    static bool s_Released;
    s_Stop = false;
    s_Ended = false;
    s_Released = false;
    CreateTask(
        [](void*) {
            while (!s_Stop) {
                FileSystem* temp = GetTempDrive();
                // A temporary drive that is set but no longer in the list would be a pointer to a
                // file system already let go. The shutdown therefore has to clear the temporary
                // drive first.
                if (temp != nullptr && FindDriveFileSystem('W') != temp) s_Released = true;
                YieldTask();
            }
            s_Ended = true;
        },
        nullptr, kTaskOrdinary);
    ShutdownFileSystemLayer();
    s_Stop = true;
    // The task must have left its loop before the fixture takes the task system down.
    ASSERT_TRUE(RunUntil([] { return s_Ended; }));
    EXPECT_FALSE(s_Released);
    ExpectNothingAlive();
}

TEST_F(FileSystemLayerTest, TemporaryCopiesAreDeletedOrScheduledAtShutdown) {
    char folder[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, folder));
    std::string base = std::string(folder) + "vel_layer_test_";
    std::vector<std::string> files = {base + "1.txt", base + "2.txt", base + "held.txt"};
    for (const std::string& file : files) {
        // Made read-only on purpose: Windows refuses to delete such a file, so the layer has to
        // clear the attribute before it deletes.
        HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_READONLY, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, handle);
        CloseHandle(handle);
    }
    // Held open without sharing, so it cannot be deleted now.
    HANDLE held = CreateFileA(files[2].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    // The missing file stands between two that exist, so stopping at the first failure would leave
    // 2.txt behind.
    log_.copies = {files[0], base + "already-gone.txt", files[1], files[2]};

    InitFileSystemLayer();
    ShutdownFileSystemLayer();
    // The held file's entry goes too, although the file itself could not be deleted.
    EXPECT_TRUE(log_.copies.empty());
    // This value means that the attributes could not be read, here because the file is gone.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(files[0].c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(files[1].c_str()));
    EXPECT_TRUE(Questions().Recorded().empty());
    // The delete below fails while the handle is open or the file is read-only, so both are undone
    // first.
    CloseHandle(held);
    SetFileAttributesA(files[2].c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(files[2].c_str());
    ExpectNothingAlive();
}

TEST_F(FileSystemLayerTest, RenameLinesGoIntoTheRenameSectionOrANewOne) {
    const std::string nl = T(748);
    const std::string line = T(749);
    Text paths[] = {Text("C:\\TEMP\\A.TXT"), Text("C:\\TEMP\\B~1.TXT")};
    RcString list[] = {paths[0], paths[1]};
    // In the first case the new lines go straight after the header, above OLD=1, and the header's
    // own line break ends up behind them. Without a section the header is appended at the end, and
    // an empty text gets no line break in front of it.
    const std::pair<std::string, std::string> cases[] = {
        {"[boot]\r\nx=1\r\n[rename]\r\nOLD=1\r\n",
         "[boot]\r\nx=1\r\n[rename]" + nl + line + "C:\\TEMP\\A.TXT" + nl + line + "C:\\TEMP\\B~1.TXT" + nl +
             "\r\nOLD=1\r\n"},
        {"[boot]\r\nx=1\r\n",
         "[boot]\r\nx=1\r\n" + T(747) + nl + line + "C:\\TEMP\\A.TXT" + nl + line + "C:\\TEMP\\B~1.TXT" + nl},
        {"", T(747) + nl + line + "C:\\TEMP\\A.TXT" + nl + line + "C:\\TEMP\\B~1.TXT" + nl},
    };
    for (const auto& c : cases) {
        RcString result = InsertRenameLines(Text(c.first), list, 2);
        EXPECT_EQ(c.second, Str(result));
        result.Release();
    }
}

// Adds drives straight to the drive list without starting the layer, so a test picks each drive's
// kind and listing policy itself.
class DriveSettingsTest : public FileSystemLayerTest {
protected:
    void TearDown() override {
        // The list gives up its references before the base class resets the drive table.
        for (MemoryFileSystem* drive : drives_) RemoveDriveFileSystem(drive);
        FileSystemLayerTest::TearDown();
    }

    // A drive-list file system of the letter with the given table kind.
    MemoryFileSystem* AddDrive(char letter, int32_t kind, int32_t policy) {
        MemoryFileSystem* drive = MemoryFileSystem::Create((std::string(1, letter) + ":").c_str(), 1, true);
        drive->SetListingPolicy(policy);
        SetDriveTableKind(letter - 'A', kind);
        // The list takes over the reference from Create, so the returned pointer is good only
        // until the drive is removed.
        AddDriveFileSystem(drive);
        drives_.push_back(drive);
        return drive;
    }

    // An unused listing of the drive's root stays cached (policy 1 or 3).
    static void CacheRoot(MemoryFileSystem* drive) {
        FileNameString root = MemPath(drive, "");
        // The lock covers both getting the listing and giving it back. Given back at once, it has
        // no user and stays only because the policy keeps it.
        drive->Lock();
        drive->ReleaseListing(drive->GetListing(root, 0));
        drive->Unlock();
        root.Release();
    }

    // Hides the base class's member of the same name: in this class the name means the test's own
    // drives, not the fake drive table.
    std::vector<MemoryFileSystem*> drives_;
};

TEST_F(DriveSettingsTest, ListingPoliciesFollowTheSettingsAndUnusedListingsGo) {
    MemoryFileSystem* fixed = AddDrive('F', kDriveKindFixed, 1);
    MemoryFileSystem* watched = AddDrive('G', kDriveKindFixed, 3);
    MemoryFileSystem* network = AddDrive('N', kDriveKindNetwork, 1);
    SetTempDriveSetting('F');
    CacheRoot(fixed);
    CacheRoot(network);
    // Read after the caching above, so that calls made there do not count as calls of
    // ApplyDriveSettings.
    int invalidated = fixed->CallCount(MemOp::InvalidateVolumeInfo);

    // With both bits set, the fixed drives lose the lowest bit of their policy: 1 becomes 0 and 3
    // becomes 2. Bit 0x40 is clear, so the network drive keeps policy 1 and its cached listing.
    g_NumericSettings[0] = (g_NumericSettings[0] & ~0x70) | 0x10 | 0x20;
    ApplyDriveSettings();
    EXPECT_EQ(0, fixed->GetListingPolicy());
    EXPECT_EQ(2, watched->GetListingPolicy());
    EXPECT_EQ(1, network->GetListingPolicy());
    EXPECT_EQ(0, fixed->GetListings()->Count());
    EXPECT_EQ(invalidated + 1, fixed->CallCount(MemOp::InvalidateVolumeInfo));
    EXPECT_EQ(1, network->GetListings()->Count());
    EXPECT_EQ(fixed, GetTempDrive());

    // The reverse: the fixed drives get the lowest bit back, 0 to 1 and 2 to 3, while the network
    // drive goes from 1 to 0 and drops its listing.
    g_NumericSettings[0] = (g_NumericSettings[0] & ~(0x10 | 0x20)) | 0x40;
    ApplyDriveSettings();
    EXPECT_EQ(1, fixed->GetListingPolicy());
    EXPECT_EQ(3, watched->GetListingPolicy());
    EXPECT_EQ(0, network->GetListingPolicy());
    EXPECT_EQ(0, network->GetListings()->Count());
    EXPECT_TRUE(Questions().Recorded().empty());
}

// A drive that leaves the drive list at the k-th switch point of a call, for
// every k: whatever the call still changes afterwards is a change of a
// drive it no longer owns.
struct LeavingDrive {
    MemoryFileSystem* drive = nullptr;
    // The turn at which the drive leaves, counted from 1.
    int act = 0;
    int turns = 0;
    bool armed = false;
    bool stop = false;
    bool ended = false;
    bool left = false;

    static void Task(void* argument) {
        LeavingDrive* self = static_cast<LeavingDrive*>(argument);
        while (!self->stop) {
            // Turns count only while the call under test runs, and the equality lets the drive
            // leave once at most.
            if (self->armed && ++self->turns == self->act) {
                // Marked, then out of the list, with no switch between.
                self->drive->SetListingPolicy(9);
                RemoveDriveFileSystem(self->drive);
                self->left = true;
            }
            YieldTask();
        }
        // Set as the last access to the struct, which lives on the test's stack and may go as soon
        // as the test sees this flag.
        self->ended = true;
    }
};

TEST_F(DriveSettingsTest, ADriveThatLeavesTheListMeanwhileIsLeftAlone) {
    AddDrive('F', kDriveKindFixed, 1);
    SetTempDriveSetting('F');
    g_NumericSettings[0] |= 0x40;  // network drives drop their listings
    UseSteppedClock(100);
    bool swept = false;
    // Each round moves the leaving one switch point later, until a round in which the call ends
    // first. The bound only keeps a call that never gets there from looping forever.
    for (int k = 1; k < 2000 && !swept; ++k) {
        SCOPED_TRACE(k);
        MemoryFileSystem* network = MemoryFileSystem::Create("N:", 1, true);
        network->AddRef();  // the test's own, besides the list's
        SetDriveTableKind('N' - 'A', kDriveKindNetwork);
        AddDriveFileSystem(network);
        LeavingDrive leaving;
        leaving.drive = network;
        leaving.act = k;
        CreateTask(LeavingDrive::Task, &leaving, kTaskOrdinary);
        // Armed last, so that turns before the call are not counted.
        leaving.armed = true;
        ApplyDriveSettings();
        leaving.armed = false;
        leaving.stop = true;
        ASSERT_TRUE(RunUntil([&] { return leaving.ended; }));
        if (leaving.left) {
            // The mark set by the task must still be there; a 0 would mean the call wrote to a
            // drive that had left.
            EXPECT_EQ(9, network->GetListingPolicy());
        } else {
            EXPECT_EQ(0, network->GetListingPolicy());
            swept = true;  // the call ended before the k-th switch point
            RemoveDriveFileSystem(network);
        }
        // The list's reference is gone on both paths, so a higher count would be one that
        // ApplyDriveSettings took and kept.
        EXPECT_EQ(1, network->GetReferenceCount());
        EXPECT_FALSE(network->IsLocked());
        network->Release(0);
    }
    EXPECT_TRUE(swept);
}

TEST_F(DriveSettingsTest, TheTemporaryDriveMustBeAFixedDriveOrRamDisk) {
    MemoryFileSystem* fixed = AddDrive('F', kDriveKindFixed, 1);
    AddDrive('N', kDriveKindNetwork, 1);
    AddDrive('R', kDriveKindRamDisk, 1);
    SetTempDriveSetting('F');
    ApplyDriveSettings();
    EXPECT_EQ(fixed, GetTempDrive());

    // N: is in the list but is a network drive, so the drive in use, F:, stays and the message
    // names both. Q: below is not in the list at all and ends the same way.
    SetTempDriveSetting('N');
    Questions().ExpectText(QuestionKind::Message, (T(738) + "F:" + T(739) + "N:" + T(740)).c_str(), IDOK);
    ApplyDriveSettings();
    EXPECT_EQ(fixed, GetTempDrive());
    SetTempDriveSetting('Q');
    Questions().ExpectText(QuestionKind::Message, (T(738) + "F:" + T(739) + "Q:" + T(740)).c_str(), IDOK);
    ApplyDriveSettings();

    SetTempDriveSetting('R');
    ApplyDriveSettings();
    EXPECT_EQ(FindDriveFileSystem('R'), GetTempDrive());

    // With no drive in use there is nothing to keep. F: and R: are in the list, yet neither is
    // picked, and the message starts with text 737, which names no drive taken.
    SetTempDrive(nullptr);
    SetTempDriveSetting('Q');
    Questions().ExpectText(QuestionKind::Message, (T(737) + T(739) + "Q:" + T(740)).c_str(), IDOK);
    ApplyDriveSettings();
    EXPECT_EQ(nullptr, GetTempDrive());
}

TEST_F(DriveSettingsTest, CompressedDrivesAreRereadAtOnce) {
    SetTempDriveSetting('F');
    MemoryFileSystem* packed = AddDrive('F', kDriveKindFixed, 1);
    // Of the two drives only this one counts as compressed, so G: shows that the others are left
    // alone.
    packed->SetCompressionKindForTest(2);
    AddDrive('G', kDriveKindFixed, 1);
    RefreshCompressedDrives();
    EXPECT_EQ(packed, GetWatchedFileSystem('F' - 'A'));
    EXPECT_EQ(kRefreshStart, GetDriveRefreshState('F' - 'A'));
    EXPECT_EQ(nullptr, GetWatchedFileSystem('G' - 'A'));
    EXPECT_EQ(kRefreshIdle, GetDriveRefreshState('G' - 'A'));
    // The main loop is woken once, so the new reading need not wait for some other event.
    EXPECT_EQ(1, log_.wakes);
}

}  // namespace
