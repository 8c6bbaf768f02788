/*
 * Builds a window that shows the files of a whole directory tree as one list. WalkTree opens the
 * file system and prepares the rows, WalkQueue reads one directory after another, and
 * TakeWalkedListing holds each listing, queues its subdirectories and adds its files. The rows
 * only point at entries that belong to the held listings, so the listings must be held as long as
 * rows are shown. Reload refills the rows from those listings without reading directories again.
 * CloseView can run while a walk is under way; it sets viewClosed_, which the walk checks before
 * it takes a listing.
 */
#include "windows/recursive/recursive_file_window.h"

#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/info_window.h"
#include "ui/input/drag_item.h"
#include "ui/lists/list_box.h"
#include "windows/columns/column_layout.h"
#include "windows/filewindow/kept_entry.h"
#include "windows/recursive/directory_walk_queue.h"
#include "windows/recursive/walk_listing_reads.h"

namespace {

constexpr int32_t kPathIconId = 9038;
constexpr int kTextPathNotOpened = 533;
constexpr int kTextBrowseTitle = 534;
constexpr int kTextReadingTree = 575;
constexpr int kTextOk = 1;
// The sort word's placement bits: the rows hold no directories to place.
constexpr uint32_t kSortKeyBits = 0x0FFFFFFF;

}  // namespace

RecursiveFileWindow::RecursiveFileWindow(const WindowDescription& description, int32_t x, int32_t y,
                                         uint32_t style, int32_t iconId, int32_t helpContext)
    : FileWindow(description, 0, x, y, style, iconId, helpContext) {
    // The copy shares the description's list pointer; the derived window
    // keeps the list itself.
    description_.entries = nullptr;
    description_.entriesRelease = nullptr;
    // Ordered by path so that the start directory, whose path begins all the others, comes first.
    // RefreshRelativeWidths relies on it being item 0.
    heldListings_.Init(kVectorNotOwning, CompareCachesByPath, 0);
    counters_ = EntryCounters{};
    pathTextWidth_ = 1;
    holder_.listener.callback = OnListingEvent;
    // The listings call a plain function, so the window passes itself along as the context.
    holder_.listener.context = reinterpret_cast<uintptr_t>(this);
}

RecursiveFileWindow::~RecursiveFileWindow() {
    ReleaseHeldListings();
    heldListings_.FreeArray();
}

uint32_t RecursiveFileWindow::RowSortKeys() const {
    const LayoutChoice choice = ChooseLayout(description_.filter.directoryMode);
    // The top four bits are cleared: 0x30000002 becomes 0x00000002.
    return description_.filter.sortWords[choice.sortWordIndex] & kSortKeyBits;
}

// Frees only the vector. The entries belong to the held listings, and a second call finds null and
// does nothing.
void RecursiveFileWindow::FreeRows() {
    if (!entries_) return;
    entries_->FreeArray();
    delete entries_;
    entries_ = nullptr;
}

void RecursiveFileWindow::ReleaseHeldListings() {
    FileSystem* fileSystem = holder_.fileSystem;
    releasing_ = true;
    // The count is read afresh in each round and the last listing taken, because others may leave
    // the vector while this task waits for a lock.
    while (heldListings_.count > 0) {
        auto* listing = static_cast<DirListingCache*>(heldListings_.items[heldListings_.count - 1]);
        listing->lock.Lock();
        // The listing may have gone (with its directory) while this task
        // waited for it.
        const int32_t index = heldListings_.IndexOf(listing);
        if (index < 0) {
            listing->lock.Unlock();
            continue;
        }
        heldListings_.RemoveAt(index);
        FileNameString path;
        // Copied while the listing is still held: DropListing needs the path after ReleaseListing,
        // when the listing may no longer be read.
        path.InitCopy(listing->GetPath());
        if (listing->HasListener(&holder_.listener)) listing->RemoveListener(&holder_.listener);
        // Given back before the file system is locked, so this method never holds both locks at
        // once.
        listing->lock.Unlock();
        if (fileSystem) {
            fileSystem->Lock();
            fileSystem->ReleaseListing(listing);
            fileSystem->DropListing(path);
            fileSystem->Unlock();
        }
        path.Release();
    }
    releasing_ = false;
}

