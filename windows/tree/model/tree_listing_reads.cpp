/*
 * Reads the listing of a composite path and gives such a listing back. A read hands out the
 * listing and its file system together, and a caller that does not keep them passes the same pair
 * to DropTreeListing. Both directions work on the listing under the file system's lock.
 */
#include "windows/tree/model/tree_listing_reads.h"

#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_listing_cache.h"
#include "windows/filewindow/file_window.h"

DirListingCache* ReadTreeListing(AutoString& path, FileSystem** fileSystemOut, bool quietly) {
    AutoString container(GetContainerPart(path));
    AutoString inner(GetInnerPart(path));
    FileSystem* fileSystem = OpenFileSystem(container, kCreateNever);
    *fileSystemOut = fileSystem;
    if (!fileSystem) return nullptr;
    fileSystem->Lock();
    // The mode is saved and put back under one lock, so a quiet read leaves the file system's
    // setting as it was.
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    if (quietly) fileSystem->SetErrorReportMode(kReportNothing);
    FileNameString innerName = InnerPathFor(fileSystem, inner);
    DirListingCache* listing = fileSystem->GetListing(innerName, 0);
    innerName.Release();
    if (listing) {
        FileNameString seen = listing->GetPathFor(fileSystem);
        path.Reset(ConcatStr(fileSystem->RootPath(), seen));
        seen.Release();
    }
    if (quietly) fileSystem->SetErrorReportMode(reportMode);
    fileSystem->Unlock();
    return listing;
}

void DropTreeListing(FileSystem* fileSystem, DirListingCache* listing) {
    if (!listing) {
        if (fileSystem) fileSystem->ReleaseWhenIdle();
        return;
    }
    fileSystem->Lock();
    listing->lock.Lock();
    // The path is read while the reference still holds the listing; after the release only this
    // path names it in the drop request.
    FileNameString path = listing->GetPathFor(fileSystem);
    listing->ReleaseAndUnlock();
    fileSystem->Unlock();
    // The drop list holds the file system's reference from here on.
    CountedList* drops = NewCountedList();
    AddListingDropRequest(drops, fileSystem, path);
    path.Release();
    CreateTask(DropListingsTask, drops, kTaskOrdinary);
}
