// The include and exclude lists of the file-set dialog: patterns typed,
// chosen from the mask list, pasted from the clipboard's file list through
// the reader entry, and dropped.
#include "menus/sets/file_set/file_set_dialog.h"

#include <windows.h>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "menus/sets/file_set/file_set_neighbours.h"
#include "ui/boxes/input_checks.h"
#include "ui/controls/key_control.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_list.h"

namespace {

// The right button's actions are the left button's shifted up, so one event code tells both button
// and action.
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr uint32_t kPatternDropKinds = kDropFile | kDropDirectory | kDropTextLines | kDropNormalizedFileList;
// These are line positions in the text PatternPopup builds. Paste must stay the first line there,
// because the delete line is added only when a row is current.
constexpr int32_t kPopupPaste = 0;
constexpr int32_t kPopupDelete = 1;
constexpr int kTextEntryEnd = 266;
constexpr int kTextGreyed = 527;
constexpr int kTextPaste = 1308;
constexpr int kTextDeletePattern = 1331;

RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

// The icon a file named as the pattern would show.
int32_t PatternIconId(const RcString& pattern) {
    AutoString extension(GetExtension(pattern));
    // A pattern without an extension skips the lookup, and an icon id of 0 from either way ends as
    // the plain file icon.
    const int32_t id = extension->IsEmpty() ? 0 : g_EntryIconServices.fileTypeIcon(extension);
    return id != 0 ? id : kIconPlainFile;
}

// The name parts of the paths that name files: drives (a name ending in
// ':') and directories are left out. A new list the caller frees.
CountedList* FileNamesOfPaths(const CountedList* paths) {
    CountedList* names = NewCountedList();
    for (int32_t i = 0; paths && i < paths->Count(); ++i) {
        const RcString* path = static_cast<const RcString*>(paths->GetAt(i));
        // The drive test comes first, so "D:" is dropped without asking the file system. Of "D:",
        // "C:\work" (a directory) and "C:\work\a.txt" only "a.txt" is left.
        if (!path || path->IsEmpty() || path->CStr()[path->GetLength() - 1] == ':') continue;
        if (g_FileSetNeighbours.isDirectoryPath(*path)) continue;
        RcString name = GetNamePart(*path);
        names->InsertAt(NewStringCopy(name), names->Count());
        name.Release();
    }
    return names;
}

}  // namespace

// ---------------------------------------------------------------------------
// The pattern lists.

PatternList::PatternList(int32_t left, int32_t top, int32_t right, int32_t bottom, FileSetDialog* owner, int32_t id)
    : ListBox(left, top, right, bottom, owner, id, owner->GetHelpContext()), dialog_(owner) {}

void PatternList::GetItem(int32_t item, ListItem* out) {
    // The control keeps no texts of its own. Row numbers are indexes into the dialog's sorted
    // pattern list, so each change of that list must be reported to the control at the same index.
    const SortedVector& patterns = dialog_->Patterns(GetId() == kFileSetExcludeListId);
    const RcString* pattern = static_cast<const RcString*>(patterns.GetAt(item));
    out->text.InitCopy(pattern ? *pattern : SharedEmptyText());
    out->icon = PatternIconId(out->text);
    out->accelPosition = -1;
}

void PatternList::OnRowsRedrawn() { dialog_->OnPatternListRedrawn(GetId()); }

void FileSetDialog::OnPatternListRedrawn(int32_t id) {
    // The rows are redrawn many times, so the old area goes first and one area per list remains.
    RemoveDropArea(id);
    AddControlDropArea(id, kPatternDropKinds, id);
}

// ---------------------------------------------------------------------------
// Patterns.

void FileSetDialog::AddPattern(bool exclude, const RcString& pattern) {
    if (pattern.IsEmpty()) return;
    SortedVector& patterns = exclude ? working_.nameLists.exclude : working_.nameLists.include;
    // A pattern already in the list is dropped silently, so a whole list of names can be added
    // without checking for repeats.
    if (patterns.FindEqual(&pattern)) return;
    // The list owns a copy and the caller keeps its own string. Insert answers the sorted
    // position, which is the row the control has to show as new.
    const int32_t index = patterns.Insert(NewStringCopy(pattern));
    // On another page only the working list changes, since there is no control to tell.
    if (page_ == kFileSetNamesPage && ListOf(exclude)) ListOf(exclude)->ItemInserted(index, false);
    ClearSelectionName();
}

