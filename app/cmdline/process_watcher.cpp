/*
 * Waits on one thread for the end of started programs and posts a message to the main window for
 * each. WatchProcess puts a handle into the shared table and either wakes the thread or starts
 * one; the thread ends by itself when no process is left. StopProcessWatcher clears the running
 * flag and wakes the thread, which then closes the table's handles itself.
 */
#include "app/cmdline/process_watcher.h"

#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

constexpr int32_t kWakeUpEntry = 0;
// Several releases before the thread wakes merge into one wake-up, which is enough because the
// thread then waits on the whole new table.
constexpr LONG kSemaphoreMaximum = 1;
// Shutdown waits this long for the thread to let go of the table.
constexpr DWORD kShutdownWaitMs = 10000;

// Entry 0 is the wake-up semaphore, the others the watched processes. The
// table semaphore guards the entries, the count and the running flag.
HANDLE g_WatchTable[kWatchTableSize];
// Counts the wake-up entry too, so 1 means that no process is watched.
int32_t g_UsedEntries;
HANDLE g_TableSemaphore;
bool g_WatcherRunning;
HANDLE g_WatcherThread;

// A semaphore has no owning thread, so a second LockTable before UnlockTable would wait forever,
// even in the same thread.
void LockTable() { WaitForSingleObject(g_TableSemaphore, INFINITE); }
void UnlockTable() { ReleaseSemaphore(g_TableSemaphore, 1, nullptr); }

// The caller holds the table lock. The wake-up semaphore stays open for further use.
void CloseProcessEntries() {
    for (int32_t i = kWakeUpEntry + 1; i < g_UsedEntries; ++i) CloseHandle(g_WatchTable[i]);
    g_UsedEntries = kWakeUpEntry + 1;
}

// The table is empty again for a later start.
void ForgetTable() {
    for (HANDLE& entry : g_WatchTable) entry = nullptr;
    g_UsedEntries = 0;
    g_TableSemaphore = nullptr;
}

DWORD WINAPI WatchProcesses(void*) {
    for (;;) {
        const DWORD waited = WaitForMultipleObjects(static_cast<DWORD>(g_UsedEntries), g_WatchTable, FALSE, INFINITE);
        LockTable();
        if (!g_WatcherRunning) {
            // The program ends: everything of the table goes with the thread.
            CloseProcessEntries();
            CloseHandle(g_WatchTable[kWakeUpEntry]);
            CloseHandle(g_TableSemaphore);
            ForgetTable();
            return 0;
        }
        const int32_t index = static_cast<int32_t>(waited - WAIT_OBJECT_0);
        if (index == kWakeUpEntry) {
            UnlockTable();
            continue;
        }
        if (waited < WAIT_OBJECT_0 || index >= g_UsedEntries) {
            CloseProcessEntries();
            g_WatcherRunning = false;
            UnlockTable();
            return 0;
        }
        PostMessageA(g_MainWindow, ProgramEndedMessage, 0, 0);
        CloseHandle(g_WatchTable[index]);
        // The last entry fills the gap, as the wait needs the handles without holes. With 4
        // entries used and index 1 ended, entry 3 moves to 1 and 3 remain.
        g_WatchTable[index] = g_WatchTable[g_UsedEntries - 1];
        --g_UsedEntries;
        if (g_UsedEntries == kWakeUpEntry + 1) {
            // Cleared under the lock, so the next WatchProcess sees that it must start a new
            // thread.
            g_WatcherRunning = false;
            UnlockTable();
            return 0;
        }
        UnlockTable();
    }
}

}  // namespace

void CreateProcessWatcherSemaphores() {
    if (g_TableSemaphore) return;
    // The wake-up semaphore starts at 0, not signalled; the table semaphore starts at 1, free to
    // be taken.
    g_WatchTable[kWakeUpEntry] = CreateSemaphoreA(nullptr, 0, kSemaphoreMaximum, nullptr);
    g_TableSemaphore = CreateSemaphoreA(nullptr, 1, kSemaphoreMaximum, nullptr);
    g_UsedEntries = kWakeUpEntry + 1;
}

// Takes over the handle in every case; the caller must not close it.
void WatchProcess(HANDLE process) {
    CreateProcessWatcherSemaphores();
    LockTable();
    if (g_UsedEntries >= kWatchTableSize) {
        CloseHandle(process);
        UnlockTable();
        return;
    }
    g_WatchTable[g_UsedEntries++] = process;
    if (g_WatcherRunning) {
        ReleaseSemaphore(g_WatchTable[kWakeUpEntry], 1, nullptr);
    } else {
        if (g_WatcherThread) CloseHandle(g_WatcherThread);
        // Set before the thread exists; the lock held here keeps the new thread from reading the
        // flag too early.
        g_WatcherRunning = true;
        g_WatcherThread = CreateThread(nullptr, 0, WatchProcesses, nullptr, 0, nullptr);
        if (!g_WatcherThread) {
            g_WatcherRunning = false;
            CloseProcessEntries();
        }
    }
    UnlockTable();
}

int32_t WatchedProcessCount() {
    if (!g_TableSemaphore) return 0;
    LockTable();
    const int32_t count = g_UsedEntries - (kWakeUpEntry + 1);
    UnlockTable();
    return count;
}

void StopProcessWatcher() {
    if (!g_TableSemaphore) return;
    LockTable();
    if (g_WatcherRunning) {
        g_WatcherRunning = false;
        ReleaseSemaphore(g_WatchTable[kWakeUpEntry], 1, nullptr);
        // The thread needs the lock to clean up, so holding it during the wait would use up the
        // whole 10 seconds.
        UnlockTable();
        WaitForSingleObject(g_WatcherThread, kShutdownWaitMs);
    } else {
        CloseProcessEntries();
        CloseHandle(g_WatchTable[kWakeUpEntry]);
        // ForgetTable sets the global to null, so the handle is kept here for closing.
        HANDLE tableSemaphore = g_TableSemaphore;
        ForgetTable();
        CloseHandle(tableSemaphore);
    }
    if (g_WatcherThread) CloseHandle(g_WatcherThread);
    g_WatcherThread = nullptr;
}
