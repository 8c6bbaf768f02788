/*
 * Translates a file window's entries into the operands of key commands, context menus and drags.
 * MarksOf describes the marks, and the operand choice made from them says whether the selection,
 * one entry or nothing is meant. A selection is passed on as the shown directory's path with the
 * window's id as its mode, while a single entry goes by its own full path and a file or directory
 * mode. Drags end in a DragItem handed to startDrag.
 */
#include "windows/keys/window_item.h"

#include "app/commands/command.h"
#include "foundation/containers/container_cleanup.h"
#include "fs/listing/dir_entry.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/ui_upcalls.h"
#include "windows/entrylist/entry_row_texts.h"
#include "windows/filewindow/file_window.h"
#include "windows/keys/keys_services.h"
#include "windows/listing/listing_actions.h"

namespace {

// Callback stored in ListMarks; the untyped pointer has to be the FileWindow that MarksOf puts
// beside it. A missing entry counts as unmarked.
bool EntryShowsMarked(const void* list, int32_t index) {
    const DirEntry* entry = static_cast<const FileWindow*>(list)->GetEntryAt(index);
    return entry && IsShownMarked(entry->stateFlags);
}

int32_t ItemModeOf(const DirEntry& entry) { return entry.IsDirectory() ? kPathIsDirectory : kPathIsFile; }
int32_t ItemKindOf(const DirEntry& entry) { return entry.IsDirectory() ? kItemIsDirectory : kItemIsFile; }

}  // namespace

// The result refers to the window by pointer, so use it only while the window lives.
ListMarks MarksOf(const FileWindow& window) {
    const EntryCounters& counters = window.GetCounters();
    return {window.GetEntryCount(), window.GetCurrentIndex(), counters.markedDirectories + counters.markedFiles,
            EntryShowsMarked, &window};
}

// In a shown directory "C:\work", an entry "a.txt" without an owner gives "C:\work\a.txt". With no
// entry at the index the result is the shown path and the backslash alone.
RcString EntryFullPath(const FileWindow& window, int32_t index) {
    const DirEntry* entry = window.GetEntryAt(index);
    if (entry && entry->owner && window.GetFileSystem()) return entry->GetFullPath(window.GetFileSystem());
    // An entry outside any listing lies in the shown directory.
    RcString path = ConcatStrCStr(AutoString(window.GetFullPath()), "\\");
    if (entry) AppendStr(path, entry->name);
    return path;
}

// The current entry and the operand are settled separately: the operand may be the selection or a
// marked entry elsewhere in the list, while currentFile and useItem describe the entry under the
// cursor.
KeyItem::KeyItem(const FileWindow& window) : operand_(ChooseKeyOperand(MarksOf(window))) {
    const int32_t current = window.GetCurrentIndex();
    const DirEntry* currentEntry = window.GetEntryAt(current);
    if (currentEntry) currentFile_.Reset(EntryFullPath(window, current));
    // Points into this object, which is why KeyItem cannot be copied.
    ref_.currentFile = &currentFile_.Get();
    ref_.useItem = currentEntry && currentEntry->IsDirectory() ? 1 : 0;
    if (operand_.kind == OperandKind::kEntry) {
        const DirEntry* entry = window.GetEntryAt(operand_.entry);
        path_.Reset(EntryFullPath(window, operand_.entry));
        ref_.kind = ItemKindOf(*entry);
        ref_.mode = ItemModeOf(*entry);
    } else {
        // The selection, and an empty list, stand for the shown directory.
        path_.Reset(window.GetFullPath());
        ref_.kind = kItemIsDirectory;
        // The window's id tells a selection apart from the plain directory that an empty list
        // stands for.
        ref_.mode = operand_.kind == OperandKind::kSelection ? window.GetId() : kPathIsDirectory;
    }
    ref_.path = path_.Get();
}

void ShowRowContextMenu(FileWindow& window, int32_t row) {
    const ItemOperand operand = ChooseRowOperand(MarksOf(window), row);
    switch (operand.kind) {
    case OperandKind::kNothing: return;
    case OperandKind::kSelection: {
        AutoString shown(window.GetFullPath());
        g_KeysServices.showItemContextMenu(shown, window.GetId(), window.GetId());
        return;
    }
    case OperandKind::kEntry: {
        AutoString path(EntryFullPath(window, operand.entry));
        g_KeysServices.showItemContextMenu(path, ItemModeOf(*window.GetEntryAt(operand.entry)), window.GetId());
        return;
    }
    }
}

void ShowDirectoryContextMenu(FileWindow& window) {
    AutoString shown(window.GetFullPath());
    g_KeysServices.showItemContextMenu(shown, kPathIsDirectory, window.GetId());
}

void StartPathDrag(const RcString& path, const RowDrag& drag, CountedList* pathList, bool rightButton) {
    // The path list was taken over by this call, so it has to be deleted even when no drag starts.
    if (drag.pathLength < 0) {
        DeleteLineListIfAny(pathList);
        return;
    }
    // The cut drops a container's closing colon: 8 of the 9 characters of "C:\a.zip:" are kept.
    AutoString dragged(path.Mid(0, drag.pathLength));
    auto* item = new DragItem{NewStringCopy(dragged), 0, 0, drag.kind, kNoDropIcon, drag.mode};
    g_UiUpcalls.startDrag(item, pathList, false, nullptr, rightButton);
}

void StartRowDrag(FileWindow& window, int32_t row, bool rightButton) {
    const ItemOperand operand = ChooseRowOperand(MarksOf(window), row);
    if (operand.kind == OperandKind::kNothing) return;
    if (operand.kind == OperandKind::kSelection) {
        AutoString shown(window.GetFullPath());
        const RowDrag drag = ChooseEntryRowDrag(operand, true, shown->GetLength(), window.GetId());
        // The selection alone brings a path list; a single entry passes null.
        StartPathDrag(shown, drag, window.GetEntryPaths(0), rightButton);
        return;
    }
    AutoString path(EntryFullPath(window, operand.entry));
    const RowDrag drag =
        ChooseEntryRowDrag(operand, window.GetEntryAt(operand.entry)->IsDirectory(), path->GetLength(), window.GetId());
    StartPathDrag(path, drag, nullptr, rightButton);
}

void StartListingDrag(FileWindow& window, bool allEntries, bool rightButton) {
    ListingText* listing = BuildListingText(window, allEntries);
    if (!listing) return;
    // The listing becomes the drag item's content and is not deleted here.
    auto* item = new DragItem{listing, 0, 0, kDragTextLines, kNoDropIcon, window.GetId()};
    g_UiUpcalls.startDrag(item, nullptr, false, nullptr, rightButton);
}
