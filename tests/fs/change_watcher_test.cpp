#include "fs/change_watcher.h"

#include <windows.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "foundation/text/text_table.h"
#include "fs/background_job.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"

uint32_t FakeClock::now = 0;

namespace {

constexpr int kDriveC = 2;
constexpr int kDriveD = 3;
constexpr int kDriveE = 4;
constexpr int kDriveW = 'W' - 'A';

// Notifications the tests signal themselves: each is a manual-reset event,
// set by a "change" and reset when the watcher re-arms it.
struct FakeNotifications {
    std::map<char, HANDLE> byLetter;
    std::vector<std::string> paths;
    std::vector<BOOL> subtrees;
    std::vector<DWORD> filters;
    uint32_t failingDrives = 0;    // creation fails
    uint32_t unrearmableDrives = 0;  // re-arming fails
    std::vector<HANDLE> closed;
    std::atomic<int> rearms{0};

    char LetterOf(HANDLE handle) const {
        for (const auto& entry : byLetter) {
            if (entry.second == handle) return entry.first;
        }
        return 0;
    }
};
FakeNotifications* g_Fake = nullptr;
std::atomic<int> g_Wakes{0};
std::atomic<int> g_WakesBeforeRearm{0};  // wakes that came before their notification was re-armed
HANDLE g_WakeSeen = nullptr;  // auto-reset, set on every wake

int Rearms();

void CountWake() {
    if (Rearms() < g_Wakes.load() + 1) ++g_WakesBeforeRearm;
    ++g_Wakes;
    SetEvent(g_WakeSeen);
}

HANDLE FakeFindFirst(const char* path, BOOL subtree, DWORD filter) {
    g_Fake->paths.push_back(path);
    g_Fake->subtrees.push_back(subtree);
    g_Fake->filters.push_back(filter);
    int driveIndex = path[0] - 'A';
    if (g_Fake->failingDrives & (1u << driveIndex)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_Fake->byLetter[path[0]] = event;
    return event;
}

HANDLE g_Rearmed = nullptr;  // auto-reset, set after every re-arm

// Runs on the watcher thread; counts the re-arm once it is done.
BOOL FakeFindNext(HANDLE handle) {
    BOOL rearmed = FALSE;
    if (!(g_Fake->unrearmableDrives & (1u << (g_Fake->LetterOf(handle) - 'A')))) rearmed = ResetEvent(handle);
    ++g_Fake->rearms;
    SetEvent(g_Rearmed);
    return rearmed;
}

int Rearms() { return g_Fake ? g_Fake->rearms.load() : 0; }

BOOL FakeFindClose(HANDLE handle) {
    g_Fake->closed.push_back(handle);
    return CloseHandle(handle);
}

// Real notifications whose handles are remembered.
std::vector<HANDLE> g_RealHandles;
HANDLE RecordingFindFirst(const char* path, BOOL subtree, DWORD filter) {
    HANDLE handle = FindFirstChangeNotificationA(path, subtree, filter);
    if (handle != INVALID_HANDLE_VALUE) g_RealHandles.push_back(handle);
    return handle;
}

// The highest drive letter the system does not know.
int MissingDrive() {
    DWORD existing = GetLogicalDrives();
    for (int driveIndex = kDriveCount - 1; driveIndex >= 0; --driveIndex) {
        if (!(existing & (1u << driveIndex))) return driveIndex;
    }
    return -1;
}


class ChangeWatcherTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        GetText(0);
        ResetDriveTable();
        InitDeferredReleaseQueue();
        g_Fake = &fake_;
        g_Wakes = 0;
        g_WakesBeforeRearm = 0;
        g_WakeSeen = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        g_Rearmed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        g_Upcalls.wakeMainLoop = CountWake;
        g_ChangeWatcherSeam.findFirstChangeNotification = FakeFindFirst;
        g_ChangeWatcherSeam.findNextChangeNotification = FakeFindNext;
        g_ChangeWatcherSeam.findCloseChangeNotification = FakeFindClose;
    }
    void TearDown() override {
        ChangeWatcher::Stop();
        ResetChangeWatcherSeam();
        TakePendingDriveMask();
        FreeDeferredReleaseQueue();
        ResetDriveTable();
        g_Fake = nullptr;
        CloseHandle(g_WakeSeen);
        g_WakeSeen = nullptr;
        CloseHandle(g_Rearmed);
        g_Rearmed = nullptr;
        g_RealHandles.clear();
        TaskSystemTest::TearDown();
    }

    // A change on the drive; waits until the watcher thread has woken the
    // main loop for it (false only when it hangs for a minute). The fake
    // notification, unlike the system's, forgets a change made before the
    // watcher re-armed it after the last wake: the change waits for that.
    bool Change(char letter) {
        while (fake_.rearms.load() < changes_) {
            if (WaitForSingleObject(g_Rearmed, 60000) != WAIT_OBJECT_0) return false;
        }
        int before = g_Wakes.load();
        SetEvent(fake_.byLetter.at(letter));
        while (g_Wakes.load() == before) {
            if (WaitForSingleObject(g_WakeSeen, 60000) != WAIT_OBJECT_0) return false;
        }
        ++changes_;
        return true;
    }
    int changes_ = 0;  // changes the watcher woke the loop for (each is re-armed once)