void FileSetDialog::AddNames(bool exclude, const CountedList* names) {
    // A null list adds nothing, so the callers can pass on the result of a reader that found
    // nothing.
    for (int32_t i = 0; names && i < names->Count(); ++i) {
        const RcString* name = static_cast<const RcString*>(names->GetAt(i));
        if (name) AddPattern(exclude, *name);
    }
}

bool FileSetDialog::AddTypedPattern(bool exclude, bool withMessage) {
    RcString& typed = typed_[exclude ? 1 : 0];
    const int32_t fieldId = exclude ? kFileSetExcludeFieldId : kFileSetIncludeFieldId;
    // When the field exists its text replaces the kept one. Otherwise the text kept in typed_ is
    // checked, so a pattern typed earlier can still be added when the field is not shown.
    if (FindControlById(fieldId)) {
        typed.Release();
        typed = GetEditTextById(fieldId);
    }
    RcString pattern{};
    RcString error{};
    // Without a message the error text is collected in error and thrown away below.
    CheckFileNameInput(typed, &pattern, this, false, withMessage ? nullptr : &error);
    if (error.text) error.Release();
    // Blanks add nothing and pass; anything else that gives no name is a
    // mistake.
    AutoString trimmed(CopyOf(typed));
    TrimBlanks(trimmed.Get());
    // For a field of two blanks the trimmed text is empty, so nothing is refused: AddPattern
    // returns at once on the empty pattern and the field is cleared. A text that is not blank but
    // yields no pattern stays in the field, and the answer is false.
    const bool refused = pattern.IsEmpty() && !trimmed->IsEmpty();
    if (!refused) {
        AddPattern(exclude, pattern);
        typed.Assign(SharedEmptyText());
        if (FindControlById(fieldId)) SetEditTextById(fieldId, SharedEmptyText());
    }
    pattern.Release();
    return !refused;
}

void FileSetDialog::DeleteCurrentPattern(bool exclude) {
    PatternList* list = ListOf(exclude);
    SortedVector& patterns = exclude ? working_.nameLists.exclude : working_.nameLists.include;
    const int32_t index = list ? list->GetCurrent() : -1;
    if (index < 0 || index >= patterns.Count()) return;
    // The width must be read while the pattern still stands at this index. After RemoveAt the same
    // index means the next pattern or none.
    const int32_t width = list->ItemWidth(index);
    RcString* pattern = static_cast<RcString*>(patterns.GetAt(index));
    // The string is taken out of the vector before it is freed, so the list never holds a dead
    // pointer. The control is told last, when the vector already has its new count.
    patterns.RemoveAt(index);
    DeleteString(pattern);
    list->ItemDeleted(index, width, false);
    ClearSelectionName();
}

void FileSetDialog::ClearPatterns(bool exclude) {
    SortedVector& patterns = exclude ? working_.nameLists.exclude : working_.nameLists.include;
    PatternList* list = ListOf(exclude);
    // Going from the last row down keeps the remaining indexes valid, and the control and the
    // vector agree again after each step.
    for (int32_t index = patterns.Count() - 1; index >= 0; --index) {
        const int32_t width = list ? list->ItemWidth(index) : 0;
        RcString* pattern = static_cast<RcString*>(patterns.GetAt(index));
        patterns.RemoveAt(index);
        DeleteString(pattern);
        if (list) list->ItemDeleted(index, width, false);
    }
    ClearSelectionName();
}

void FileSetDialog::ChooseMasks(bool exclude) {
    // The dialog can be closed while the mask chooser is open. The serial id is kept in a local so
    // that the window can be looked up afterwards before any member is touched.
    const WindowSerialId self = GetId();
    SortedVector* chosen = g_FileSetNeighbours.chooseMasks(this);
    if (!chosen) return;
    if (FindWindowBySerial(self) == this) {
        for (int32_t i = 0; i < chosen->Count(); ++i) AddPattern(exclude, *static_cast<RcString*>(chosen->GetAt(i)));
    }
    // The masks are freed also when the dialog is gone. AddPattern has stored copies, so the
    // working lists do not depend on them.
    ClearStringVector(chosen);
    delete chosen;
}

