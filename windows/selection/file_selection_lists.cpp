// The rows of the file-selection dialog's two lists, worked out from the
// dialog's shown directory and its entry vectors, and the path edit written
// from the current row of each.
#include "windows/selection/file_selection_lists.h"

#include "foundation/paths/name_lists.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_metrics.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/window/window_base.h"
#include "windows/selection/file_selection_dialog.h"
#include "windows/selection/selection_row_rules.h"
#include "windows/tree/list/path_icon.h"

namespace {

// The right button's actions are the plain action bits shifted up by kRightActionShift; the masks
// below shift them once more, by kPostFirstShift, for the form that comes while the button is
// down.
constexpr uint32_t kRightClick = kActionClick << kRightActionShift;
constexpr uint32_t kRightDrag = kActionDrag << kRightActionShift;
// Clicks, double clicks, right clicks and right drags; the right button's
// actions reach the dialog while the button is still down.
constexpr uint32_t kFileListActions = kActionClick | kActionDoubleClick | kRightClick | kRightDrag |
                                      (kRightClick << kPostFirstShift) | (kRightDrag << kPostFirstShift);
// The directory list's click goes out at the first release, so a double
// click on a row is known to follow the click that made it current.
constexpr uint32_t kDirectoryListActions = kFileListActions | kAcceptLeftClickFirst;
// What may be dropped on a row: a file, a directory, one command, several files.
constexpr uint32_t kListDropKinds = 51;
// Length of a drive such as "C:". It is the text of the drive row, and the search for a
// container's ':' starts behind it so that the drive's own colon does not count.
constexpr int32_t kDriveLength = 2;

// FilePath and the file list's GetItem and ItemWidth pass a row number as it comes and test the
// result for null; the loops pass an index below the count.
DirEntry* EntryAt(const SortedVector& entries, int32_t index) { return static_cast<DirEntry*>(entries.GetAt(index)); }

// Inside archives and disk images the shell knows nothing of the paths.
bool IconsAreQuick(const FileSystem* fileSystem) {
    // The subst bit is masked out first, so a kind made of that bit alone counts like kind 0 and
    // gives false, as does a null file system.
    return fileSystem && (fileSystem->GetKind() & ~int32_t(kFsKindSubst)) != 0;
}

// A directory row's name: a container file's name with ':' after it.
RcString EntryRowName(const DirEntry& entry) {
    if (entry.IsDirectory()) {
        RcString name;
        name.InitCopy(entry.name);
        return name;
    }
    // RowPath appends this same name, so the path of a container's row ends in ':' and
    // LiesInContainer recognises it.
    return ConcatStrCStr(entry.name, ":");
}

// A path that has a ':' after its drive lies inside a container.
bool LiesInContainer(const RcString& path) { return path.GetLength() > kDriveLength && path.Find(kDriveLength, ':') >= 0; }

// Text and browse kind are set together, so the edit does not keep the kind of a path it no longer
// shows. A dialog without a path edit is left alone.
void WritePathEdit(FileSelectionDialog& dialog, const RcString& text, int32_t kind) {
    if (!dialog.FindControlById(kSelectionPathEditId)) return;
    dialog.SetEditTextById(kSelectionPathEditId, text);
    dialog.SetEditBrowseKindById(kSelectionPathEditId, kind);
}

// A text built by a row rule into a buffer; the plain row path when the
// buffer is too small.
RcString ComposedText(int32_t length, const char* buffer, const RcString& fallback) {
    RcString text;
    if (length < 0)
        text.InitCopy(fallback);
    else
        text.InitBuffer(buffer, length);
    return text;
}

// Besides building the text this moves the dialog's selected directory to the row. FollowTypedTail
// gets the typed text, the previously selected directory and the new row path, so each call
// depends on what the last one stored.
RcString DirectoryModeText(FileSelectionDialog& dialog, const RcString& rowPath) {
    AutoString edit(dialog.GetEditTextById(kSelectionPathEditId));
    AutoString selected(RcString{});
    // The old selected directory is copied before SetSelectedDirectory replaces it; read
    // afterwards, it would equal the row path and the rule could not tell where the typed text
    // came from.
    selected->InitCopy(dialog.SelectedDirectory());
    dialog.SetSelectedDirectory(rowPath);
    // Room for both texts in full and two characters more: a typed text of 10 and a row path of 12
    // give 24 bytes. Should the rule still report a negative length, ComposedText falls back to
    // the row path.
    const int32_t room = edit->GetLength() + rowPath.GetLength() + 2;
    char* buffer = new char[size_t(room)];
    const int32_t length = FollowTypedTail(edit.CStr(), selected.CStr(), rowPath.CStr(), buffer, size_t(room));
    RcString text = ComposedText(length, buffer, rowPath);
    delete[] buffer;
    return text;
}

// Works like DirectoryModeText, but needs only the typed text and the row path and leaves the
// dialog's selected directory as it was.
RcString FixedKindText(FileSelectionDialog& dialog, const RcString& rowPath) {
    AutoString edit(dialog.GetEditTextById(kSelectionPathEditId));
    const int32_t room = edit->GetLength() + rowPath.GetLength() + 2;
    char* buffer = new char[size_t(room)];
    const int32_t length = KeepTypedFileName(edit.CStr(), rowPath.CStr(), buffer, size_t(room));
    RcString text = ComposedText(length, buffer, rowPath);
    delete[] buffer;
    return text;
}

}  // namespace

