/*
 * Tests the background work on drives along its path: a change sets the drive's bit in a pending
 * mask, ScheduleChangedDrives turns it into a waiting refresh, and RefreshOneDrive rereads at most
 * one listing per call. Most tests call these steps by hand on a stepped clock, while one lets the
 * real job task run them. Others cover write-backs that come due at a coarse time and releases
 * that wait for a file system's lock. Event logs play the windows, since a listing nobody listens
 * to is dropped and not reread.
 */
#include "fs/background_job.h"

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/text/text_table.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/string_helpers.h"

uint32_t FakeClock::now = 0;

namespace {

// Drives are numbered from A as 0, so C is 2 and its bit in a drive mask is 1 << 2 = 4.
constexpr int kDriveC = 2;

// Records the events a window on a listing would get.
struct EventLog {
    ListingListener listener;
    std::vector<int> codes;

    static int Callback(uintptr_t context, ListingEvent* event) {
        reinterpret_cast<EventLog*>(context)->codes.push_back(event->code);
        return 0;
    }
    // The listener keeps the address of this log as its context, so a log must not be copied or
    // moved while it listens. Watch allocates each one on the heap for that reason.
    EventLog() : listener{Callback, reinterpret_cast<uintptr_t>(this)} {}
    bool Saw(int code) const {
        for (int seen : codes) {
            if (seen == code) return true;
        }
        return false;
    }
};

// A container that records when the job hands it its write-back.
class WriteBackFileSystem : public MemoryFileSystem {
public:
    explicit WriteBackFileSystem(const char* root) : MemoryFileSystem(root) {}
    // Gives up the reference that the queue took. Without that the count would stay at 2 and the
    // archive would outlive the test's own release.
    void ReleaseDeferred(int due) override {
        dues.push_back(due);
        Lock();
        Release(1);
    }
    std::vector<int> dues;
};

class BackgroundJobTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        // Asking for any text builds the text table on first use.
        GetText(0);
        ResetDriveTable();
        InitDeferredReleaseQueue();
        // Taking the mask also empties it, which discards marks left over from an earlier test.
        TakePendingDriveMask();
        FakeClock::Install(1000u << 6);
        drive_ = MemoryFileSystem::Create("C:", 1, true);
        SetWatchedFileSystem(kDriveC, drive_);
    }
    void TearDown() override {
        for (auto& held : listened_) {
            // Listeners come off before the drive is released, while its listings still exist, and
            // each log is deleted only once nothing can call it.
            held.first->RemoveListener(&held.second->listener);
            delete held.second;
        }
        if (drive_) drive_->Release(0);
        FreeDeferredReleaseQueue();
        ResetDriveTable();
        TaskSystemTest::TearDown();
    }

    // A coarse tick is 64 clock units, so tick 1000 is stored as 64000.
    static void SetCoarse(uint32_t ticks) { FakeClock::now = ticks << 6; }

    // A cached listing of the path with a window on it (no reference kept).
    EventLog* Watch(const char* path) {
        FileNameString name = MemPath(drive_, path);
        drive_->Lock();
        DirListingCache* listing = drive_->GetListing(name, 0);
        name.Release();
        EXPECT_NE(nullptr, listing);
        EventLog* log = new EventLog;
        // The listener is attached before the reference is given back, so the listing has a user
        // at every moment from here on.
        listing->AddListener(&log->listener);
        drive_->ReleaseListing(listing);
        drive_->Unlock();
        listened_.push_back({listing, log});
        return log;
    }

    bool Cached(const char* path) {
        FileNameString name = MemPath(drive_, path);
        bool cached = drive_->FindCachedListing(name) != nullptr;
        name.Release();
        return cached;
    }

    // Forgets a listing the cache deleted.
    void Forget(EventLog* log) {
        // The listener is not removed here because its listing no longer exists. The entry has to
        // go, or TearDown would call RemoveListener on a deleted listing.
        for (size_t i = 0; i < listened_.size(); ++i) {
            if (listened_[i].second == log) {
                delete log;
                listened_.erase(listened_.begin() + long(i));
                return;
            }
        }
    }

    int Reads() const { return drive_->CallCount(MemOp::ReadDirectory); }

    MemoryFileSystem* drive_ = nullptr;
    std::vector<std::pair<DirListingCache*, EventLog*>> listened_;
};

