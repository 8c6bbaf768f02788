/*
 * Runs the drive rescan against fake drives and checks what it leaves in the drive table, the
 * drive list and the file systems. A test first sets what the fake system reports, then either
 * sends a device message or starts the rescan task, and lets cooperative tasks run by yielding.
 * The fake clock moves only when the tests advance it, so waits for a settling medium cost no real
 * time. Hooks record icon requests and table changes through one global log pointer, which is
 * valid only between SetUp and TearDown.
 */
#include "fs/drives/drive_rescan.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_table.h"
#include "fs/background_job.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/path_normalizer.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/fake_drives.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/string_helpers.h"

// The drive table tests define this static member too, so the two files have to be linked into
// separate test programs.
uint32_t FakeClock::now = 0;

namespace {

constexpr int kDriveW = 'W' - 'A';  // the build folder under the test runner

// What the rescan's hooks were asked.
struct HookLog {
    std::vector<std::string> iconRoots;
    std::vector<uint32_t> iconTimes;  // fake milliseconds of each icon request
    int32_t nextIconId = 500;
    std::vector<uint32_t> changedGenerations;
};
// The hooks are plain functions without a context argument, so they reach the current test's log
// through this pointer. They dereference it unchecked and must not run while it is null.
HookLog* g_Log = nullptr;

// LoadIconA with a null instance returns shared system icons, so nobody has to destroy the handles
// given out here.
int FakeShellIcons(const char* root, HICON* smallIcon, HICON* largeIcon) {
    g_Log->iconRoots.push_back(root);
    g_Log->iconTimes.push_back(FakeClock::now);
    *smallIcon = LoadIconA(nullptr, IDI_APPLICATION);
    *largeIcon = LoadIconA(nullptr, IDI_APPLICATION);
    return 1;
}
// Ids count up from 500, so the first icon added in a test can be recognised by that number.
int32_t FakeAddIcon(HICON, HICON) { return g_Log->nextIconId++; }
void RecordTableChange(uint32_t generation) { g_Log->changedGenerations.push_back(generation); }

// An open of a SUBST drive root that stays in progress until released.
bool g_HoldOpen = false;
// Raised before the wait in HeldSubstOpen, so a value of 1 tells a test that the open has begun
// and is still held.
int g_OpensStarted = 0;
// Keeps yielding while g_HoldOpen is set, which lets the rescan run in the middle of the open.
// Once released it fails with an error and a null result, so no file system enters the test.
FileSystem* HeldSubstOpen(const RcString&, const RcString&) {
    ++g_OpensStarted;
    while (g_HoldOpen) YieldTask();
    SetTaskError(kErrDriveInaccessible);
    return nullptr;
}
// The argument is a pointer to the caller's RcString, which has to stay alive until the open has
// ended. The expected error is cleared so that the task does not end with it pending.
void OpenRootTask(void* root) {
    FileSystem* fileSystem = OpenFileSystem(*static_cast<RcString*>(root), kCreateNever);
    EXPECT_EQ(nullptr, fileSystem);
    SetTaskError(kErrNone);
}

bool g_RescanDone = false;
// Wraps the rescan task to get a completion flag, since RunRescan has to know when this particular
// task is through.
void RescanAndNote(void* mask) {
    RescanDrivesTask(mask);
    g_RescanDone = true;
}

class DriveRescanTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        // Asking for one text loads the text table, and the character tables come with it; path
        // and drive code needs them.
        GetText(0);
        InstallPathNormalizer();
        ResetNumericSettings();
        ResetDriveTable();
        FakeClock::Install(100000);
        // The fake system must be in place before the probe at the end of SetUp, or that probe
        // would ask the real machine about its drives.
        fake_.Install();
        g_Log = &log_;
        g_DriveRescanHooks.extractShellIcons = FakeShellIcons;
        g_DriveRescanHooks.addIcon = FakeAddIcon;
        g_DriveRescanHooks.driveTableChanged = RecordTableChange;
        g_HoldOpen = false;
        g_OpensStarted = 0;
        // The table is built, as after start-up, with no drive present.
        DriveTable::ProbeDrive(0);
    }
    void TearDown() override {
        // The drive list gives its file systems back as at shutdown.
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            if (FileSystem* fileSystem = FindDriveFileSystem(letter)) RemoveDriveFileSystem(fileSystem);
        }
        // The hooks go back to their defaults before g_Log becomes null, because the fakes would
        // write through it.
        ResetFactoryHooks();
        ResetDriveRescanHooks();
        fake_.Uninstall();
        ResetDriveTable();
        ResetNumericSettings();
        g_Log = nullptr;
        TaskSystemTest::TearDown();
    }

    // The system has the drive now, and the table knows it.
    void Present(char letter, UINT type) {
        fake_.Set(letter, type);
        DriveTable::ProbeDrive(letter - 'A');
    }

    // A drive-list file system of the letter (the list holds its reference).
    MemoryFileSystem* Listed(char letter) {
        MemoryFileSystem* drive = MemoryFileSystem::Create((std::string(1, letter) + ":").c_str(), 1, true);
        AddDriveFileSystem(drive);
        return drive;
    }

    // Runs a rescan task to its end; the fake clock moves on while it sleeps.
    void RunRescan(uint32_t refreshMask) {
        g_RescanDone = false;
        CreateTask(RescanAndNote, reinterpret_cast<void*>(uintptr_t{refreshMask}), kTaskOrdinary);
        for (int turn = 0; turn < 10000 && !g_RescanDone; ++turn) {
            YieldTask();
            FakeClock::now += 100;
        }
        ASSERT_TRUE(g_RescanDone);
    }

    // Lets the tasks started by a device message run to their end.
    void RunUntilTasksEnd(int baseline) {
        for (int turn = 0; turn < 10000 && TaskCount() > baseline; ++turn) {
            YieldTask();
            FakeClock::now += 100;
        }
        ASSERT_EQ(baseline, TaskCount());
    }

    FakeDrives fake_;
    HookLog log_;
};

