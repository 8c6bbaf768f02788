#include "app/cmdline/process_watcher.h"

void CreateProcessWatcherSemaphores() {}
void WatchProcess(HANDLE process) {
    if (process) CloseHandle(process);
}
void StopProcessWatcher() {}