TEST_F(BackgroundJobTest, TwoChangesWithinTheWindowLeadToOneRereadAfterTheSecond) {
    EventLog* root = Watch("");
    drive_->AddFile("\\NEW.TXT");
    int reads = Reads();

    SetCoarse(1000);
    MarkDriveChanged(kDriveC);
    EXPECT_EQ(1, ScheduleChangedDrives());
    SetCoarse(1010);
    MarkDriveChanged(kDriveC);
    // The second mark restarts the wait of 25 ticks: 1010 + 25 = 1035. Counted from the first
    // mark, the reread would already come at 1025, so the loop checks each tick through 1034.
    // Until then ScheduleChangedDrives keeps returning 1 for the drive still waiting.
    for (uint32_t t = 1010; t < 1035; ++t) {
        SetCoarse(t);
        EXPECT_EQ(1, ScheduleChangedDrives()) << t;
        EXPECT_EQ(0, RefreshOneDrive()) << t;
    }
    EXPECT_EQ(reads, Reads());

    SetCoarse(1035);
    EXPECT_EQ(0, ScheduleChangedDrives());
    EXPECT_EQ(1, RefreshOneDrive());
    EXPECT_EQ(reads + 1, Reads());
    EXPECT_TRUE(root->Saw(kEventAdded));
    EXPECT_EQ(kRefreshIdle, GetDriveRefreshState(kDriveC));
    // The finished refresh left the drive idle, so a further call finds no work and reads nothing.
    EXPECT_EQ(0, RefreshOneDrive());
    EXPECT_EQ(reads + 1, Reads());
}

TEST_F(BackgroundJobTest, DrivesAreRereadOneListingAtATimeFromTheDeepest) {
    drive_->AddDirectory("\\SUB");
    EventLog* root = Watch("");
    EventLog* sub = Watch("\\SUB");
    drive_->AddFile("\\ROOT.TXT");
    drive_->AddFile("\\SUB\\SUB.TXT");
    int invalidated = drive_->CallCount(MemOp::InvalidateVolumeInfo);

    RequestDriveRefresh(kDriveC);
    // The deeper listing goes first, and the state stays at kRefreshRunning because the root is
    // still to be done by the next call.
    EXPECT_EQ(1, RefreshOneDrive());
    EXPECT_TRUE(sub->Saw(kEventAdded));
    EXPECT_FALSE(root->Saw(kEventAdded));
    EXPECT_EQ(kRefreshRunning, GetDriveRefreshState(kDriveC));
    EXPECT_EQ("", Str(drive_->RefreshCursor()));

    EXPECT_EQ(1, RefreshOneDrive());
    EXPECT_TRUE(root->Saw(kEventAdded));
    EXPECT_EQ(kRefreshIdle, GetDriveRefreshState(kDriveC));
    // The volume information is invalidated once for the whole refresh, not once for each of the
    // two listings.
    EXPECT_EQ(invalidated + 1, drive_->CallCount(MemOp::InvalidateVolumeInfo));
}

TEST_F(BackgroundJobTest, AVanishedDirectoryTellsItsWindowsAndLeavesTheCache) {
    drive_->AddDirectory("\\GONE");
    EventLog* root = Watch("");
    EventLog* gone = Watch("\\GONE");
    drive_->Remove("\\GONE");

    RequestDriveRefresh(kDriveC);
    // Finding the directory gone counts as the work of this call, so the root's turn, and with it
    // the removed event, comes only with the next one.
    EXPECT_EQ(1, RefreshOneDrive());
    EXPECT_TRUE(gone->Saw(kEventDirectoryGone));
    EXPECT_FALSE(Cached("\\GONE"));
    Forget(gone);
    EXPECT_EQ(1, RefreshOneDrive());
    EXPECT_TRUE(root->Saw(kEventRemoved));
    EXPECT_EQ(kRefreshIdle, GetDriveRefreshState(kDriveC));
}

