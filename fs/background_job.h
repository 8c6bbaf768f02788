#pragma once
#include <cstdint>

#include "fs/file_system.h"
// The file-system job: one cooperative task that re-reads the listings of a
// drive 25 coarse ticks after the change watcher reported a change, starts
// the delayed write-back of disk images and archives when it is due (the
// deferred-release queue), drops unused listings when memory runs low, and
// completes the references given back through FileSystem::ReleaseWhenIdle.
// Time is counted in coarse ticks of 64 ms (GetCoarseTicks), compared as
// unsigned differences.

// Coarse ticks between a drive's last change notification and its re-read.
constexpr uint32_t kRefreshDelayTicks = 25;
// Coarse ticks between two low-memory sweeps.
constexpr uint32_t kLowMemorySweepTicks = 18;
// Pause of the job while work waits for a later time.
constexpr uint32_t kJobPauseMs = 50;


// The queue is a ring of DeferredReleaseRecord (fs/file_system.h) behind a
// head record of its own; each record holds one reference of its file system.
// An empty queue (start-up); FreeDeferredReleaseQueue frees what is left
// without releasing (shutdown, after the queue has been worked off).
void InitDeferredReleaseQueue();
void FreeDeferredReleaseQueue();
// Queues fileSystem for ReleaseDeferred at due (coarse ticks). When it is
// queued already only its due time moves and 0 is returned; otherwise the
// queue takes one reference (AddRef), the record goes to the front and the
// result is 1.
int QueueDeferredRelease(FileSystem* fileSystem, uint32_t due);
// The queued record of fileSystem, or null.
DeferredReleaseRecord* FindDeferredRelease(FileSystem* fileSystem);
int32_t DeferredReleaseCount();
// Takes every record due before now (all of them with all set) out of the
// queue (the record then points to itself) and starts a ReleaseDeferredTask
// (fs/file_system.h) for each; the number started. Taking the record out
// first means no record is ever started twice.
int32_t StartDueDeferredReleases(uint32_t now, int all);
// Tasks started by StartDueDeferredReleases that have not ended yet.
int32_t RunningDeferredReleases();


// Sets the drive's bit in the pending mask; may be called from any thread.
void MarkDriveChanged(int driveIndex);
// Takes the pending mask and clears it in one atomic step.
uint32_t TakePendingDriveMask();
// Whether a drive change waits to be taken (the input loop then keeps
// running instead of blocking).
bool DriveChangePending();


// Whether the job task is alive.
int IsFileSystemJobAlive();
// Creates the job task (task kind 2) unless it is alive.
void StartFileSystemJobTask();
// Asks the job to end after its current pass and yields until it has.
void StopFileSystemJobTask();

// The steps of one pass, each usable alone (tests, shutdown). Results say
// whether work waits for a later time or whether something was done.
// 1 when the queue is not empty after starting the due records.
int RunDueDeferredReleases();
// Takes the pending mask, gives those drives a due time, starts the drives
// whose time has come; 1 when a drive's due time still lies ahead.
int ScheduleChangedDrives();
// Re-reads listings of the first drive in letter order that wants it and
// can be worked on; 1 when a listing was re-read.
int RefreshOneDrive();
// Re-reads the cached listings of one drive's watched file system from the
// refresh start, holding a reference of it meanwhile (so a rescan cannot
// drop the drive under the job); 1 when a listing was re-read.
int RefreshDriveListings(int driveIndex);
// When memory is low and the sweep is due: every registered file system but
// SUBST drives drops its unused listings.
void SweepListingsWhenMemoryLow();
// Completes the references given back through ReleaseWhenIdle of every
// registered file system that is not locked.
void CompleteIdleReleases();