void FileSetDialog::PasteFileNames(bool exclude) {
    // The clipboard is read in one piece: no other task may use it
    // meanwhile.
    CountedList* paths = nullptr;
    EnterNoSwitch();
    if (OpenClipboard(GetHandle())) {
        HANDLE data = GetClipboardData(CF_HDROP);
        // The handle still belongs to the clipboard: it is locked and unlocked here but not freed.
        // The block may be read only until GlobalUnlock, so the reader must return copies of the
        // paths.
        const void* block = data ? GlobalLock(data) : nullptr;
        if (block) {
            paths = g_FileSetNeighbours.readDropFileBlock(block, size_t(GlobalSize(data)));
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    LeaveNoSwitch();
    if (!paths) return;
    // The file system is asked only now, after the clipboard is closed and task switching is
    // allowed again, so a slow drive does not hold up either.
    CountedList* names = FileNamesOfPaths(paths);
    DeleteStringList(paths);
    AddNames(exclude, names);
    DeleteStringList(names);
}

void FileSetDialog::PatternPopup(bool exclude) {
    PatternList* list = ListOf(exclude);
    // The current row is checked against the count, because an empty list has no row to delete.
    const bool hasRow = list && list->GetCurrent() >= 0 && list->GetCurrent() < list->GetCount();
    AutoString lines(g_FileSetNeighbours.clipboardHasFileList() ? CopyOf(GetText(kTextPaste))
                                                                 : ConcatStr(GetText(kTextGreyed), GetText(kTextPaste)));
    AppendStr(lines.Get(), GetText(kTextEntryEnd));
    if (hasRow) AppendStr(lines.Get(), GetText(kTextDeletePattern));
    const WindowSerialId self = GetId();
    const int32_t chosen = g_FileSetNeighbours.trackPopup(lines);
    // The popup may outlast the dialog, so no member is used until the lookup by serial id finds
    // this same window.
    if (FindWindowBySerial(self) != this) return;
    if (chosen == kPopupPaste) {
        PasteFileNames(exclude);
    } else if (chosen == kPopupDelete && hasRow) {
        DeleteCurrentPattern(exclude);
    }
}

void FileSetDialog::OnPatternListEvent(const ControlEvent& event, bool exclude) {
    PatternList* list = ListOf(exclude);
    if (!list) return;
    if (event.code == kRightClick) {
        // The event's row is counted from the top shown row: with top item 5 and value 2 the click
        // is on item 7. A click below the last row leaves the current row as it was and still
        // opens the popup.
        const int32_t item = list->GetTopItem() + event.value2;
        if (item >= 0 && item < list->GetCount()) list->SetCurrent(item, false);
        PatternPopup(exclude);
        return;
    }
    // Key events carry the key code added to kKeyEventCode, so any code up to that base is no key
    // and is left alone.
    if (event.code <= kKeyEventCode) return;
    const int32_t key = event.code - kKeyEventCode;
    // Keys come before the input loop is released.
    switch (key) {
    case kKeySpace:
    case kKeyApps:
    case kKeyShiftF10:
        ReleaseInputLoop();
        PatternPopup(exclude);
        break;
    case kKeyDelete:
        ReleaseInputLoop();
        DeleteCurrentPattern(exclude);
        break;
    case kKeyShiftInsert:
    case kKeyCtrlV:
        ReleaseInputLoop();
        PasteFileNames(exclude);
        break;
    default: HandleAcceleratorKey(key); break;
    }
    // Set after each key, whichever branch took it, the accelerator branch included.
    SetTaskError(kErrHandled);
}

// ---------------------------------------------------------------------------
// Drops.

void FileSetDialog::OnDrop(DragItem* item) {
    if (!item) return;
    // A target other than the exclude list counts as the include list.
    bool exclude = item->target == kFileSetExcludeListId;
    // The flag works once: it sends the first drop to the include list wherever it landed. It is
    // cleared before the names are read, so a drop that yields no names uses it up too.
    if (firstDropToInclude_) {
        exclude = false;
        firstDropToInclude_ = false;
    }
    CountedList* names = nullptr;
    switch (item->kind) {
    case kDragTextLines: names = g_FileSetNeighbours.droppedLineNames(item->data); break;
    // The dropped data stays with the drag item. The names list is new and is freed below, once
    // AddNames has copied what it needs.
    case kDragFileList: names = FileNamesOfPaths(static_cast<const CountedList*>(item->data)); break;
    default: names = g_FileSetNeighbours.droppedOperandNames(item); break;
    }
    AddNames(exclude, names);
    DeleteLineListIfAny(names);
}