    FakeNotifications fake_;
};

TEST_F(ChangeWatcherTest, EachDriveRootIsWatchedWithItsWholeSubtree) {
    ChangeWatcher::Start((1u << kDriveC) | (1u << kDriveE));
    EXPECT_EQ((std::vector<std::string>{"C:\\", "E:\\"}), fake_.paths);
    EXPECT_EQ((std::vector<BOOL>{TRUE, TRUE}), fake_.subtrees);
    EXPECT_EQ((std::vector<DWORD>{0x1F, 0x1F}), fake_.filters);
}

TEST_F(ChangeWatcherTest, ANotificationThatCannotBeCreatedLeavesTheOtherDrivesWatched) {
    fake_.failingDrives = 1u << kDriveD;
    ChangeWatcher::Start((1u << kDriveC) | (1u << kDriveD) | (1u << kDriveE));
    EXPECT_EQ((1u << kDriveC) | (1u << kDriveE), ChangeWatcher::WatchedDriveMask());

    ASSERT_TRUE(Change('E'));
    ASSERT_TRUE(Change('C'));
    EXPECT_EQ((1u << kDriveC) | (1u << kDriveE), TakePendingDriveMask());
}

TEST_F(ChangeWatcherTest, AMissingDriveOfTheSystemIsLeftOutAndTheOthersAreWatched) {
    ResetChangeWatcherSeam();
    g_ChangeWatcherSeam.findFirstChangeNotification = RecordingFindFirst;
    int missing = MissingDrive();
    ASSERT_GE(missing, 0);
    ChangeWatcher::Start((1u << kDriveW) | (1u << missing));
    EXPECT_EQ(1u << kDriveW, ChangeWatcher::WatchedDriveMask());
    EXPECT_EQ(1u, g_RealHandles.size());
}

TEST_F(ChangeWatcherTest, AChangeMarksItsDriveAndWakesTheMainLoopOnce) {
    ChangeWatcher::Start((1u << kDriveC) | (1u << kDriveE));
    ASSERT_TRUE(Change('C'));
    EXPECT_EQ(1u << kDriveC, TakePendingDriveMask());
    ASSERT_TRUE(Change('C'));
    EXPECT_EQ(1u << kDriveC, TakePendingDriveMask());

    // A later change on E is the marker: the thread takes the lowest handle
    // that is set, so a notification of C left set would keep waking the loop
    // and E's wake would come among many. Stop lets the thread finish E.
    ASSERT_TRUE(Change('E'));
    ChangeWatcher::Stop();
    EXPECT_EQ(3, g_Wakes.load());
    EXPECT_EQ(3, fake_.rearms.load());
    EXPECT_EQ(1u << kDriveE, TakePendingDriveMask());
}

TEST_F(ChangeWatcherTest, TheNotificationIsRearmedBeforeTheMainLoopHearsOfTheChange) {
    // A change made after the mark must signal the notification again; the
    // system reports a change made before the re-arm to nobody.
    ChangeWatcher::Start(1u << kDriveC);
    ASSERT_TRUE(Change('C'));
    ASSERT_TRUE(Change('C'));
    ChangeWatcher::Stop();
    EXPECT_EQ(2, g_Wakes.load());
    EXPECT_EQ(0, g_WakesBeforeRearm.load());
}

TEST_F(ChangeWatcherTest, ANotificationThatCannotBeRearmedIsNotWaitedForAgain) {
    fake_.unrearmableDrives = 1u << kDriveC;
    ChangeWatcher::Start((1u << kDriveC) | (1u << kDriveE));
    ASSERT_TRUE(Change('C'));
    // Its event stays set; waiting on it again would spin the thread, and a
    // later change on E would then come among many wakes.
    ASSERT_TRUE(Change('E'));
    ChangeWatcher::Stop();
    EXPECT_EQ(2, g_Wakes.load());
    EXPECT_EQ((1u << kDriveC) | (1u << kDriveE), TakePendingDriveMask());
}

TEST_F(ChangeWatcherTest, StopEndsTheThreadAndClosesEveryHandle) {
    fake_.failingDrives = 1u << kDriveD;
    ChangeWatcher::Start((1u << kDriveC) | (1u << kDriveD) | (1u << kDriveE));
    HANDLE thread = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), ChangeWatcher::ThreadHandle(), GetCurrentProcess(), &thread,
                                SYNCHRONIZE, FALSE, 0));
    ChangeWatcher::Stop();
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(thread, 0));
    CloseHandle(thread);
    EXPECT_EQ(nullptr, ChangeWatcher::ThreadHandle());
    EXPECT_EQ(0u, ChangeWatcher::WatchedDriveMask());
    ASSERT_EQ(2u, fake_.closed.size());
    EXPECT_EQ('C', fake_.LetterOf(fake_.closed[0]));
    EXPECT_EQ('E', fake_.LetterOf(fake_.closed[1]));
    // A second stop has nothing left to do.
    ChangeWatcher::Stop();
    EXPECT_EQ(2u, fake_.closed.size());
}