// On success it shows the list and reports outcome 1. When the file system cannot be opened it
// reports kWindowOpenFailed. When the walk is cancelled, closed or cannot read its start, it
// reports no outcome. Both failures leave kErrWindowNotBuilt as the task error for the creator to
// find.
void RecursiveFileWindow::WalkTree(const WindowDescription& description) {
    Relayout();
    if (description.minimised)
        Minimize(0);
    else
        Restore();

    FileSystem* fileSystem = nullptr;
    // The drive is checked first, so a drive that is not ready is never opened.
    if (CheckDriveReady(description.rootPart)) fileSystem = OpenFileSystem(description.rootPart, kCreateNever);
    bool reportFailure = description.reportMissing != 0;
    bool finished = false;
    if (fileSystem) {
        holder_.fileSystem = fileSystem;
        SetIconId(description.innerPath.IsEmpty() ? GetRootIconId(description.rootPart, 1) : kPathIconId);
        DirectoryWalkQueue queue(fileSystem->RootPath());
        {
            FileNameString start = InnerPathFor(fileSystem, description_.innerPath);
            queue.AddStart(start);
            start.Release();
        }
        // The rows must exist with their sort keys before the walk starts, as AddWalkedFile
        // inserts straight into them.
        entries_ = new SortedVector;
        entries_->Init(kVectorNotOwning, CompareEntriesByKeys, RowSortKeys());
        // A close of the view meanwhile gives the window's reference back.
        fileSystem->AddRef();
        auto* info = new InfoWindow(GetText(kTextReadingTree), this, true);
        counters_ = EntryCounters{};
        bool startUnreadable = false;
        finished = WalkQueue(&queue, info, reportFailure, &startUnreadable);
        // The refusals are added to the window's totals, because the queue and its counts end with
        // this block.
        loopsRefused_ += queue.Counts().loopsRefused;
        tooDeepRefused_ += queue.Counts().tooDeep;
        // Cancelled: no window and no message.
        if (info->IsCancelled()) reportFailure = false;
        if (viewClosed_) reportFailure = false;
        // Gives back the reference added above, now that the walk no longer uses the file system.
        fileSystem->ReleaseWhenIdle();
        info->Delete(1);
        finished = finished && !viewClosed_ && !startUnreadable;
    } else {
        SetTaskError(0);
        description.ReportOutcome(kWindowOpenFailed);
    }
    if (!finished) {
        SetTaskError(0);
        if (reportFailure) ShowErrorBox1(kTextPathNotOpened, kTextOk);
        // Set after the message box, so this is the error left behind whatever the box did to it.
        SetTaskError(kErrWindowNotBuilt);
        return;
    }
    // Has to come before RefreshRelativeWidths, which does nothing while the list is not shown.
    listShown_ = true;
    RefreshRelativeWidths();
    const int32_t shown = GetEntryCount();
    if (entryList_) entryList_->SetItemCount(shown);
    if (!description.currentName.IsEmpty() && entryList_) {
        FileNameString start = InnerPathFor(fileSystem, description_.innerPath);
        FileNameString withSeparator = FileNameString::Join(start, "\\");
        // The wanted row is named by its full inner path: start "\A" and current name "x.txt" give
        // "\A\x.txt". The same name in a subdirectory does not match.
        FileNameString wanted = FileNameString::Join(withSeparator, description.currentName);
        const int32_t index = IndexOfPath(wanted);
        if (index >= 0) {
            entryList_->SetCurrentNoScroll(index);
            entryList_->ScrollTo(KeptEntryTop(index, entryList_->GetVisibleRows(), entryList_->GetTopItem()), 1);
        }
        wanted.Release();
        withSeparator.Release();
        start.Release();
    }
    // The start directory is held too but not counted as found: four held listings make three
    // directories.
    counters_.directories = heldListings_.count - 1;
    DrawStatus(kStatusAll);
    SetTaskError(0);
    // Only now: an opener that waits replaces its own window when it hears
    // of success, which a cancelled walk must not cost it.
    description.ReportOutcome(1);
}

