// velfs watch: the change watcher and the file-system job seen from the
// command line: the root listing of a watched drive is shown to a listener
// while the job re-reads it after change notifications.
#include <windows.h>

#include <cstdlib>

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/change_watcher.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/file_system_layer.h"
#include "tools/velfs/velfs.h"

namespace {

constexpr long kDefaultWatchSeconds = 10;
constexpr long kMaxWatchSeconds = 3600;
// How long the main task leaves the processor between turns of the job.
constexpr DWORD kWatchTurnMs = 10;

void WriteEntryLine(const char* mark, const DirEntry* entry) {
    if (!entry) return;
    VelfsWriteText(mark);
    VelfsWrite(entry->name.CStr(), entry->name.GetLength());
    VelfsWrite("\n", 1);
}

// Runs in the job while it re-reads the listing.
int PrintListingEvent(uintptr_t, ListingEvent* event) {
    switch (event->code) {
        case kEventAdded:
            WriteEntryLine("+ ", event->newEntry);
            break;
        case kEventRemoved:
            WriteEntryLine("- ", event->oldEntry);
            break;
        case kEventChanged:
            WriteEntryLine("* ", event->newEntry);
            break;
        case kEventUpdateEnded:
            VelfsWriteText("reread\n");
            VelfsFlush();
            break;
        default:
            break;
    }
    return 0;
}

// SECONDS: decimal, 1 to kMaxWatchSeconds; -1 when it is not.
long ParseSeconds(const char* text) {
    char* end = nullptr;
    long seconds = strtol(text, &end, 10);
    if (end == text || *end != 0 || seconds < 1 || seconds > kMaxWatchSeconds) return -1;
    return seconds;
}

}  // namespace

int VelfsWatch(const VelfsArgs& args) {
    long seconds = args.count > 1 ? ParseSeconds(args.operands[1]) : kDefaultWatchSeconds;
    if (seconds < 0) return VelfsFail(args.command, args.operands[1], "not a number of seconds from 1 to 3600", 0);
    VelfsPath path;
    if (!path.Open(args.command, args.operands[0])) return kVelfsFailed;
    int drive = DriveIndexOfRoot(path.full);
    if (drive < 0 || path.full.GetLength() != 2) {
        return VelfsFail(args.command, path.full.CStr(), "not a drive root (X:)", 0);
    }
    if (!(ChangeWatcher::WatchedDriveMask() & (1u << drive))) {
        return VelfsFail(args.command, path.full.CStr(), "the drive is not watched for changes", 0);
    }

    FileSystem* fileSystem = path.fileSystem;
    ListingListener listener = {PrintListingEvent, 0};
    fileSystem->Lock();
    SetTaskError(kErrNone);
    DirListingCache* listing = fileSystem->GetListing(path.inner, 0);
    if (listing) listing->AddListener(&listener);
    fileSystem->Unlock();
    if (!listing) return VelfsFail(args.command, path.full.CStr(), nullptr, TakeTaskError(1));

    StartFileSystemJob();
    VelfsWriteText("watching ");
    VelfsWriteText(path.full.CStr());
    VelfsWriteText("\n");
    VelfsFlush();
    DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
        YieldTask();
        Sleep(kWatchTurnMs);
    }

    fileSystem->Lock();
    listing->RemoveListener(&listener);
    fileSystem->ReleaseListing(listing);
    fileSystem->Unlock();
    VelfsFlush();
    return kVelfsOk;
}