TEST_F(DriveRescanTest, ANewDriveIsProbedOpenedAndGetsItsIconsAfterTheMediumSettled) {
    Present('C', DRIVE_FIXED);
    uint32_t driveGeneration = DriveGeneration();
    uint32_t volumeGeneration = VolumeGeneration();
    // Only the fake system learns of W: here; the table does not have it yet, which is what makes
    // it a new drive to the rescan.
    fake_.Set('W', DRIVE_FIXED);
    uint32_t start = FakeClock::now;

    int tasks = TaskCount();
    OnDeviceArrival(1u << kDriveW);
    RunUntilTasksEnd(tasks);

    EXPECT_EQ(1, IsDriveIndexPresent(kDriveW));
    EXPECT_EQ(kDriveKindFixed, GetDriveTableKind(kDriveW));
    FileSystem* w = FindDriveFileSystem('W');
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(kFsKindNative, w->GetKind());
    EXPECT_EQ(1, w->GetReferenceCount());
    EXPECT_FALSE(w->IsLocked());
    EXPECT_EQ(3, w->GetListingPolicy());
    // Drives that appear later are not watched for changes.
    EXPECT_EQ(nullptr, GetWatchedFileSystem(kDriveW));
    ASSERT_EQ(std::vector<std::string>{"W:\\"}, log_.iconRoots);
    // Measured from before the message: the icon may be read only once the settling time has
    // passed on the fake clock.
    EXPECT_GE(log_.iconTimes[0] - start, kMediumSettleMs);
    EXPECT_EQ(500, GetDriveIconId(kDriveW));
    // One rescan counts as one table change, and the hook is told the new generation, not the old
    // one.
    EXPECT_EQ(driveGeneration + 1, DriveGeneration());
    EXPECT_NE(volumeGeneration, VolumeGeneration());
    EXPECT_EQ(std::vector<uint32_t>{driveGeneration + 1}, log_.changedGenerations);
}

TEST_F(DriveRescanTest, DrivesOpenedLaterDropTheirListingsWhenTheSettingsSaySo) {
    // With this bit set the new drive gets listing policy 2; without it, as in the test before, it
    // gets 3.
    g_NumericSettings[0] |= 0x20;
    fake_.Set('W', DRIVE_FIXED);
    RunRescan(0);
    FileSystem* w = FindDriveFileSystem('W');
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(2, w->GetListingPolicy());
}

TEST_F(DriveRescanTest, ANewRemovableOrNetworkDriveIsProbedButNotOpened) {
    fake_.connections = {{"N:", "\\\\SERVER\\SHARE"}};
    fake_.Set('A', DRIVE_REMOVABLE);
    fake_.Set('N', DRIVE_REMOTE);
    RunRescan(0);
    // A: is bit 0 and N: is bit 13, so the expected mask is 0x2001.
    EXPECT_EQ(1u | (1u << ('N' - 'A')), GetDriveMask());
    EXPECT_EQ(kDriveKindRemovable, GetDriveTableKind(0));
    EXPECT_EQ(kDriveKindNetwork, GetDriveTableKind('N' - 'A'));
    EXPECT_EQ(nullptr, FindDriveFileSystem('A'));
    EXPECT_EQ(nullptr, FindDriveFileSystem('N'));
    RcString name = GetDriveNetworkName('N' - 'A');
    // The stored name turns \\SERVER\SHARE round: share first, then text 658, then the server.
    EXPECT_EQ("SHARE" + std::string(GetText(658).CStr()) + "SERVER", Str(name));
    name.Release();
    EXPECT_EQ((std::vector<std::string>{"A:\\", "N:\\"}), log_.iconRoots);
}

