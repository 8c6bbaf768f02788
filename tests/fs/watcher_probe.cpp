// Probe of watcher_check.py: watches drive LETTER (a scratch folder the check
// maps to a drive letter) and a drive the system does not have, while the
// check changes the folder from the host. Prints one line per stage:
//   ready watched=MASK asked=MASK
//   changed mask=MASK wakes=N          (one change, the job not running)
//   job                                (the job runs now; two more changes)
//   rereads=N added=NAME,NAME,...      (re-reads of the root listing)
//   marker rereads=N added=NAME        (re-reads up to that of one more change,
//                                       "last", and what came after the three)
// Every wait ends on the event it waits for; its minute only catches a hang.
//   stopped thread-ended=0|1 open-handles=N
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/upcalls.h"
#include "fs/background_job.h"
#include "fs/change_watcher.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system_factory.h"
#include "fs/path_normalizer.h"

namespace {

volatile LONG g_Wakes = 0;
std::vector<HANDLE> g_Notifications;
int g_Rereads = 0;
std::vector<std::string> g_Added;

void CountWake() { InterlockedIncrement(&g_Wakes); }

HANDLE RecordingFindFirst(const char* path, BOOL subtree, DWORD filter) {
    HANDLE handle = FindFirstChangeNotificationA(path, subtree, filter);
    if (handle != INVALID_HANDLE_VALUE) g_Notifications.push_back(handle);
    return handle;
}

int OnListingEvent(uintptr_t, ListingEvent* event) {
    if (event->code == kEventUpdateBegun) ++g_Rereads;
    if (event->code == kEventAdded && event->newEntry) g_Added.push_back(event->newEntry->name.CStr());
    return 0;
}

void Say(const char* format, unsigned a, unsigned b) {
    printf(format, a, b);
    fflush(stdout);
}

constexpr DWORD kHangMs = 60000;

// Collects the pending drive mask until a drive is marked and the main loop
// was woken, or a minute passed.
uint32_t CollectPending() {
    uint32_t mask = 0;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < kHangMs) {
        mask |= TakePendingDriveMask();
        if (mask && g_Wakes > 0) break;
        Sleep(10);
    }
    return mask;
}

bool WasAdded(const char* name) {
    for (const std::string& added : g_Added) {
        if (added == name) return true;
    }
    return false;
}

// The main task lets the job run for ms milliseconds.
void RunTasks(DWORD ms) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        YieldTask();
        Sleep(5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    int drive = (argv[1][0] & ~0x20) - 'A';
    if (drive < 0 || drive >= kDriveCount) return 2;
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    InstallPathNormalizer();
    g_Upcalls.wakeMainLoop = CountWake;
    g_ChangeWatcherSeam.findFirstChangeNotification = RecordingFindFirst;

    int missing = -1;
    for (int i = kDriveCount - 1; i >= 0 && missing < 0; --i) {
        if (!(GetLogicalDrives() & (1u << i))) missing = i;
    }
    DriveTable::ProbeDrive(drive);
    RcString root = DriveRootOf(drive);
    FileSystem* fileSystem = OpenFileSystem(root, kCreateNever);
    root.Release();
    if (!fileSystem) return 3;
    fileSystem->SetListingPolicy(3);
    SetWatchedFileSystem(drive, fileSystem);
    ListingListener listener = {OnListingEvent, 0};
    fileSystem->Lock();
    FileNameString rootPath;
    rootPath.InitCStr("", fileSystem->GetCaseMode());
    DirListingCache* listing = fileSystem->GetListing(rootPath, 0);
    rootPath.Release();
    if (!listing) return 4;
    listing->AddListener(&listener);
    fileSystem->Unlock();
    InitDeferredReleaseQueue();

    uint32_t asked = (1u << drive) | (missing >= 0 ? 1u << missing : 0);
    ChangeWatcher::Start(asked);
    Say("ready watched=%x asked=%x\n", ChangeWatcher::WatchedDriveMask(), asked);

    uint32_t changed = CollectPending();
    Say("changed mask=%x wakes=%u\n", changed, static_cast<unsigned>(g_Wakes));

    StartFileSystemJobTask();
    Say("job\n", 0, 0);
    DWORD start = GetTickCount();
    while (g_Added.size() < 3 && GetTickCount() - start < kHangMs) RunTasks(50);
    std::string added;
    for (const std::string& name : g_Added) added += (added.empty() ? "" : ",") + name;
    printf("rereads=%d added=%s\n", g_Rereads, added.c_str());
    fflush(stdout);
    // The check now makes "last": a second re-read of the first changes would
    // come before the re-read that shows it.
    size_t before = g_Added.size();
    start = GetTickCount();
    while (!WasAdded("last") && GetTickCount() - start < kHangMs) RunTasks(50);
    added.clear();
    for (size_t i = before; i < g_Added.size(); ++i) added += (added.empty() ? "" : ",") + g_Added[i];
    printf("marker rereads=%d added=%s\n", g_Rereads, added.c_str());
    fflush(stdout);

    HANDLE thread = nullptr;
    DuplicateHandle(GetCurrentProcess(), ChangeWatcher::ThreadHandle(), GetCurrentProcess(), &thread, SYNCHRONIZE,
                    FALSE, 0);
    ChangeWatcher::Stop();
    unsigned ended = thread && WaitForSingleObject(thread, 0) == WAIT_OBJECT_0 ? 1 : 0;
    if (thread) CloseHandle(thread);
    unsigned open = 0;
    DWORD flags = 0;
    for (HANDLE handle : g_Notifications) open += GetHandleInformation(handle, &flags) ? 1 : 0;
    Say("stopped thread-ended=%u open-handles=%u\n", ended, open);

    StopFileSystemJobTask();
    fileSystem->Lock();
    listing->RemoveListener(&listener);
    fileSystem->ReleaseListing(listing);
    fileSystem->Release(1);
    SetWatchedFileSystem(drive, nullptr);
    StopTaskSystem();
    return 0;
}
