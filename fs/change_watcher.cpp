#include "fs/change_watcher.h"

#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "fs/background_job.h"
#include "fs/drives/drive_table.h"

namespace {

// Element 0 is the stop semaphore, then one notification per watched drive.
constexpr int kMaxWatcherHandles = 1 + kDriveCount;

// Written by Start and Stop on the main thread only; the thread reads them
// between the two, when nothing changes them.
HANDLE g_Handles[kMaxWatcherHandles];
int g_DriveOfHandle[kMaxWatcherHandles];
DWORD g_HandleCount = 0;
HANDLE g_Thread = nullptr;

HANDLE SystemFindFirst(const char* path, BOOL watchSubtree, DWORD filter) {
    return FindFirstChangeNotificationA(path, watchSubtree, filter);
}
BOOL SystemFindNext(HANDLE handle) { return FindNextChangeNotification(handle); }
BOOL SystemFindClose(HANDLE handle) { return FindCloseChangeNotification(handle); }

const ChangeWatcherSeam kSystemSeam = {SystemFindFirst, SystemFindNext, SystemFindClose};

void CloseNotifications() {
    for (DWORD i = 1; i < g_HandleCount; ++i) g_ChangeWatcherSeam.findCloseChangeNotification(g_Handles[i]);
    if (g_HandleCount > 0) CloseHandle(g_Handles[0]);
    g_HandleCount = 0;
}

}  // namespace

ChangeWatcherSeam g_ChangeWatcherSeam = kSystemSeam;

void ResetChangeWatcherSeam() { g_ChangeWatcherSeam = kSystemSeam; }

void ChangeWatcher::Start(uint32_t driveMask) {
    Stop();
    HANDLE stop = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    if (!stop) return;
    g_Handles[0] = stop;
    g_DriveOfHandle[0] = -1;
    g_HandleCount = 1;
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        if (!(driveMask & (1u << driveIndex))) continue;
        char root[4] = {static_cast<char>('A' + driveIndex), ':', '\\', 0};
        HANDLE notification = g_ChangeWatcherSeam.findFirstChangeNotification(root, TRUE, kChangeWatcherFilter);
        if (notification == INVALID_HANDLE_VALUE || notification == nullptr) continue;
        g_Handles[g_HandleCount] = notification;
        g_DriveOfHandle[g_HandleCount] = driveIndex;
        ++g_HandleCount;
    }
    DWORD threadId;  // Windows 95 makes no thread without a place for its id
    g_Thread = CreateThread(nullptr, kTaskStackSize, Thread, nullptr, 0, &threadId);
    if (!g_Thread) CloseNotifications();
}

void ChangeWatcher::Stop() {
    if (!g_Thread) return;
    ReleaseSemaphore(g_Handles[0], 1, nullptr);
    WaitForSingleObject(g_Thread, INFINITE);
    CloseHandle(g_Thread);
    g_Thread = nullptr;
    CloseNotifications();
}

DWORD WINAPI ChangeWatcher::Thread(void*) {
    // The thread's own view of what it still waits for: a notification that
    // cannot be re-armed leaves it, the shared array stays as Start built it.
    HANDLE waiting[kMaxWatcherHandles] = {};
    int drives[kMaxWatcherHandles] = {};
    DWORD count = g_HandleCount;
    for (DWORD i = 0; i < count; ++i) {
        waiting[i] = g_Handles[i];
        drives[i] = g_DriveOfHandle[i];
    }
    for (;;) {
        DWORD result = WaitForMultipleObjects(count, waiting, FALSE, INFINITE);
        if (result <= WAIT_OBJECT_0 || result >= WAIT_OBJECT_0 + count) break;
        DWORD index = result - WAIT_OBJECT_0;
        const int drive = drives[index];
        // Re-armed before the drive is marked: a change made between the
        // wake and the re-arm, which Wine reports to nobody, then comes
        // before the mark, and the re-read that follows the mark sees it.
        if (!g_ChangeWatcherSeam.findNextChangeNotification(waiting[index])) {
            --count;
            waiting[index] = waiting[count];
            drives[index] = drives[count];
        }
        MarkDriveChanged(drive);
        g_Upcalls.wakeMainLoop();
        // The changes of the pause set the re-armed notifications, and the
        // wait after it takes them at once with a mark of their own: a burst
        // of changes (each file written makes several) costs one round per
        // pause instead of one per change. Stop may come during the pause.
        if (WaitForSingleObject(waiting[0], kChangeBurstPauseMs) != WAIT_TIMEOUT) break;
    }
    return 0;
}

uint32_t ChangeWatcher::WatchedDriveMask() {
    if (!g_Thread) return 0;
    uint32_t mask = 0;
    for (DWORD i = 1; i < g_HandleCount; ++i) mask |= 1u << g_DriveOfHandle[i];
    return mask;
}

HANDLE ChangeWatcher::ThreadHandle() { return g_Thread; }
