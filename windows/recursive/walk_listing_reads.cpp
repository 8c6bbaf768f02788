/*
 * Reads and returns directory listings for a walk, holding the file system's lock around each
 * call.
 */
#include "windows/recursive/walk_listing_reads.h"

#include "foundation/tasks/task_error.h"
#include "fs/file_system.h"
#include "fs/listing/dir_listing_cache.h"

DirListingCache* ReadWalkListing(FileSystem* fileSystem, const FileNameString& path, bool report) {
    if (!fileSystem) return nullptr;
    fileSystem->Lock();
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    // The report mode belongs to the shared file system, so it is changed, used and restored under
    // one hold of the lock; other lock holders do not meet the silenced mode.
    if (!report) fileSystem->SetErrorReportMode(kReportNothing);
    DirListingCache* listing = fileSystem->GetListing(path, 0);
    if (!report) fileSystem->SetErrorReportMode(reportMode);
    fileSystem->Unlock();
    SetTaskError(0);
    return listing;
}

void DropWalkListing(FileSystem* fileSystem, DirListingCache* listing) {
    if (!fileSystem || !listing) return;
    fileSystem->Lock();
    fileSystem->ReleaseListing(listing);
    fileSystem->Unlock();
}