// One row describes who uses N: when it vanishes; dropped is the outcome expected for the table,
// the list and the watch state alike.
struct VanishCase {
    const char* name;
    UINT type;
    bool listed;       // has a drive-list file system
    bool heldElsewhere;  // someone else holds a reference too
    bool locked;
    bool tempDrive;    // the layer creates its temporary files there
    bool dropped;      // leaves the present drives
};

TEST_F(DriveRescanTest, AVanishedDriveIsDroppedOnlyWhenNothingButTheDriveListUsesIt) {
    const VanishCase cases[] = {
        {"network, only the list", DRIVE_REMOTE, true, false, false, false, true},
        {"removable, only the list", DRIVE_REMOVABLE, true, false, false, false, true},
        {"network held by a window", DRIVE_REMOTE, true, true, false, false, false},
        {"network locked by a task", DRIVE_REMOTE, true, false, true, false, false},
        {"network holding the temporary files", DRIVE_REMOTE, true, false, false, true, false},
        {"fixed drive", DRIVE_FIXED, true, false, false, false, false},
        {"RAM disk", DRIVE_RAMDISK, true, false, false, false, false},
        {"never opened", DRIVE_REMOTE, false, false, false, false, true},
    };
    fake_.connections = {{"N:", "\\\\SERVER\\SHARE"}};
    const int n = 'N' - 'A';
    for (const VanishCase& c : cases) {
        SCOPED_TRACE(c.name);
        // For the network rows the probe also stores the connection name, so its later presence or
        // absence shows whether the entry was cleared.
        Present('N', c.type);
        MemoryFileSystem* drive = c.listed ? Listed('N') : nullptr;
        if (drive) {
            SetWatchedFileSystem(n, drive);
            // A state other than idle serves as a marker: dropping the drive must reset it,
            // keeping the drive must leave it alone.
            SetDriveRefreshState(n, kRefreshStart);
            if (c.heldElsewhere) drive->AddRef();
            if (c.locked) drive->Lock();
            if (c.tempDrive) SetTempDrive(drive);
        }
        int32_t live = LiveFileSystemCount();
        uint32_t generation = DriveGeneration();
        int tasks = TaskCount();

        // Only the system's answer changes. The table still holds N:, and that difference is what
        // the rescan has to find.
        fake_.types[n] = DRIVE_NO_ROOT_DIR;
        OnDeviceRemoval(1u << n);
        // What stays is decided before the rescan waits for any lock.
        for (int i = 0; i < 20; ++i) YieldTask();
        // The clock has not moved during these yields, so the decision cannot depend on the
        // settling time either.
        EXPECT_EQ(c.dropped ? 0 : 1, IsDriveIndexPresent(n));
        // The lock must be given up before the loop below, which waits for the rescan to end and
        // would run out of turns if the rescan were still waiting for it.
        if (c.locked) drive->Unlock();
        RunUntilTasksEnd(tasks);

        EXPECT_EQ(c.dropped ? 0 : 1, IsDriveIndexPresent(n));
        EXPECT_EQ(c.dropped, GetDriveTableKind(n) == kDriveKindNone);
        EXPECT_EQ(!c.dropped && c.type == DRIVE_REMOTE ? 1 : 0, HasDriveNetworkName(n));
        // The generation goes up by one for every row, also when the drive stays.
        EXPECT_EQ(generation + 1, DriveGeneration());
        if (drive) {
            EXPECT_EQ(c.dropped ? nullptr : drive, FindDriveFileSystem('N'));
            // A dropped drive loses its last reference and is destroyed. From here on the pointer
            // may be used only in the rows that keep the drive.
            EXPECT_EQ(c.dropped ? live - 1 : live, LiveFileSystemCount());
            EXPECT_EQ(c.dropped ? nullptr : drive, GetWatchedFileSystem(n));
            EXPECT_EQ(c.dropped ? kRefreshIdle : kRefreshStart, GetDriveRefreshState(n));
            if (c.heldElsewhere) drive->Release(0);
            if (!c.dropped) {
                // The test takes a reference of its own so that the object outlives its removal
                // from the list. In the held row the count runs 2, 1 after the outside holder lets
                // go, 2 here, 1 after the removal and 0 at the end.
                drive->AddRef();
                RemoveDriveFileSystem(drive);
                drive->Release(0);
            }
        }
        // Takes N: out of all shared state by hand, since the next row reuses the letter and the
        // pointers set above may now refer to a destroyed file system.
        SetTempDrive(nullptr);
        SetWatchedFileSystem(n, nullptr);
        SetDriveRefreshState(n, kRefreshIdle);
        RemovePresentDrive(n);
        SetDriveTableKind(n, kDriveKindNone);
        ClearDriveNetworkName(n);
    }
}