TEST_F(ChangeWatcherTest, StopClosesTheSystemsNotificationHandles) {
    ResetChangeWatcherSeam();
    g_ChangeWatcherSeam.findFirstChangeNotification = RecordingFindFirst;
    ChangeWatcher::Start(1u << kDriveW);
    ASSERT_EQ(1u, g_RealHandles.size());
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(g_RealHandles[0], &flags));
    ChangeWatcher::Stop();
    EXPECT_FALSE(GetHandleInformation(g_RealHandles[0], &flags));
}

TEST_F(ChangeWatcherTest, StartingAgainReplacesTheRunningWatcher) {
    ChangeWatcher::Start(1u << kDriveC);
    HANDLE first = fake_.byLetter.at('C');
    ChangeWatcher::Start(1u << kDriveE);
    ASSERT_EQ(1u, fake_.closed.size());
    EXPECT_EQ(first, fake_.closed[0]);
    EXPECT_EQ(1u << kDriveE, ChangeWatcher::WatchedDriveMask());
    ASSERT_TRUE(Change('E'));
    EXPECT_EQ(1u << kDriveE, TakePendingDriveMask());
}

// The watcher and the file-system job together: notifications within a
// second of each other lead to one re-read, 25 coarse ticks after the last.
class WatcherAndJobTest : public ChangeWatcherTest {
protected:
    void SetUp() override {
        ChangeWatcherTest::SetUp();
        FakeClock::Install(1000u << 6);
        drive_ = MemoryFileSystem::Create("C:", 1, true);
        drive_->SetListingPolicy(3);
        SetWatchedFileSystem(kDriveC, drive_);
        drive_->Lock();
        FileNameString root = MemPath(drive_, "");
        DirListingCache* listing = drive_->GetListing(root, 0);
        root.Release();
        window_.Watch(listing);
        drive_->ReleaseListing(listing);
        drive_->Unlock();
    }
    void TearDown() override {
        StopFileSystemJobTask();
        window_.Leave();
        drive_->Release(0);
        ChangeWatcherTest::TearDown();
    }

    // Moves the coarse clock tick by tick up to `coarse`, letting the job run
    // its passes at each time first.
    void RunJobUntil(uint32_t coarse) {
        for (;;) {
            for (int i = 0; i < 20; ++i) YieldTask();
            rereadAt_.resize(size_t(window_.Count(kEventUpdateBegun)), FakeClock::now >> 6);
            if (FakeClock::now >= (coarse << 6)) break;
            FakeClock::now += 1u << 6;
        }
    }
    // Runs the job up to the tick before and stops the clock at the very
    // start of `coarse`, before the job's pass of that tick.
    void StepTo(uint32_t coarse) {
        RunJobUntil(coarse - 1);
        FakeClock::now = coarse << 6;
    }

    MemoryFileSystem* drive_ = nullptr;
    ListingWatcher window_;
    std::vector<uint32_t> rereadAt_;  // coarse time of each re-read
};

TEST_F(WatcherAndJobTest, TwoChangesWithinASecondGiveOneRereadAfterTheSecond) {
    ChangeWatcher::Start(1u << kDriveC);
    StartFileSystemJobTask();
    int reads = drive_->CallCount(MemOp::ReadDirectory);

    drive_->AddFile("\\ONE.TXT");
    ASSERT_TRUE(Change('C'));
    StepTo(1010);  // 640 ms later
    drive_->AddFile("\\TWO.TXT");
    ASSERT_TRUE(Change('C'));
    RunJobUntil(1100);

    EXPECT_EQ(reads + 1, drive_->CallCount(MemOp::ReadDirectory));
    ASSERT_EQ(1u, rereadAt_.size());
    EXPECT_EQ(1010u + kRefreshDelayTicks, rereadAt_[0]);
    EXPECT_EQ(2, window_.Count(kEventAdded));
    EXPECT_EQ(kRefreshIdle, GetDriveRefreshState(kDriveC));
}

TEST_F(WatcherAndJobTest, ChangesFurtherApartGiveARereadEach) {
    ChangeWatcher::Start(1u << kDriveC);
    StartFileSystemJobTask();
    drive_->AddFile("\\ONE.TXT");
    ASSERT_TRUE(Change('C'));
    StepTo(1040);
    drive_->AddFile("\\TWO.TXT");
    ASSERT_TRUE(Change('C'));
    RunJobUntil(1100);
    EXPECT_EQ((std::vector<uint32_t>{1000u + kRefreshDelayTicks, 1040u + kRefreshDelayTicks}), rereadAt_);
}

}  // namespace