// --- The rows' paths ----------------------------------------------------------

RcString FileSelectionDialog::RowPath(int32_t row) const {
    // With "C:\A\B" shown there are two levels: row 0 is the drive, row 1 "C:\A", row 2 "C:\A\B",
    // and row 3 the first directory entry. Drive and level rows are prefixes of the shown path. An
    // entry row is the whole path, a backslash and the row's name, so a subdirectory SUB gives
    // "C:\A\B\SUB" and a container X.ZIP gives "C:\A\B\X.ZIP:".
    const char* shown = currentDirectory_.CStr();
    const DirectoryRowPlace place = PlaceDirectoryRow(row, levelCount_, directoryEntries_.Count());
    switch (place.kind) {
    case DirectoryRowKind::kDrive:
    case DirectoryRowKind::kLevel: return currentDirectory_.Mid(0, LevelPrefixLength(shown, place.index));
    case DirectoryRowKind::kEntry: {
        AutoString name(EntryRowName(*EntryAt(directoryEntries_, place.index)));
        RcString path = ConcatStrCStr(currentDirectory_, "\\");
        AppendStr(path, name);
        return path;
    }
    case DirectoryRowKind::kNone: break;
    }
    // A row with no place in the list gets an initialised empty string, which callers can own like
    // any other path.
    RcString none;
    none.InitCStr("");
    return none;
}

// Empty when the row has no entry or the dialog holds no file system, as after SaveState has
// released it.
RcString FileSelectionDialog::FilePath(int32_t index) const {
    const DirEntry* entry = EntryAt(fileEntries_, index);
    RcString path;
    if (!entry || !holder_.fileSystem) {
        path.InitCStr("");
        return path;
    }
    return entry->GetFullPath(holder_.fileSystem);
}

// --- Row counts and the path edit ---------------------------------------------

int32_t DirectoryRowCount(const FileSelectionDialog& dialog) {
    // The shown path and its level count can outlive the listing, so without this test a dialog
    // that lost its directory would still count drive and level rows.
    if (!dialog.Holder().listing) return 0;
    // The extra one is the drive row: two levels and five entries make 8 rows.
    return dialog.LevelCount() + dialog.DirectoryEntries().Count() + 1;
}