// True means the queue ran empty, even if some subdirectories could not be read. False means a
// cancel, a closed view or an unreadable start. The taken directory is deleted on every way out of
// a round.
bool RecursiveFileWindow::WalkQueue(DirectoryWalkQueue* queue, InfoWindow* info, bool reportStart,
                                    bool* startUnreadable) {
    FileSystem* fileSystem = holder_.fileSystem;
    bool startTaken = false;
    while (PendingDirectory* next = queue->TakeSmallest()) {
        if (info && info->IsCancelled()) {
            DirectoryWalkQueue::DeletePending(next);
            return false;
        }
        const WalkedDirectory* walked = queue->Enter(*next);
        // Refused as a loop: it is not read, so nothing below it is queued either.
        if (!walked) {
            DirectoryWalkQueue::DeletePending(next);
            continue;
        }
        // Only a failure to read the start directory may be reported to the user; later ones are
        // passed over in silence.
        DirListingCache* listing = ReadWalkListing(fileSystem, next->innerPath, !startTaken && reportStart);
        Lock().LockRecursive();
        // The view may have been closed during the read. CloseView has then released the listings
        // and rows, so this new listing must be handed back and not added.
        if (viewClosed_) {
            Lock().Unlock();
            DropWalkListing(fileSystem, listing);
            DirectoryWalkQueue::DeletePending(next);
            return false;
        }
        // A null listing ends the walk only for the start directory. For a subdirectory the walk
        // simply goes on without it.
        if (listing) {
            TakeWalkedListing(listing, queue, *next, walked, false);
        } else if (!startTaken) {
            Lock().Unlock();
            *startUnreadable = true;
            DirectoryWalkQueue::DeletePending(next);
            return false;
        }
        startTaken = true;
        Lock().Unlock();
        DirectoryWalkQueue::DeletePending(next);
        // The info window's button and the other windows get their turn
        // between two directories.
        YieldTask();
    }
    return true;
}

// Takes over the caller's hold on the listing until ReleaseHeldListings gives it back. With
// rowsNow false the files are gathered silently for a list not shown yet; with true the status and
// the path column are updated at once and each file goes through OnEntryAdded.
void RecursiveFileWindow::TakeWalkedListing(DirListingCache* listing, DirectoryWalkQueue* queue,
                                            const PendingDirectory& directory, const WalkedDirectory* walked,
                                            bool rowsNow) {
    // A listing held already (a directory that appeared twice) is taken once.
    if (heldListings_.IndexOf(listing) >= 0) {
        DropWalkListing(holder_.fileSystem, listing);
        return;
    }
    // The listener is added and the entries are read under one hold of the lock, so a change made
    // under that lock is either among the entries already or reaches the listener.
    listing->lock.Lock();
    listing->AddListener(&holder_.listener);
    heldListings_.Insert(listing);
    if (rowsNow) {
        counters_.directories = heldListings_.count - 1;
        DrawStatus(kStatusDirectories);
        const int32_t widthBefore = pathTextWidth_;
        RefreshRelativeWidths();
        // The rows are redrawn only when the new directory changed the width of the path column.
        if (pathTextWidth_ != widthBefore && entryList_ && listShown_) entryList_->DrawRows(0, entryList_->GetVisibleRows());
    }
    for (int32_t i = 0; i < listing->entries.count; ++i) {
        auto* entry = static_cast<DirEntry*>(listing->entries.items[i]);
        if (entry->IsPlaceholder()) continue;
        if (entry->IsDirectory()) {
            // Refusing a subdirectory leaves out everything below it, since only queued
            // directories are read.
            if (AcceptSubdirectory(*entry)) queue->AddBelow(directory, walked, entry->name);
        } else if (AcceptFile(*entry)) {
            if (rowsNow)
                OnEntryAdded(entry);
            else
                AddWalkedFile(entry);
        }
    }
    listing->lock.Unlock();
}

