#include "fs/background_job.h"

#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/system/utilities.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"

namespace {

// The head of the deferred-release ring; its own fields are unused.
DeferredReleaseRecord g_QueueHead = {&g_QueueHead, &g_QueueHead, nullptr, 0};

// Bits of drives the watcher thread reported; shared with that thread.
volatile LONG g_PendingDriveMask = 0;

// ReleaseDeferredTask tasks started and not ended yet.
int32_t g_RunningDeferredReleases = 0;

bool g_JobRunning = false;  // cleared to ask the job to end
bool g_JobAlive = false;
uint32_t g_NextSweep = 0;

// a lies at or after b on the wrapping coarse clock.
bool Reached(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) >= 0; }

void Unlink(DeferredReleaseRecord* record) {
    record->previous->next = record->next;
    record->next->previous = record->previous;
    record->next = record;
    record->previous = record;
}

// ReleaseDeferredTask, counted while it runs (a write-back may take long).
void CountedReleaseDeferredTask(void* record) {
    ReleaseDeferredTask(record);
    --g_RunningDeferredReleases;
}

void FileSystemJob(void*) {
    while (g_JobRunning) {
        int pending = RunDueDeferredReleases();
        pending |= ScheduleChangedDrives();
        int reread = RefreshOneDrive();
        SweepListingsWhenMemoryLow();
        CompleteIdleReleases();
        if (reread) {
            YieldTask();
        } else if (pending) {
            SleepTask(kJobPauseMs);
        } else {
            YieldWaiting();
        }
    }
    g_JobAlive = false;
}

// The listing to start a walk at: the last one for a fresh start, else the
// one at the refresh cursor or the last one not after it; -1 when none.
int32_t WalkStart(FileSystem* fileSystem, SortedVector* listings, int32_t state) {
    if (state == kRefreshStart) return listings->LastIndex();
    const FileNameString& cursor = fileSystem->RefreshCursor();
    int32_t index = listings->SearchIndex(CompareCachePathKey, &cursor);
    if (index >= 0) return index;
    for (index = listings->LastIndex(); index >= 0; --index) {
        DirListingCache* listing = static_cast<DirListingCache*>(listings->GetAt(index));
        if (ComparePaths(listing->GetPath(), cursor) <= 0) break;
    }
    return index;
}

// The directory part of a listing path ("" for a top-level directory).
FileNameString ParentPath(const FileNameString& path) {
    int32_t slash = -1;
    for (int32_t i = path.GetLength() - 1; i >= 0; --i) {
        if (path.CStr()[i] == '\\') {
            slash = i;
            break;
        }
    }
    return GetFileNameSubstring(path, 0, slash < 0 ? 0 : slash);
}

// Re-reads one listing inside an update that the caller began. A path whose
// subdirectory state must be worked out again goes to *noted with *hasNote
// set. A listing whose directory vanished leaves the cache.
void RereadListing(FileSystem* fileSystem, DirListingCache* listing, FileNameString* noted,
                   bool* hasNote) {
    int32_t mode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    SortedVector* fresh = fileSystem->ReadDirectory(listing->GetPath());
    fileSystem->SetErrorReportMode(mode);
    bool vanished = false;
    *hasNote = true;
    if (fresh) {
        *hasNote = listing->Merge(fresh) != 0;
        if (*hasNote) noted->Assign(listing->GetPath());
    } else if (listing->DropIfVanished()) {
        FileNameString parent = ParentPath(listing->GetPath());
        noted->Assign(parent);
        parent.Release();
        vanished = true;
    } else {
        noted->Assign(listing->GetPath());
    }
    listing->EndUpdate(nullptr);
    if (vanished) {
        listing->lock.Lock();
        fileSystem->RemoveCachedListing(listing);
    }
    SetTaskError(kErrNone);
}

}  // namespace

void InitDeferredReleaseQueue() {
    g_QueueHead.next = &g_QueueHead;
    g_QueueHead.previous = &g_QueueHead;
    g_PendingDriveMask = 0;
    g_NextSweep = GetCoarseTicks();
}

void FreeDeferredReleaseQueue() {
    EnterNoSwitch();
    while (g_QueueHead.next != &g_QueueHead) {
        DeferredReleaseRecord* record = g_QueueHead.next;
        Unlink(record);
        delete record;
    }
    LeaveNoSwitch();
}