// Called both when the current row changes and when the list gets the focus, so the edit follows
// the row in either case.
void ApplyDirectoryRow(FileSelectionDialog& dialog) {
    DirectoryRowList* list = dialog.GetDirectoryList();
    // The path edit is looked for here although WritePathEdit does so too: DirectoryModeText reads
    // the edit and changes the selected directory, which must not happen in a dialog without one.
    if (!list || list->GetCount() == 0 || !dialog.FindControlById(kSelectionPathEditId)) return;
    AutoString rowPath(dialog.RowPath(list->GetCurrent()));
    AutoString text(RcString{});
    // Directory mode is tested first and so wins over a fixed icon kind. Both keep part of what
    // was typed; otherwise the row path replaces the edit's text.
    if (dialog.IsDirectoryMode())
        text.Get() = DirectoryModeText(dialog, rowPath);
    else if (IsFixedIconKind(dialog.RequestKind()))
        text.Get() = FixedKindText(dialog, rowPath);
    else
        text->InitCopy(rowPath);
    WritePathEdit(dialog, text, kPathIsDirectory);
}

// The file's full path replaces the whole text of the edit, whatever the dialog's mode; nothing
// typed is kept.
void ApplyFileRow(FileSelectionDialog& dialog) {
    FileRowList* list = dialog.GetFileList();
    if (!list || list->GetCount() == 0) return;
    AutoString path(dialog.FilePath(list->GetCurrent()));
    WritePathEdit(dialog, path, kPathIsFile);
}

// Only the row counts change here, and either list may be absent. The entry vectors are the
// caller's business; OnShownDirectoryGone frees them before it calls this.
void EmptySelectionLists(FileSelectionDialog& dialog) {
    if (dialog.GetDirectoryList()) dialog.GetDirectoryList()->SetItemCount(0);
    if (dialog.GetFileList()) dialog.GetFileList()->SetItemCount(0);
}

// --- The file entries -----------------------------------------------------------

namespace {

// The index of the entry of that name, compared by the file system's case
// rule; -1 when none.
int32_t FindFileEntry(const SortedVector& entries, const RcString& name, int32_t caseMode) {
    // The name is brought into the entries' own string type with the listing's case mode, so
    // Equals applies the right rule. The key is released by hand, which is why the loop ends
    // through its condition and not by a return.
    FileNameString key;
    key.Init(name, caseMode);
    int32_t found = -1;
    for (int32_t i = 0; i < entries.Count() && found < 0; ++i) {
        if (FileNameString::Equals(EntryAt(entries, i)->name, key)) found = i;
    }
    key.Release();
    return found;
}

}  // namespace

// Container files are not excluded: NAME.ZIP is a row of the file list if the masks admit it, and
// a row of the directory list as well. Adding, removing and changing entries must therefore deal
// with both lists.
bool IsFileRowEntry(const FileSelectionDialog& dialog, const DirEntry& entry) {
    return !entry.IsDirectory() && !entry.IsPlaceholder() && MatchNameLists(&dialog.Masks(), entry.name);
}

// A file counts as a container by its name alone; the masks have no say in the directory list.
bool IsDirectoryRowEntry(const DirEntry& entry) {
    return !entry.IsPlaceholder() && (entry.IsDirectory() || IsContainerNameEntry(entry.name));
}

// The vector does not own its entries; they are the listing's. The pointers hold only as long as
// the listing keeps them, so its events must be followed and the vector emptied when the listing
// goes.
void FillDirectoryEntries(FileSelectionDialog& dialog) {
    SortedVector& entries = dialog.DirectoryEntries();
    entries.FreeArray();
    entries.Init(kVectorNotOwning, CompareEntriesDirsFirst, kDirectoryRowOrder);
    DirListingCache* listing = dialog.Holder().listing;
    // Returning after Init leaves an empty vector that can still be counted and inserted into.
    if (!listing) return;
    for (int32_t i = 0; i < listing->entries.Count(); ++i) {
        DirEntry* entry = EntryAt(listing->entries, i);
        if (IsDirectoryRowEntry(*entry)) entries.Append(entry);
    }
    // The listing's order differs from that of the directory rows, so the entries are appended as
    // they come and sorted once. AddRow later relies on this order when Insert places a new entry.
    entries.Sort();
}