void RecursiveFileWindow::AddWalkedFile(DirEntry* entry) {
    // A file the display filter rejects gets no row but is still counted as hidden.
    if (!PassesDisplayFilter(description_.filter, *entry)) {
        CountHiddenEntryAdded(&counters_);
        return;
    }
    entries_->Insert(entry);
    CountEntryAdded(&counters_, CountedOf(*entry));
}

// Measures the longest directory path relative to the start. With a start path of 2 characters and
// the longest held path of 7 the width is 5; it is 1 when only the start is held. The loop skips
// item 0, which is the start itself.
void RecursiveFileWindow::RefreshRelativeWidths() {
    if (!listShown_ || heldListings_.count == 0) return;
    auto* first = static_cast<DirListingCache*>(heldListings_.items[0]);
    rootPathLength_ = first->GetPath().GetLength();
    pathPixelWidth_ = first->GetPathWidth();
    int32_t widest = 1;
    for (int32_t i = 1; i < heldListings_.count; ++i) {
        const int32_t relative =
            static_cast<DirListingCache*>(heldListings_.items[i])->GetPath().GetLength() - rootPathLength_;
        if (relative > widest) widest = relative;
    }
    pathTextWidth_ = widest;
}

// Goes through the rows one by one, because they are sorted by the chosen keys and not by path.
// Returns -1 when no row has the path.
int32_t RecursiveFileWindow::IndexOfPath(const FileNameString& path) const {
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        FileNameString entryPath = GetEntryAt(i)->GetPath(holder_.fileSystem);
        const bool same = FileNameString::Equals(entryPath, path);
        entryPath.Release();
        if (same) return i;
    }
    return -1;
}

void RecursiveFileWindow::Reload(const RcString& keepName) {
    (void)keepName;
    if (viewClosed_ || !entries_) return;
    const int32_t currentIndex = GetCurrentIndex();
    // Remembered by pointer, which outlives FreeRows because the entry belongs to its listing. It
    // is looked up again in the new rows to keep the same file current.
    DirEntry* current = currentIndex >= 0 ? GetEntryAt(currentIndex) : nullptr;
    FreeRows();
    entries_ = new SortedVector;
    entries_->Init(kVectorNotOwning, CompareEntriesByKeys, RowSortKeys());
    counters_ = EntryCounters{};
    // Without the check for an empty vector the count would become -1.
    counters_.directories = heldListings_.count > 0 ? heldListings_.count - 1 : 0;
    for (int32_t l = 0; l < heldListings_.count; ++l) {
        auto* listing = static_cast<DirListingCache*>(heldListings_.items[l]);
        listing->lock.Lock();
        for (int32_t i = 0; i < listing->entries.count; ++i) {
            auto* entry = static_cast<DirEntry*>(listing->entries.items[i]);
            // Files are accepted and filtered anew, so changed options take effect on listings
            // already held.
            if (!entry->IsPlaceholder() && !entry->IsDirectory() && AcceptFile(*entry)) AddWalkedFile(entry);
        }
        listing->lock.Unlock();
    }
    if (entryList_) {
        // Until the walk has finished the list is told 0 rows, although rows are already being
        // gathered.
        entryList_->SetItemCount(listShown_ ? GetEntryCount() : 0);
        // When the file no longer passes the filter it has no row, and the current row is not
        // restored.
        const int32_t kept = IndexOfEntry(current);
        if (kept >= 0 && listShown_) {
            entryList_->SetCurrentNoScroll(kept);
            entryList_->ScrollTo(KeptEntryTop(kept, entryList_->GetVisibleRows(), entryList_->GetTopItem()), 1);
        }
    }
    DrawStatus(kStatusAll);
}