TEST_F(BackgroundJobTest, UnusedListingsAreDroppedInsteadOfReread) {
    drive_->Lock();
    FileNameString path = MemPath(drive_, "");
    drive_->ReleaseListing(drive_->GetListing(path, 0));
    path.Release();
    drive_->Unlock();
    ASSERT_TRUE(Cached(""));
    int reads = Reads();
    RequestDriveRefresh(kDriveC);
    // The result is 0 because no directory was read, although the same call drops the listing and
    // finishes the refresh.
    EXPECT_EQ(0, RefreshOneDrive());
    EXPECT_EQ(reads, Reads());
    EXPECT_FALSE(Cached(""));
    EXPECT_EQ(kRefreshIdle, GetDriveRefreshState(kDriveC));
}

TEST_F(BackgroundJobTest, ABusyOrLockedDriveWaitsUntilItIsFree) {
    Watch("");
    int reads = Reads();
    RequestDriveRefresh(kDriveC);
    // Being busy and having the operation registry locked are separate obstacles. In both cases
    // the call returns 0 at once without waiting, and the request stays at kRefreshStart, so a
    // later call can pick it up.
    drive_->BeginBusy();
    EXPECT_EQ(0, RefreshOneDrive());
    drive_->EndBusy();
    drive_->GetOperationRegistry()->lock.Lock();
    EXPECT_EQ(0, RefreshOneDrive());
    drive_->GetOperationRegistry()->lock.Unlock();
    EXPECT_EQ(kRefreshStart, GetDriveRefreshState(kDriveC));
    EXPECT_EQ(reads, Reads());
    EXPECT_EQ(1, RefreshOneDrive());
    EXPECT_EQ(reads + 1, Reads());
}

TEST_F(BackgroundJobTest, DeferredReleasesRunOnceWhenDueAndQueueingAgainMovesTheDueTime) {
    WriteBackFileSystem* archive = new WriteBackFileSystem("C:\\A.ZIP:");
    EXPECT_EQ(1, QueueDeferredRelease(archive, 10));
    // The result is 1 for a new entry and 0 for one already queued. Queueing again replaces due
    // time 10 with 20 but takes no second reference, so the count is 2: the test's and the
    // queue's.
    EXPECT_EQ(0, QueueDeferredRelease(archive, 20));
    EXPECT_EQ(2, archive->GetReferenceCount());
    EXPECT_EQ(1, DeferredReleaseCount());
    EXPECT_EQ(20u, FindDeferredRelease(archive)->dueTime);

    // An entry starts only after its due time has passed: due at 20, it stays queued at tick 20
    // and starts at 21.
    EXPECT_EQ(0, StartDueDeferredReleases(20, 0));
    EXPECT_EQ(1, StartDueDeferredReleases(21, 0));
    EXPECT_EQ(0, DeferredReleaseCount());
    // Taken out of the queue, so starting everything again finds nothing.
    EXPECT_EQ(0, StartDueDeferredReleases(21, 1));
    ASSERT_TRUE(RunUntil([&] { return archive->dues.size() == 1; }));
    // The release runs in the task system, so these extra turns give a wrongly repeated one the
    // chance to show up in dues.
    for (int i = 0; i < 10; ++i) YieldTask();
    EXPECT_EQ(std::vector<int>{20}, archive->dues);
    EXPECT_EQ(1, archive->GetReferenceCount());
    archive->Release(0);
}

TEST_F(BackgroundJobTest, TheJobRunsDueWriteBacksAndRereadsOnTheSteppedClock) {
    Watch("");
    drive_->AddFile("\\LATE.TXT");
    WriteBackFileSystem* archive = new WriteBackFileSystem("C:\\B.ZIP:");
    SetCoarse(2000);
    QueueDeferredRelease(archive, 2003);
    StartFileSystemJobTask();
    EXPECT_EQ(1, IsFileSystemJobAlive());
    MarkDriveChanged(kDriveC);
    // The job has to pick up the mark while the clock still shows 2000, because the wait of 25
    // ticks runs from there and the loop below expects the reread at 2025.
    ASSERT_TRUE(RunUntil([] { return GetDriveRefreshState(kDriveC) == kRefreshWaiting; }));
    int reads = Reads();
    for (uint32_t t = 2001; t <= 2030; ++t) {
        SetCoarse(t);
        // The job gets 20 turns at each tick before the checks. The write-back due at 2003 shows
        // from 2004 on, the reread from 2025 on.
        for (int turn = 0; turn < 20; ++turn) YieldTask();
        EXPECT_EQ(t > 2003 ? 1u : 0u, archive->dues.size()) << t;
        EXPECT_EQ(t >= 2025 ? reads + 1 : reads, Reads()) << t;
    }
    EXPECT_EQ(kRefreshIdle, GetDriveRefreshState(kDriveC));
    StopFileSystemJobTask();
    EXPECT_EQ(0, IsFileSystemJobAlive());
    archive->Release(0);
}