TEST_F(DriveRescanTest, ACdRomWhoseDiscLeftKeepsItsLetterAndIsRefreshed) {
    Present('D', DRIVE_CDROM);
    MemoryFileSystem* cd = Listed('D');
    int invalidated = cd->CallCount(MemOp::InvalidateVolumeInfo);
    uint32_t generation = DriveGeneration();
    uint32_t start = FakeClock::now;

    // The letter stays with the system; only the medium went.
    int tasks = TaskCount();
    // Bit 3 is D:. The fake system still reports a CD-ROM drive there, so the rescan refreshes it
    // instead of treating it as gone.
    OnDeviceRemoval(1u << 3);
    RunUntilTasksEnd(tasks);

    EXPECT_EQ(1, IsDriveIndexPresent(3));
    EXPECT_EQ(kDriveKindCdRom, GetDriveTableKind(3));
    EXPECT_EQ(cd, FindDriveFileSystem('D'));
    EXPECT_EQ(1, cd->GetReferenceCount());
    EXPECT_FALSE(cd->IsLocked());
    EXPECT_EQ(invalidated + 1, cd->CallCount(MemOp::InvalidateVolumeInfo));
    ASSERT_EQ(std::vector<std::string>{"D:\\"}, log_.iconRoots);
    EXPECT_GE(log_.iconTimes[0] - start, kMediumSettleMs);
    EXPECT_EQ(generation + 1, DriveGeneration());
}

TEST_F(DriveRescanTest, ArrivalWatchesAPresentDrivesNativeFileSystemAndRereadsItNow) {
    int wakes = 0;
    static int* s_Wakes;
    s_Wakes = &wakes;
    // A lambda without captures converts to a plain function pointer, which is why the counter is
    // reached through a static pointer.
    g_Upcalls.wakeMainLoop = [] { ++*s_Wakes; };
    fake_.connections = {{"N:", "\\\\OLD\\SHARE"}};
    Present('N', DRIVE_REMOTE);
    MemoryFileSystem* drive = Listed('N');
    // Changed after the probe, so the table still holds the name with OLD until the rescan reads
    // the connection again.
    fake_.connections = {{"N:", "\\\\NEW\\SHARE"}};

    int invalidated = drive->CallCount(MemOp::InvalidateVolumeInfo);
    int tasks = TaskCount();
    OnDeviceArrival(1u << ('N' - 'A'));
    // No yield has happened yet: the watch and the refresh request are made by the message handler
    // itself, not by the rescan task.
    EXPECT_EQ(drive, GetWatchedFileSystem('N' - 'A'));
    EXPECT_EQ(kRefreshStart, GetDriveRefreshState('N' - 'A'));
    // Once for the drive, once by the task system for the rescan task.
    EXPECT_EQ(2, wakes);
    RunUntilTasksEnd(tasks);
    // The connection is read again.
    RcString name = GetDriveNetworkName('N' - 'A');
    EXPECT_EQ("SHARE" + std::string(GetText(658).CStr()) + "NEW", Str(name));
    name.Release();
    EXPECT_EQ(std::vector<std::string>{"N:\\"}, log_.iconRoots);
    EXPECT_EQ(invalidated + 1, drive->CallCount(MemOp::InvalidateVolumeInfo));
}

TEST_F(DriveRescanTest, MessagesAboutUnknownDrivesStartNoRescan) {
    Present('C', DRIVE_FIXED);
    int tasks = TaskCount();
    // Bit 5 is F:, which the table does not hold.
    OnDeviceRemoval(1u << 5);
    OnDeviceRemoval(0);
    OnDeviceArrival(0);
    // Z: is bit 25, and this mask sets only bits 26 to 31.
    OnDeviceArrival(0xFC000000u);  // bits beyond Z:
    EXPECT_EQ(tasks, TaskCount());
}

