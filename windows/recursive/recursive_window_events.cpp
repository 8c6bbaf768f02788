// A recursive file window follows every listing it holds: the changes of
// their files, directories that appear (walked at once) or vanish, and
// renames of directories of the tree.
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/lists/list_box.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/recursive/directory_walk_queue.h"
#include "windows/recursive/recursive_file_window.h"
#include "windows/recursive/walk_listing_reads.h"

namespace {

// A directory that appeared in a held listing, walked by a task of its
// own: the updater that announced it holds the locks the walk needs.
struct AppearedWalk {
    // Held as a serial number, not a pointer, because the window may be deleted before or during
    // the walk; the task looks it up again for each listing.
    WindowSerialId window;
    FileSystem* fileSystem;     // one reference
    FileNameString startInner;  // the window's start directory
    FileNameString path;        // the new directory
};

void DeleteAppearedWalk(AppearedWalk* walk) {
    walk->fileSystem->ReleaseWhenIdle();
    walk->startInner.Release();
    walk->path.Release();
    delete walk;
}

}  // namespace

int RecursiveFileWindow::OnListingEvent(uintptr_t context, ListingEvent* event) {
    return reinterpret_cast<RecursiveFileWindow*>(context)->HandleListingEvent(event);
}

bool RecursiveFileWindow::IsShownFile(const DirEntry* entry) {
    // The order of the tests matters: AcceptFile takes a reference, so null has to be ruled out
    // first, and the filters are asked about files only.
    return entry && !entry->IsDirectory() && !entry->IsPlaceholder() && AcceptFile(*entry);
}

int RecursiveFileWindow::HandleListingEvent(ListingEvent* event) {
    int answer = 0;
    // When the common handler takes the event, its answer is final and the cases below are
    // skipped.
    if (HandleCommonListingEvent(event->code, &answer)) return answer;
    switch (event->code) {
    case kEventRemoved:
        if (IsShownFile(event->oldEntry)) OnEntryRemoved(event->oldEntry);
        break;
    case kEventAdded:
        if (IsShownFile(event->newEntry)) {
            OnEntryAdded(event->newEntry);
        } else if (event->newEntry && event->newEntry->IsDirectory() && AcceptSubdirectory(*event->newEntry)) {
            WalkAppearedDirectory(event->listing, *event->newEntry);
        }
        break;
    case kEventChanged: {
        // The old and new states are filtered separately because a change can carry a file across
        // the filter. Admitted before but not now, it is removed as a row; admitted only now, it
        // is added; admitted neither time, nothing happens.
        const bool oldShown = IsShownFile(event->oldEntry);
        const bool newShown = IsShownFile(event->newEntry);
        if (oldShown && newShown)
            OnEntryChanged(event->oldEntry, event->newEntry);
        else if (oldShown)
            OnEntryRemoved(event->oldEntry);
        else if (newShown)
            OnEntryAdded(event->newEntry);
        break;
    }
    case kEventDirectoryGone: OnListingGone(event->listing); break;
    case kEventMarksChanged:
        if (IsShownFile(event->newEntry)) OnEntryMarkChanged(event->newEntry);
        break;
    case kEventInUseChanged:
        if (IsShownFile(event->newEntry)) RedrawEntry(event->newEntry);
        break;
    case kEventRenamed: OnTreeRenamed(*event); break;
    default: break;
    }
    return 0;
}

void RecursiveFileWindow::WalkAppearedDirectory(DirListingCache* listing, const DirEntry& entry) {
    FileSystem* fileSystem = holder_.fileSystem;
    // The listing must still be held. This also guarantees that the held set is not empty, so
    // taking items[0] as the start directory below is valid.
    if (!fileSystem || viewClosed_ || !listing || heldListings_.IndexOf(listing) < 0) return;
    auto* walk = new AppearedWalk;
    walk->window = GetId();
    walk->fileSystem = fileSystem;
    // The task needs its own reference, since the window can let go of the file system while the
    // walk is still running. DeleteAppearedWalk gives it back.
    fileSystem->AddRef();
    walk->startInner.InitCopy(static_cast<DirListingCache*>(heldListings_.items[0])->GetPath());
    // The entry joins its listing only after the event.
    FileNameString withSeparator = FileNameString::Join(listing->GetPath(), "\\");
    // For a listing at \a and a new entry b this gives \a\b. The joined string belongs to the
    // walk, while the intermediate one is released here.
    walk->path = FileNameString::Join(withSeparator, entry.name);
    withSeparator.Release();
    CreateTask(WalkAppearedTask, walk, kTaskOrdinary);
}