// Refills the vector even when there is no file list yet, since the list's constructor takes its
// row count from it. Unlike FillDirectoryEntries, this takes the listing's lock itself.
void FillFileList(FileSelectionDialog& dialog, bool layoutFollows, const RcString& name) {
    SortedVector& entries = dialog.FileEntries();
    entries.FreeArray();
    entries.Init(kVectorNotOwning, CompareEntriesDirsFirst, kFileRowOrder);
    DirListingCache* listing = dialog.Holder().listing;
    int32_t caseMode = kCaseInsensitive;
    if (listing) {
        listing->lock.Lock();
        // Read under the lock and kept, because the search for the name runs after the lock is
        // released.
        caseMode = listing->caseMode;
        for (int32_t i = 0; i < listing->entries.Count(); ++i) {
            DirEntry* entry = EntryAt(listing->entries, i);
            if (IsFileRowEntry(dialog, *entry)) entries.Append(entry);
        }
        listing->lock.Unlock();
    }
    FileRowList* list = dialog.GetFileList();
    if (!list) return;
    int32_t current = 0, top = 0;
    // An empty name and a name not among the admitted files both give -1: the list then starts at
    // row 0 and the focus stays where it is.
    const int32_t named = name.IsEmpty() ? -1 : FindFileEntry(entries, name, caseMode);
    if (named >= 0) {
        current = named;
        top = TopRowForNamedFile(named, list->GetVisibleRows());
    }
    list->ShowRows(current, top, !layoutFollows);
    // The focus comes last: OnGotFocus writes the path edit from the current row, which ShowRows
    // must have set by then.
    if (named >= 0) dialog.SetFocusControl(list);
}

// --- Both lists -----------------------------------------------------------------

SelectionRowList::SelectionRowList(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   FileSelectionDialog* dialog, int32_t id)
    : ListBox(left, top, right, bottom, dialog, id, dialog->GetHelpContext()), dialog_(dialog) {}

// The codes are compared whole, not tested bit by bit, so double clicks and drags still go to
// ListBox. A plain click or right click also ends the typed search.
void SelectionRowList::OnEvent(const ControlEvent& event) {
    if (event.id == GetId() && (event.code == int32_t(kActionClick) || event.code == int32_t(kRightClick))) {
        ClearTypeAhead();
        GetOwner()->DispatchEvent(event);
        return;
    }
    ListBox::OnEvent(event);
}

// Both calls use the list's id, so the area removed is the one added at the previous redraw.
void SelectionRowList::OnRowsRedrawn() {
    GetOwner()->RemoveDropArea(GetId());
    GetOwner()->AddControlDropArea(GetId(), kListDropKinds, GetId());
}

// --- The directory list ---------------------------------------------------------

DirectoryRowList::DirectoryRowList(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   FileSelectionDialog* dialog, int32_t id, int32_t current, int32_t topRow,
                                   int32_t offset)
    : SelectionRowList(left, top, right, bottom, dialog, id) {
    // The row count is taken now, so the dialog's listing, levels and directory entries must be in
    // place before the list is made.
    Configure(ListSetup{g_IconRows.rowHeight, g_IconRows.rowGap, DirectoryRowCount(*dialog), false,
                        kDirectoryListActions, current, topRow, offset});
}

void DirectoryRowList::OnGotFocus() {
    ApplyDirectoryRow(*dialog_);
    ListBox::OnGotFocus();
}

// A row of level 2 is drawn 38 pixels in; ItemWidth adds the same indent, and the two must stay
// alike.
void DirectoryRowList::DrawItem(int32_t item, int32_t y) {
    DrawItemAt(item, y, kDirectoryRowIndent * DirectoryRowLevel(item, dialog_->LevelCount()));
}