TEST_F(BackgroundJobTest, IdleReleasesWaitForTheLockAndThenDestroy) {
    MemoryFileSystem* archive = MemoryFileSystem::Create("C:\\C.ZIP:", 1, true);
    Text root("C:\\C.ZIP:");
    // Gives up the only reference, so the test has no release of its own and must not use the
    // pointer once the archive is destroyed. The checks look it up by its root instead.
    archive->ReleaseWhenIdle();
    EXPECT_EQ(1, PendingDeferredReleases());

    struct Holder {
        FileSystem* fileSystem;
        bool locked = false;
        bool release = false;
    } holder{archive};
    // A second task holds the lock during the first CompleteIdleReleases, which therefore has to
    // leave the archive alone.
    CreateTask(
        [](void* argument) {
            Holder* h = static_cast<Holder*>(argument);
            h->fileSystem->Lock();
            h->locked = true;
            while (!h->release) YieldTask();
            // The flag is cleared after the unlock, so the test goes on only when the lock is
            // really free.
            h->fileSystem->Unlock();
            h->locked = false;
        },
        &holder, kTaskOrdinary);
    ASSERT_TRUE(RunUntil([&] { return holder.locked; }));
    CompleteIdleReleases();
    EXPECT_EQ(archive, FindFileSystemByRoot(root));
    holder.release = true;
    ASSERT_TRUE(RunUntil([&] { return !holder.locked; }));
    CompleteIdleReleases();
    EXPECT_EQ(nullptr, FindFileSystemByRoot(root));
    EXPECT_EQ(0, PendingDeferredReleases());
}

TEST_F(BackgroundJobTest, IdleReleaseOfASharedObjectLeavesTheOtherReferences) {
    MemoryFileSystem* archive = MemoryFileSystem::Create("C:\\D.ZIP:", 1, true);
    archive->AddRef();
    archive->AddRef();
    archive->ReleaseWhenIdle();
    // Three references less one leaves 2. The release happened at once, and since it was not the
    // last one, nothing is left pending.
    EXPECT_EQ(2, archive->GetReferenceCount());
    EXPECT_EQ(0, PendingDeferredReleases());
    CompleteIdleReleases();
    EXPECT_EQ(2, archive->GetReferenceCount());
    archive->Release(0);
    archive->Release(0);
}

DWORD WINAPI MarkAllDrives(void*) {
    for (int round = 0; round < 1000; ++round) {
        for (int drive = 0; drive < kDriveCount; ++drive) MarkDriveChanged(drive);
    }
    return 0;
}

TEST_F(BackgroundJobTest, ThePendingDriveMaskIsSharedWithOtherThreads) {
    HANDLE threads[2];
    for (HANDLE& thread : threads) thread = CreateThread(nullptr, 0, MarkAllDrives, nullptr, 0, nullptr);
    uint32_t seen = 0;
    while (WaitForMultipleObjects(2, threads, TRUE, 0) == WAIT_TIMEOUT) seen |= TakePendingDriveMask();
    // Catches bits set after the last take inside the loop, when both threads had already
    // finished.
    seen |= TakePendingDriveMask();
    for (HANDLE thread : threads) CloseHandle(thread);
    EXPECT_EQ((1u << kDriveCount) - 1, seen);
    EXPECT_EQ(0u, TakePendingDriveMask());
    // Indexes just outside the range 0 to kDriveCount - 1 are ignored and set no bit.
    MarkDriveChanged(-1);
    MarkDriveChanged(kDriveCount);
    EXPECT_EQ(0u, TakePendingDriveMask());
}

}  // namespace
