#pragma once
#include <windows.h>

#include <cstdint>
// The drive change watcher: a thread of its own waits for the system's change
// notifications of the watched drive roots (whole subtree) and tells the main
// thread which drives changed. It touches only its handle array, the pending
// drive mask of the background job (one atomic OR) and the wake-up of the
// main loop; it never calls into file-system objects. The background job
// re-reads a marked drive a little later.
//
// Started by the layer's start-up with the mask of the native drives opened
// there; drives that appear later are not watched.

// The notification calls of the system. Every entry has a default that asks
// the real system; tests replace single entries.
struct ChangeWatcherSeam {
    HANDLE (*findFirstChangeNotification)(const char* path, BOOL watchSubtree, DWORD filter);
    BOOL (*findNextChangeNotification)(HANDLE handle);
    BOOL (*findCloseChangeNotification)(HANDLE handle);
};
extern ChangeWatcherSeam g_ChangeWatcherSeam;
void ResetChangeWatcherSeam();

// File name, directory name, attributes, size and last write.
constexpr DWORD kChangeWatcherFilter = 0x1F;

// How long the thread waits after it marked a drive before it waits for
// the next notification. Every change still gets a mark after it, at most
// this much later; the background job re-reads a drive only
// kRefreshDelayTicks after the mark.
constexpr DWORD kChangeBurstPauseMs = 64;

namespace ChangeWatcher {
// Creates the stop semaphore and one notification on "X:\" for each drive of
// the 26-bit mask (bit 0 = A:), then starts the thread. A drive whose
// notification cannot be created stays unwatched; the others work. A
// running watcher is stopped first.
void Start(uint32_t driveMask);
// Ends the thread and closes the thread, the semaphore and every
// notification handle. Nothing happens when the watcher is not running.
void Stop();
// The thread: waits for any handle of the array. The semaphore or a failed
// wait ends it; a notification is re-armed, then marks its drive and wakes
// the main loop, and the thread pauses kChangeBurstPauseMs before it waits
// again. A notification that can no longer be re-armed is not waited for
// again, so a broken handle cannot keep the thread spinning.
DWORD WINAPI Thread(void* unused);

// The drives that have a notification (bit 0 = A:); 0 while stopped.
uint32_t WatchedDriveMask();
// The thread's handle while running, else null. The watcher keeps it.
HANDLE ThreadHandle();
}  // namespace ChangeWatcher