int QueueDeferredRelease(FileSystem* fileSystem, uint32_t due) {
    EnterNoSwitch();
    DeferredReleaseRecord* record = FindDeferredRelease(fileSystem);
    if (record) {
        record->dueTime = due;
        LeaveNoSwitch();
        return 0;
    }
    fileSystem->AddRef();
    record = new DeferredReleaseRecord{g_QueueHead.next, &g_QueueHead, fileSystem, due};
    g_QueueHead.next->previous = record;
    g_QueueHead.next = record;
    LeaveNoSwitch();
    return 1;
}

DeferredReleaseRecord* FindDeferredRelease(FileSystem* fileSystem) {
    for (DeferredReleaseRecord* record = g_QueueHead.next; record != &g_QueueHead; record = record->next) {
        if (record->fileSystem == fileSystem) return record;
    }
    return nullptr;
}

int32_t DeferredReleaseCount() {
    int32_t count = 0;
    for (DeferredReleaseRecord* record = g_QueueHead.next; record != &g_QueueHead; record = record->next) {
        ++count;
    }
    return count;
}

int32_t StartDueDeferredReleases(uint32_t now, int all) {
    int32_t started = 0;
    EnterNoSwitch();
    DeferredReleaseRecord* record = g_QueueHead.next;
    while (record != &g_QueueHead) {
        DeferredReleaseRecord* next = record->next;
        if (all || static_cast<int32_t>(now - record->dueTime) > 0) {
            Unlink(record);
            ++g_RunningDeferredReleases;
            CreateTask(CountedReleaseDeferredTask, record, kTaskOrdinary);
            ++started;
        }
        record = next;
    }
    LeaveNoSwitch();
    return started;
}

int32_t RunningDeferredReleases() { return g_RunningDeferredReleases; }

void MarkDriveChanged(int driveIndex) {
    if (driveIndex < 0 || driveIndex >= kDriveCount) return;
    InterlockedOr(&g_PendingDriveMask, static_cast<LONG>(1u << driveIndex));
}

bool DriveChangePending() { return g_PendingDriveMask != 0; }

uint32_t TakePendingDriveMask() { return static_cast<uint32_t>(InterlockedExchange(&g_PendingDriveMask, 0)); }

int IsFileSystemJobAlive() { return g_JobAlive ? 1 : 0; }

void StartFileSystemJobTask() {
    g_JobRunning = true;
    if (g_JobAlive) return;
    g_JobAlive = true;
    CreateTask(FileSystemJob, nullptr, kTaskBackground);
}

void StopFileSystemJobTask() {
    g_JobRunning = false;
    while (g_JobAlive) YieldTask();
}

int RunDueDeferredReleases() {
    StartDueDeferredReleases(GetCoarseTicks(), 0);
    return g_QueueHead.next != &g_QueueHead ? 1 : 0;
}

int ScheduleChangedDrives() {
    uint32_t now = GetCoarseTicks();
    uint32_t changed = TakePendingDriveMask();
    int pending = 0;
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        if (changed & (1u << driveIndex)) {
            SetDriveRefreshDue(driveIndex, now + kRefreshDelayTicks);
            SetDriveRefreshState(driveIndex, kRefreshWaiting);
        }
        if (GetDriveRefreshState(driveIndex) != kRefreshWaiting) continue;
        if (Reached(now, GetDriveRefreshDue(driveIndex))) {
            SetDriveRefreshState(driveIndex, kRefreshStart);
        } else {
            pending = 1;
        }
    }
    return pending;
}

int RefreshOneDrive() {
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        int32_t state = GetDriveRefreshState(driveIndex);
        if (state != kRefreshStart && state != kRefreshRunning) continue;
        FileSystem* fileSystem = GetWatchedFileSystem(driveIndex);
        if (!fileSystem) {
            // Nothing can be re-read without a watched file system.
            SetDriveRefreshState(driveIndex, kRefreshIdle);
            continue;
        }
        // A busy drive (a disk copy holds it) waits until the operation ends.
        // No switch point lies between these checks and the reference that
        // RefreshDriveListings takes first.
        if (fileSystem->GetBusyCount() != 0 || fileSystem->IsLocked() ||
            fileSystem->GetOperationRegistry()->lock.IsHeld()) {
            continue;
        }
        if (RefreshDriveListings(driveIndex)) return 1;
    }
    return 0;
}