// Icon and accelerator get their defaults first, so each case sets only what differs; the text has
// no default, and every way out has to set it.
void DirectoryRowList::GetItem(int32_t item, ListItem* out) {
    out->accelPosition = -1;
    out->icon = 0;
    const RcString& shown = dialog_->CurrentDirectory();
    const DirectoryRowPlace place = PlaceDirectoryRow(item, dialog_->LevelCount(), dialog_->DirectoryEntries().Count());
    switch (place.kind) {
    case DirectoryRowKind::kDrive:
        out->text = shown.Mid(0, kDriveLength);
        out->icon = GetDriveIconId(DriveIndexOfRoot(shown));
        return;
    case DirectoryRowKind::kLevel: {
        const TextSpan span = LevelNameSpan(shown.CStr(), place.index);
        out->text = shown.Mid(span.start, span.length);
        // The icon is looked up by the level's full path, since its name alone does not say where
        // it lies.
        AutoString path(dialog_->RowPath(item));
        out->icon = GetPathIconId(path, LiesInContainer(path), false);
        return;
    }
    case DirectoryRowKind::kEntry: {
        DirEntry* entry = EntryAt(dialog_->DirectoryEntries(), place.index);
        out->text = EntryRowName(*entry);
        // A container file has its own icon lookup. A directory uses the small icon already stored
        // in its entry, and only without one is the icon asked for by the shown path.
        if (!entry->IsDirectory())
            out->icon = entry->GetContainerIconId(0);
        else if (entry->smallIconId != 0)
            out->icon = entry->smallIconId;
        else
            out->icon = entry->GetIconId(shown, IconsAreQuick(dialog_->Holder().fileSystem) ? 1 : 0, 0);
        return;
    }
    case DirectoryRowKind::kNone: break;
    }
    out->text.InitCStr("");
}

void DirectoryRowList::OnCurrentChanged() { ApplyDirectoryRow(*dialog_); }

// RemoveRow and ChangeRow ask for this width before they take the entry out of the vector;
// afterwards the same row number would stand for another entry.
int32_t DirectoryRowList::ItemWidth(int32_t item) {
    return kDirectoryRowIndent * DirectoryRowLevel(item, dialog_->LevelCount()) + ListBox::ItemWidth(item);
}

// --- The file list --------------------------------------------------------------

FileRowList::FileRowList(int32_t left, int32_t top, int32_t right, int32_t bottom, FileSelectionDialog* dialog,
                         int32_t id, int32_t current, int32_t topRow, int32_t offset)
    : SelectionRowList(left, top, right, bottom, dialog, id) {
    Configure(ListSetup{g_IconRows.rowHeight, g_IconRows.rowGap, dialog->FileEntries().Count(), false,
                        kFileListActions, current, topRow, offset});
}

void FileRowList::OnGotFocus() {
    ApplyFileRow(*dialog_);
    ListBox::OnGotFocus();
}

void FileRowList::GetItem(int32_t item, ListItem* out) {
    out->accelPosition = -1;
    out->icon = 0;
    DirEntry* entry = EntryAt(dialog_->FileEntries(), item);
    if (!entry) {
        out->text.InitCStr("");
        return;
    }
    out->text.InitCopy(entry->name);
    if (entry->smallIconId != 0) {
        out->icon = entry->smallIconId;
        return;
    }
    out->icon = entry->GetIconId(dialog_->CurrentDirectory(), IconsAreQuick(dialog_->Holder().fileSystem) ? 1 : 0, 0);
}

void FileRowList::OnCurrentChanged() { ApplyFileRow(*dialog_); }

// Margin, name, small icon and one blank add up: a name 50 wide, an icon 16 and a blank 4 give 70
// plus the margin. The sum must match what a drawn row takes up.
int32_t FileRowList::ItemWidth(int32_t item) {
    // The name alone is measured: an icon of its own is not looked up for it.
    const DirEntry* entry = EntryAt(dialog_->FileEntries(), item);
    if (!entry) return kListItemMargin;
    return kListItemMargin + TextWidth(entry->name) + g_SmallIconWidth + g_FontMetrics.blankWidth;
}

// The file entries must be filled before this call, as both ways take the row count from them.
void FileRowList::ShowRows(int32_t current, int32_t top, bool setCount) {
    StoreCurrent(current);
    if (!setCount) {
        // The relayout that follows builds the list anew from these.
        SetCountAndWidth(-1, dialog_->FileEntries().Count());
        StoreTop(top);
        return;
    }
    // The top goes to 0 before the count changes: a list scrolled to row 40 that now gets 5 rows
    // would otherwise start beyond its end. The scroll to the wanted top follows once those rows
    // exist.
    StoreTop(0);
    SetItemCount(dialog_->FileEntries().Count());
    ScrollTo(top, 1);
}