TEST_F(DriveRescanTest, ADriveWhoseRootIsBeingOpenedStaysPresentUntilTheOpenEnds) {
    const int q = 'Q' - 'A';
    Present('Q', DRIVE_FIXED);
    // Set after the probe on purpose. The table keeps Q: as a fixed drive, while the open sees a
    // SUBST target and goes to the held hook.
    fake_.devices['Q'] = "\\??\\W:\\";
    g_FactoryHooks.openSubst = HeldSubstOpen;
    g_HoldOpen = true;
    Text root("Q:");
    CreateTask(OpenRootTask, const_cast<RcString*>(&root.s), kTaskOrdinary);
    ASSERT_TRUE(RunUntil([] { return g_OpensStarted == 1; }, 1000));
    ASSERT_EQ(1, IsRootBeingOpened(root));

    fake_.types[q] = DRIVE_NO_ROOT_DIR;
    RunRescan(0);
    EXPECT_EQ(1, IsDriveIndexPresent(q));
    EXPECT_EQ(kDriveKindFixed, GetDriveTableKind(q));

    g_HoldOpen = false;
    // The task reads root, a local of this test, so the open must have ended before the test
    // returns.
    ASSERT_TRUE(RunUntil([&root] { return IsRootBeingOpened(root) == 0; }, 1000));
    // With the open finished nothing keeps Q: any more, and the same rescan that spared it before
    // now drops it.
    RunRescan(0);
    EXPECT_EQ(0, IsDriveIndexPresent(q));
    EXPECT_EQ(kDriveKindNone, GetDriveTableKind(q));
}

TEST_F(DriveRescanTest, AVanishedDriveStaysWhileTheJobRereadsIt) {
    const int n = 'N' - 'A';
    fake_.connections = {{"N:", "\\\\SERVER\\SHARE"}};
    Present('N', DRIVE_REMOTE);
    MemoryFileSystem* drive = Listed('N');
    drive->SetListingPolicy(3);
    // The empty path asks for the root listing. The listing comes back locked and has to be
    // released before the job can use the drive.
    DirListingCache* root = GetListingLocked(drive, "");
    ListingWatcher window;
    window.Watch(root);
    ReleaseListingLocked(drive, root);
    // Added after the listing was read, so the re-read has exactly one difference to report to the
    // window.
    drive->AddFile("\\NEW.TXT");
    SetWatchedFileSystem(n, drive);
    RequestDriveRefresh(n);

    // The connection goes; a rescan waits for its turn. The job's slice is
    // used up, so the rescan runs at the job's first switch point.
    fake_.Remove('N');
    int tasks = TaskCount();
    CreateTask(RescanDrivesTask, nullptr, kTaskOrdinary);
    FakeClock::now += 1000;
    // The job runs in the test's own task, and the rescan gets its turn in the middle of it. The
    // result 1 says that a drive was refreshed.
    EXPECT_EQ(1, RefreshOneDrive());
    RunUntilTasksEnd(tasks);

    EXPECT_EQ(1, window.Count(kEventAdded));
    EXPECT_EQ(drive, FindDriveFileSystem('N'));
    EXPECT_EQ(1, IsDriveIndexPresent(n));
    // Both the job and the rescan must have returned their references and locks; only the drive
    // list's reference is left.
    EXPECT_EQ(1, drive->GetReferenceCount());
    EXPECT_FALSE(drive->IsLocked());
    window.Leave();
    SetWatchedFileSystem(n, nullptr);
}

TEST_F(DriveRescanTest, DeviceMessagesLetNoOtherTaskRunInTheWindowProcedure) {
    Present('N', DRIVE_REMOTE);
    Listed('N');
    static bool s_Ran;
    // A static keeps its value when the test is repeated in one process, so it is reset on each
    // run.
    s_Ran = false;
    int tasks = TaskCount();
    CreateTask([](void*) { s_Ran = true; }, nullptr, kTaskOrdinary);
    // The slice is used up: any switch point would let that task run.
    FakeClock::now += 1000;
    OnDeviceArrival(1u << ('N' - 'A'));
    EXPECT_FALSE(s_Ran);
    FakeClock::now += 1000;
    OnDeviceRemoval(1u << ('N' - 'A'));
    EXPECT_FALSE(s_Ran);
    RunUntilTasksEnd(tasks);
    // Shows that the waiting task was able to run all along, which gives the two checks above
    // their meaning.
    EXPECT_TRUE(s_Ran);
    SetWatchedFileSystem('N' - 'A', nullptr);
}

}  // namespace
