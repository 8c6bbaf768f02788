// The file-selection dialog follows the listing it shows: entries that
// come, go or change keep both lists in step, the listing's updates take
// the dialog's lock, and a listing whose directory vanished sends the
// dialog up to a directory that is still there.
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/window/window_list.h"
#include "windows/selection/file_dialog_list.h"
#include "windows/selection/file_selection_dialog.h"
#include "windows/selection/file_selection_lists.h"
#include "windows/selection/selection_row_rules.h"

namespace {

constexpr int32_t kDriveLength = 2;

// The rows of one list that stand for entries: the entry vector, the list
// (null while it shows none of them) and the row of the vector's first entry.
struct EntryRows {
    SortedVector& entries;
    ListBox* list;
    int32_t firstRow;
};

EntryRows DirectoryRows(FileSelectionDialog& dialog) {
    DirectoryRowList* list = dialog.GetDirectoryList();
    return {dialog.DirectoryEntries(), list && list->GetCount() > 0 ? list : nullptr, dialog.LevelCount() + 1};
}

EntryRows FileRows(FileSelectionDialog& dialog) { return {dialog.FileEntries(), dialog.GetFileList(), 0}; }

// Entries are found by identity; the vector's order places a new one.
void AddRow(const EntryRows& rows, DirEntry* entry) {
    const int32_t index = rows.entries.Insert(entry);
    if (rows.list) rows.list->ItemInserted(rows.firstRow + index, false);
}

void RemoveRow(const EntryRows& rows, DirEntry* entry) {
    const int32_t index = rows.entries.IndexOf(entry);
    if (index < 0) return;
    const int32_t row = rows.firstRow + index;
    const int32_t width = rows.list ? rows.list->ItemWidth(row) : 0;
    rows.entries.RemoveAt(index);
    if (rows.list) rows.list->ItemDeleted(row, width, false);
}

void ChangeRow(const EntryRows& rows, DirEntry* oldEntry, DirEntry* newEntry, bool newBelongs) {
    const int32_t oldIndex = rows.entries.IndexOf(oldEntry);
    switch (DecideRowChange(oldIndex >= 0, newBelongs)) {
    case RowChange::kNone: return;
    case RowChange::kAdd: AddRow(rows, newEntry); return;
    case RowChange::kRemove: RemoveRow(rows, oldEntry); return;
    case RowChange::kMove: break;
    }
    const int32_t oldRow = rows.firstRow + oldIndex;
    const int32_t width = rows.list ? rows.list->ItemWidth(oldRow) : 0;
    rows.entries.RemoveAt(oldIndex);
    const int32_t newRow = rows.firstRow + rows.entries.Insert(newEntry);
    if (rows.list) rows.list->ItemMoved(oldRow, newRow, width, false);
}

void AddEntry(FileSelectionDialog& dialog, DirEntry* entry) {
    if (!dialog.IsDirectoryMode() && IsFileRowEntry(dialog, *entry)) AddRow(FileRows(dialog), entry);
    if (IsDirectoryRowEntry(*entry)) AddRow(DirectoryRows(dialog), entry);
}

void RemoveEntry(FileSelectionDialog& dialog, DirEntry* entry) {
    if (!dialog.IsDirectoryMode()) RemoveRow(FileRows(dialog), entry);
    RemoveRow(DirectoryRows(dialog), entry);
}

void ChangeEntry(FileSelectionDialog& dialog, DirEntry* oldEntry, DirEntry* newEntry) {
    if (!dialog.IsDirectoryMode()) ChangeRow(FileRows(dialog), oldEntry, newEntry, IsFileRowEntry(dialog, *newEntry));
    ChangeRow(DirectoryRows(dialog), oldEntry, newEntry, IsDirectoryRowEntry(*newEntry));
}

// --- Whole lists ------------------------------------------------------------------

void RedrawRows(ListBox* list) {
    if (list) list->DrawRows(0, list->GetVisibleRows());
}

// A directory of the shown path took another name: the shown path follows
// the listing's.
void FollowRenamedListing(FileSelectionDialog& dialog) {
    DirListingCache* listing = dialog.Holder().listing;
    FileSystem* fileSystem = dialog.Holder().fileSystem;
    if (!listing || !fileSystem) return;
    FileNameString inner = listing->GetPathFor(fileSystem);
    AutoString shown(ConcatStr(fileSystem->RootPath(), inner));
    inner.Release();
    dialog.ShowRenamedDirectory(shown);
    DirectoryRowList* list = dialog.GetDirectoryList();
    if (list) list->SetItemCount(DirectoryRowCount(dialog));
}

void ReturnToDirectoryTask(void* serial) {
    const WindowSerialId id = static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(serial));
    FileSelectionDialog* dialog = LockFileSelectionDialog(id);
    if (!dialog) return;
    const RcString& shown = dialog->CurrentDirectory();
    AutoString target(shown.GetLength() <= kDriveLength ? GetDefaultDriveRoot() : GetDirPart(shown));
    dialog->ChangeDirectory(target);
    if (FindFileSelectionDialog(id) != dialog) return;
    ApplyDirectoryRow(*dialog);
    UnlockWindowBySerial(id);
}

// The listing went with its directory: the dialog forgets it and shows
// the directory above in a task of its own. The event comes inside the
// listing's update, whose end the dialog no longer hears: the lock the
// update's beginning took goes now.
void OnShownDirectoryGone(FileSelectionDialog& dialog) {
    DirectoryHolder& holder = dialog.Holder();
    DirListingCache* listing = holder.listing;
    if (listing && listing->HasListener(&holder.listener)) listing->RemoveListener(&holder.listener);
    holder.listing = nullptr;
    dialog.DirectoryEntries().FreeArray();
    dialog.FileEntries().FreeArray();
    EmptySelectionLists(dialog);
    CreateTask(ReturnToDirectoryTask, reinterpret_cast<void*>(intptr_t(dialog.GetId())), kTaskOrdinary);
    dialog.Lock().Unlock();
}

}  // namespace

int FileSelectionDialog::OnListingEvent(uintptr_t context, ListingEvent* event) {
    FileSelectionDialog& dialog = *reinterpret_cast<FileSelectionDialog*>(context);
    switch (event->code) {
    case kEventRemoved: RemoveEntry(dialog, event->oldEntry); break;
    case kEventAdded: AddEntry(dialog, event->newEntry); break;
    case kEventChanged: ChangeEntry(dialog, event->oldEntry, event->newEntry); break;
    case kEventRedraw:
        RedrawRows(dialog.GetFileList());
        RedrawRows(dialog.GetDirectoryList());
        break;
    case kEventUpdateBegun: dialog.Lock().LockRecursive(); break;
    case kEventUpdateEnded: dialog.Lock().Unlock(); break;
    case kEventMayUpdate: return dialog.Lock().IsHeldByOther() ? 1 : 0;
    case kEventDirectoryGone: OnShownDirectoryGone(dialog); break;
    case kEventReleaseRequest: return dialog.GetId();
    case kEventRenamed: FollowRenamedListing(dialog); break;
    default: break;
    }
    return 0;
}

void FileSelectionDialog::ShowRenamedDirectory(const RcString& shown) {
    currentDirectory_.Assign(shown);
    levelCount_ = CountPathLevels(shown.CStr());
}