int RefreshDriveListings(int driveIndex) {
    // Held while the job works: a rescan drops a vanished drive only when
    // nothing but the drive list holds it, and taking the locks may switch.
    EnterNoSwitch();
    FileSystem* fileSystem = GetWatchedFileSystem(driveIndex);
    if (fileSystem) fileSystem->AddRef();
    LeaveNoSwitch();
    if (!fileSystem) return 0;
    OperationRegistry* registry = fileSystem->GetOperationRegistry();
    registry->lock.Lock();
    fileSystem->Lock();
    SortedVector* listings = fileSystem->GetListings();
    int32_t state = GetDriveRefreshState(driveIndex);
    int32_t index = WalkStart(fileSystem, listings, state);
    SetDriveRefreshState(driveIndex, kRefreshRunning);
    int reread = 0;
    bool stopped = false;
    FileNameString noted;
    noted.InitCStr("", kCaseUndecided);
    for (; index >= 0; --index) {
        if (reread) {
            // One listing per pass: continue here next time.
            stopped = true;
            break;
        }
        DirListingCache* listing = static_cast<DirListingCache*>(listings->GetAt(index));
        EnterNoSwitch();
        if (!listing->TryBeginUpdate()) {
            LeaveNoSwitch();
            stopped = true;
            break;
        }
        if (listing->IsMissing()) {
            LeaveNoSwitch();
            continue;
        }
        if (listing->IsDroppable()) {
            listing->lock.Lock();
            LeaveNoSwitch();
            fileSystem->RemoveCachedListing(listing);
            continue;
        }
        listing->BeginUpdate(nullptr);
        LeaveNoSwitch();
        bool hasNote = false;
        RereadListing(fileSystem, listing, &noted, &hasNote);
        reread = 1;
        if (hasNote) {
            fileSystem->SetSubdirState(noted, kSubdirsUnknown);
            SetTaskError(kErrNone);
        }
    }
    noted.Release();
    if (stopped && index >= 0) {
        DirListingCache* next = static_cast<DirListingCache*>(listings->GetAt(index));
        fileSystem->RefreshCursor().Assign(next->GetPath());
    } else {
        fileSystem->InvalidateVolumeInfo();
        SetTaskError(kErrNone);
        SetDriveRefreshState(driveIndex, kRefreshIdle);
    }
    fileSystem->Unlock();
    registry->lock.Unlock();
    fileSystem->Release(0);
    return reread;
}

void SweepListingsWhenMemoryLow() {
    uint32_t now = GetCoarseTicks();
    if (!Reached(now, g_NextSweep) || !IsMemoryLow()) return;
    // Held while the sweep switches between them.
    SortedVector taken;
    taken.Init(kVectorNotOwning);
    EnterNoSwitch();
    for (int32_t i = 0; i < RegisteredFileSystemCount(); ++i) {
        FileSystem* fileSystem = RegisteredFileSystemAt(i);
        if (!fileSystem || (fileSystem->GetKind() & kFsKindSubst)) continue;
        fileSystem->AddRef();
        taken.Append(fileSystem);
    }
    LeaveNoSwitch();
    for (int32_t i = 0; i < taken.Count(); ++i) {
        FileSystem* fileSystem = static_cast<FileSystem*>(taken.GetAt(i));
        fileSystem->Lock();
        if (fileSystem->DropUnusedListings() > 0 && fileSystem->GetListings()->Count() == 0) {
            fileSystem->InvalidateVolumeInfo();
        }
        SetTaskError(kErrNone);
        fileSystem->Release(1);
    }
    taken.FreeArray();
    g_NextSweep = GetCoarseTicks() + kLowMemorySweepTicks;
}

void CompleteIdleReleases() {
    // Each round completes one file system; the bound keeps a round of new
    // idle releases made meanwhile for the next pass.
    int32_t rounds = RegisteredFileSystemCount();
    for (int32_t round = 0; round < rounds && PendingDeferredReleases() > 0; ++round) {
        FileSystem* found = nullptr;
        EnterNoSwitch();
        for (int32_t i = 0; i < RegisteredFileSystemCount() && !found; ++i) {
            FileSystem* fileSystem = RegisteredFileSystemAt(i);
            if (fileSystem && fileSystem->GetDeferredReleases() > 0 && !fileSystem->IsLocked()) {
                found = fileSystem;
            }
        }
        if (found) {
            // The lock is free, so taking it does not switch.
            found->Lock();
            found->TakeDeferredReleases();
        }
        LeaveNoSwitch();
        if (!found) break;
        found->Release(1);
    }
}
