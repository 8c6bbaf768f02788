// The counters, the rows and the list of a file window kept in step with
// single entries of its listing.
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/lists/list_box.h"
#include "windows/filewindow/file_window.h"

namespace {

// The result borrows the name by its address, so it may be used while the entry lives and no
// longer; PassesDisplayFilter hands it straight to the match.
FilterEntryInfo FilterInfoOf(const DirEntry& entry) {
    FilterEntryInfo info = {};
    info.name = &entry.name;
    info.isDirectory = entry.IsDirectory();
    info.attributes = uint32_t(entry.attributes);
    // A negative size becomes 0: cast as it is, -1 would reach the filter as 18446744073709551615
    // bytes.
    info.size = entry.size < 0 ? 0 : uint64_t(entry.size);
    info.creationTime = entry.creationTime;
    info.lastWriteTime = entry.lastWriteTime;
    info.lastAccessTime = entry.lastAccessTime;
    return info;
}

}  // namespace

bool PassesDisplayFilter(const FileFilter& filter, const DirEntry& entry) {
    return filter.MatchEntry(FilterInfoOf(entry));
}

void FileWindow::OnEntryRemoved(DirEntry* oldEntry) {
    const int32_t index = IndexOfEntry(oldEntry);
    if (index < 0) {
        CountHiddenEntryRemoved(&counters_);
        return;
    }
    // The width is asked for while the row still stands at this index; after RemoveAt the same
    // index means the row that followed it.
    const int32_t width = ItemWidthOf(index);
    entries_->RemoveAt(index);
    DrawStatus(CountEntryRemoved(&counters_, CountedOf(*oldEntry)));
    if (listShown_ && entryList_) entryList_->ItemDeleted(index, width, ListsSeveralDirectories());
}

void FileWindow::OnEntryAdded(DirEntry* newEntry) {
    if (!entries_) return;
    if (!PassesDisplayFilter(description_.filter, *newEntry)) {
        CountHiddenEntryAdded(&counters_);
        return;
    }
    DrawStatus(CountEntryAdded(&counters_, CountedOf(*newEntry)));
    const int32_t index = InsertEntry(newEntry);
    if (listShown_ && entryList_) entryList_->ItemInserted(index, ListsSeveralDirectories());
}

// An entry without a row goes through OnEntryAdded, one that no longer passes the filter through
// OnEntryRemoved, and one shown before and after is moved here. The first two paths settle the
// hidden count before they hand over.
void FileWindow::OnEntryChanged(DirEntry* oldEntry, DirEntry* newEntry) {
    if (!entries_) return;
    const int32_t oldIndex = IndexOfEntry(oldEntry);
    if (oldIndex < 0) {
        CountHiddenEntryRemoved(&counters_);
        OnEntryAdded(newEntry);
        return;
    }
    if (!PassesDisplayFilter(description_.filter, *newEntry)) {
        CountHiddenEntryAdded(&counters_);
        OnEntryRemoved(oldEntry);
        return;
    }
    const int32_t width = ItemWidthOf(oldIndex);
    entries_->RemoveAt(oldIndex);
    // newIndex counts without the old row: with 5 rows it lies between 0 and 4, even for an entry
    // that moves to the end.
    const int32_t newIndex = InsertEntry(newEntry);
    DrawStatus(CountEntryChanged(&counters_, CountedOf(*oldEntry), CountedOf(*newEntry)));
    if (listShown_ && entryList_) entryList_->ItemMoved(oldIndex, newIndex, width, ListsSeveralDirectories());
}

void FileWindow::OnEntryMarkChanged(DirEntry* entry) {
    const int32_t index = IndexOfEntry(entry);
    if (index < 0) return;
    CountMarkChanged(&counters_, CountedOf(*entry));
    if (!listShown_ || !entryList_) return;
    const int32_t top = entryList_->GetTopItem();
    // Rows are drawn by their distance from the top item. With top 10 and 20 visible rows, the
    // indexes 10 to 30 pass and become rows 0 to 20.
    if (index >= top && index <= top + entryList_->GetVisibleRows()) entryList_->DrawRows(index - top, index - top);
}

void FileWindow::RedrawEntry(DirEntry* entry) {
    const int32_t index = IndexOfEntry(entry);
    if (index < 0 || !listShown_ || !entryList_) return;
    const int32_t top = entryList_->GetTopItem();
    if (index >= top && index <= top + entryList_->GetVisibleRows()) entryList_->DrawRows(index - top, index - top);
}

bool FileWindow::HandleCommonListingEvent(int32_t code, int* answer) {
    *answer = 0;
    switch (code) {
    case kEventRedraw:
        if (entryList_ && listShown_) entryList_->DrawRows(0, entryList_->GetVisibleRows());
        return true;
    // The lock and the status hold taken here outlast this call, until kEventUpdateEnded gives
    // both back, so the two events must come in pairs.
    case kEventUpdateBegun:
        Lock().LockRecursive();
        HoldStatus();
        return true;
    case kEventUpdateEnded:
        ReleaseStatus();
        Lock().Unlock();
        return true;
    case kEventMayUpdate: *answer = Lock().IsHeldByOther() ? 1 : 0; return true;
    case kEventMarksRunEnded: DrawStatus(kStatusMarkedDirectories | kStatusMarkedFiles | kStatusMarkedSize); return true;
    case kEventReleaseRequest: *answer = GetId(); return true;
    default: return false;
    }
}