void RecursiveFileWindow::WalkAppearedTask(void* argument) {
    auto* walk = static_cast<AppearedWalk*>(argument);
    FileSystem* fileSystem = walk->fileSystem;
    DirectoryWalkQueue queue(fileSystem->RootPath());
    queue.AddAppeared(walk->startInner, walk->path);
    bool windowGone = false;
    while (PendingDirectory* next = queue.TakeSmallest()) {
        // Once the window is gone, nothing more is read, but the loop goes on so that the
        // directories still queued are taken out and deleted. A null from Enter likewise skips the
        // read.
        const WalkedDirectory* walked = windowGone ? nullptr : queue.Enter(*next);
        DirListingCache* listing = walked ? ReadWalkListing(fileSystem, next->innerPath, false) : nullptr;
        if (listing) {
            // The window is locked only after the slow read, and anew for each listing. In between
            // it may have been deleted, closed or moved to another file system; the listing then
            // has no taker and its reference is given back.
            FileWindow* found = LockFileWindowBySerial(walk->window);
            auto* window = static_cast<RecursiveFileWindow*>(found);
            if (!window || window->IsViewClosed() || window->GetFileSystem() != fileSystem) {
                if (window) window->Lock().Unlock();
                DropWalkListing(fileSystem, listing);
                windowGone = true;
            } else {
                window->TakeWalkedListing(listing, &queue, *next, walked, true);
                window->Lock().Unlock();
            }
        }
        DirectoryWalkQueue::DeletePending(next);
    }
    if (FileWindow* found = LockFileWindowBySerial(walk->window)) {
        auto* window = static_cast<RecursiveFileWindow*>(found);
        // The refusals are added once, after the queue has run empty, and only if the window still
        // exists.
        window->loopsRefused_ += queue.Counts().loopsRefused;
        window->tooDeepRefused_ += queue.Counts().tooDeep;
        window->Lock().Unlock();
    }
    DeleteAppearedWalk(walk);
    SetTaskError(0);
}

void RecursiveFileWindow::OnListingGone(DirListingCache* listing) {
    const int32_t index = listing ? heldListings_.IndexOf(listing) : -1;
    if (index < 0 || !AcceptListing(*listing)) return;
    // The listing goes with its directory: the end of its update will not
    // reach the window.
    if (listing->HasListener(&holder_.listener)) listing->RemoveListener(&holder_.listener);
    heldListings_.RemoveAt(index);
    // While the window is releasing its listings, the rows, counters and drawing are left alone;
    // only the status hold and the lock are given back.
    if (releasing_) {
        ReleaseStatus();
        Lock().Unlock();
        return;
    }
    // Files still listed there leave the rows with it.
    for (int32_t i = 0; i < listing->entries.count; ++i) {
        auto* entry = static_cast<DirEntry*>(listing->entries.items[i]);
        if (IsShownFile(entry)) OnEntryRemoved(entry);
    }
    if (heldListings_.count > 0) {
        const int32_t relative = listing->GetPath().GetLength() - rootPathLength_;
        // The start directory is not counted: with five listings still held, the count is four.
        counters_.directories = heldListings_.count - 1;
        DrawStatus(kStatusDirectories);
        // Only a listing at least as long as the current maximum can have set the path column's
        // width. With a width of 12, losing a path of 9 changes nothing, while losing one of 12
        // calls for a new measurement and a redraw.
        if (relative >= pathTextWidth_) {
            RefreshRelativeWidths();
            if (entryList_ && listShown_) entryList_->DrawRows(0, entryList_->GetVisibleRows());
        }
        ReleaseStatus();
        Lock().Unlock();
        return;
    }
    // The last listing is gone, so the window is emptied: rows are freed before the file system is
    // released, and the list box is set to zero items so that it asks for none of them.
    DropStatusHolds();
    FreeRows();
    ReleaseFileSystem();
    if (entryList_) entryList_->SetItemCount(0);
    ClearStatus();
    // With a modal child open the window is kept and only marked closed, which also stops
    // WalkAppearedDirectory from starting further walks.
    if (!GetModalChild()) {
        Delete(1);
        return;
    }
    viewClosed_ = true;
    Lock().Unlock();
}

void RecursiveFileWindow::OnTreeRenamed(const ListingEvent& event) {
    if (!event.oldEntry || !event.newEntry || heldListings_.count == 0) return;
    // The names of the two entries are passed on as whole paths. The derived window's records are
    // updated first, before the sorting and measuring that follow.
    OnPathRenamed(event.oldEntry->name, event.newEntry->name);
    // Renaming changes the sort keys in place, so both vectors have to be sorted again before a
    // search in them can be relied on. Afterwards items[0] is read as the start directory for the
    // window's path.
    heldListings_.Sort();
    if (entries_) entries_->Sort();
    RefreshRelativeWidths();
    if (entryList_) entryList_->SetItemCount(listShown_ ? GetEntryCount() : 0);
    if (FileSystem* fileSystem = holder_.fileSystem) {
        auto* first = static_cast<DirListingCache*>(heldListings_.items[0]);
        FileNameString inner = first->GetPathFor(fileSystem);
        AutoString full(ConcatStr(fileSystem->RootPath(), inner));
        inner.Release();
        SetPath(full);
    }
    RebuildMenus();
}
