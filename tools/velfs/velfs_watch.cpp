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
constexpr long kMaxRereads = 1000;

// Re-reads of the listing that ended; the job counts them, the main task
// reads them.
long g_RereadsEnded = 0;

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
            ++g_RereadsEnded;
            break;
        default:
            break;
    }
    return 0;
}

// A decimal count from 1 to most; -1 when the text is not one.
long ParseCount(const char* text, long most) {
    char* end = nullptr;
    long count = strtol(text, &end, 10);
    if (end == text || *end != 0 || count < 1 || count > most) return -1;
    return count;
}

}  // namespace

int VelfsWatch(const VelfsArgs& args) {
    long seconds = args.count > 1 ? ParseCount(args.operands[1], kMaxWatchSeconds) : kDefaultWatchSeconds;
    if (seconds < 0) return VelfsFail(args.command, args.operands[1], "not a number of seconds from 1 to 3600", 0);
    long rereads = args.Has('n') ? ParseCount(args.Value('n'), kMaxRereads) : 0;
    if (rereads < 0) return VelfsFail(args.command, args.Value('n'), "not a number of re-reads from 1 to 1000", 0);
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
    g_RereadsEnded = 0;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000 && (!rereads || g_RereadsEnded < rereads)) {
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