int RecursiveFileWindow::LoadOptions(const RcString& section, int configLocked) {
    // The base loads the options first, so that the reload works with the new ones.
    if (!FileWindow::LoadOptions(section, configLocked)) return 0;
    // The base reloads a window of one listing only.
    if (listShown_) Reload(SharedEmptyText());
    return 1;
}

// Without a modal child the window itself is deleted and 0 returned. With one the window has to
// stay, so only its contents go and 1 is returned; a repeated call changes nothing.
int RecursiveFileWindow::CloseView() {
    if (!GetModalChild()) {
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (viewClosed_) return 1;
    // The listings go before the file system, because ReleaseHeldListings needs it to give them
    // back.
    ReleaseHeldListings();
    ReleaseFileSystem();
    FreeRows();
    if (entryList_) entryList_->SetItemCount(0);
    ClearStatus();
    viewClosed_ = true;
    return 1;
}

void RecursiveFileWindow::BrowseDirectory() {
    AutoString path;
    int32_t kind = 0;
    if (!ChooseInDirectoryBrowser(&path, &kind)) return;
    if (kind != kPathIsFile) {
        OpenPath(path, kOpenHere, SharedEmptyText());
        return;
    }
    // A file of the shown tree becomes the current row; any other opens
    // its directory with the file current.
    AutoString shown(GetFullPath());
    if (IsPathPrefix(shown, path) && holder_.fileSystem) {
        AutoString inner(GetInnerPart(path));
        FileNameString wanted = InnerPathFor(holder_.fileSystem, inner);
        const int32_t index = IndexOfPath(wanted);
        wanted.Release();
        // A file inside the tree may still have no row, for instance when the filter hides it. It
        // is then opened through its directory like a file from elsewhere.
        if (index >= 0) {
            if (entryList_) entryList_->SetCurrent(index, false);
            return;
        }
    }
    AutoString directory(GetDirPart(path));
    AutoString name(GetNamePart(path));
    OpenPath(directory, kOpenHere, name);
}

// Builds a new list in row order, of the marked rows (bit 0 of stateFlags) or of all rows when
// kPathsAllEntries is set. Each item is a string copy of its own, so the list does not depend on
// the rows afterwards.
CountedList* RecursiveFileWindow::GetEntryPaths(uint32_t flags) {
    CountedList* paths = NewCountedList();
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        const DirEntry* entry = GetEntryAt(i);
        if (!(flags & kPathsAllEntries) && !(entry->stateFlags & 1)) continue;
        RcString path;
        if (flags & kPathsNamesOnly)
            path.InitCopy(entry->name);
        else
            path = entry->GetFullPath(holder_.fileSystem);
        paths->InsertAt(NewStringCopy(path), paths->Count());
        path.Release();
    }
    return paths;
}

SortedVector* RecursiveFileWindow::GetMarkedEntries() { return NewMarkedRows(); }

// Returns -1 while no list is shown, 1 as soon as one marked row is found and 0 when there is
// none.
int32_t RecursiveFileWindow::SelectionMarkState() const {
    if (!listShown_) return -1;
    for (int32_t i = 0; i < GetEntryCount(); ++i)
        if (GetEntryAt(i)->stateFlags & 1) return 1;
    return 0;
}

// The new vector belongs to the caller but the listings in it do not. With no listing held the
// answer is null, not an empty vector.
SortedVector* RecursiveFileWindow::NewShownListings() const {
    if (heldListings_.count == 0) return nullptr;
    auto* listings = new SortedVector;
    listings->Init(kVectorNotOwning);
    for (int32_t i = 0; i < heldListings_.count; ++i) listings->Append(heldListings_.items[i]);
    return listings;
}

SortedVector* RecursiveFileWindow::NewMarkedEntriesOf(DirListingCache* listing) {
    // A listing this window does not hold gives null, the same answer as for no listing.
    if (!listing || heldListings_.IndexOf(listing) < 0) return nullptr;
    return NewMarkedRows(listing);
}
