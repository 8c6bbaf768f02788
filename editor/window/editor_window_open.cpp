/*
 * Opens editor windows on a file, on handed-over lines or from a saved section, and takes in what
 * is dropped on them. The open functions construct a window, keep just its serial id and lock it
 * again by that id before loading, because the window may vanish while a box is shown. A load that
 * returns 0 has deleted the window, so the lock is released only after a nonzero result.
 * InstallTextEditor puts the entry functions into the command and restore tables, through which
 * the rest of the program reaches them.
 */
#include <algorithm>

#include "app/commands/command_runner.h"
#include "app/dragdrop/commands/taskbar_drops.h"
#include "app/startup/saved_windows.h"
#include "editor/file/edit_history_connect.h"
#include "editor/view/editor_text_view.h"
#include "editor/window/editor_dialog_entries.h"
#include "editor/window/editor_install.h"
#include "editor/window/editor_line_lists.h"
#include "editor/window/editor_window_texts.h"
#include "editor/window/text_editor_window.h"
#include "editor/window/editor_menus.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/line_list.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "ui/lists/cell_control.h"
#include "foundation/text/text_table.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/window/window_list.h"

namespace {

// The same number as kEditorViewId; the window's other drop areas, set up in Layout, are -1 and 2.
constexpr int32_t kViewDropArea = 1;
constexpr int32_t kDroppedCommandMode = -3;

bool NamesNoFile(const RcString& name) {
    return name.IsEmpty() || name.CStr()[name.GetLength() - 1] == '\\';
}

// Right after construction: a window made while memory runs low goes again.
bool ClosedForLowMemory(WindowSerialId id) {
    if (!IsMemoryLow()) return false;
    EditorErrorBox(kTextEditorMemoryShort);
    // Locked only after the box has closed, since the window may be gone by then and the id gives
    // null. No unlock follows Delete.
    WindowBase* window = LockWindowBySerial(id);
    if (window) window->Delete(1);
    return true;
}

// The lines a drop on the text inserts; null for other drops. New list.
CountedList* DroppedLines(DragItem* item) {
    switch (item->kind) {
    case kDragTextLines: {
        auto* payload = static_cast<ListingText*>(item->data);
        return payload ? payload->TakeLines() : nullptr;
    }
    case kDragFileList: {
        auto* list = static_cast<CountedList*>(item->data);
        // The list changes hands: OnDrop deletes it after use, so the item must not keep pointing
        // to it.
        item->data = nullptr;
        return list;
    }
    case kDragFile:
    case kDragDirectory: {
        auto* path = static_cast<RcString*>(item->data);
        if (!path) return nullptr;
        auto* list = new CountedList;
        list->Init();
        list->InsertAt(NewStringCopy(*path), 0);
        // The empty second line ends the path's line, so text behind the caret continues on the
        // next one. The item keeps its own path, as the list gets a copy.
        list->InsertAt(NewStringFromCStr(""), 1);
        return list;
    }
    default: return nullptr;
    }
}

}  // namespace

// Gives 1 when there is nothing to load, because the window is still alive. The sign of the width
// carries the mode: with a tab width of 8, a restored window passes 8 and a newly opened one -8,
// which asks at the first tab.
int TextEditorWindow::StartLoad(bool restoring) {
    if (NamesNoFile(fileName_)) return 1;
    return LoadIntoDocument(restoring ? tabWidth_ : -tabWidth_, true, restoring);
}

void TextEditorWindow::OnDrop(DragItem* item) {
    const bool onText = item->target == kViewDropArea;
    if (!onText) {
        if (item->kind == kDragFile && item->data) {
            AutoString path(RcString{});
            path->InitCopy(*static_cast<RcString*>(item->data));
            OpenFile(path);
        } else if ((item->kind == kDragOneCommand || item->kind == kDragCommands) && !NamesNoFile(fileName_)) {
            // A command dropped outside the text runs on this window's file; an unnamed window
            // ignores it.
            RunDroppedCommandOnPath(static_cast<CountedList*>(item->data), fileName_, kDragFile, kDroppedCommandMode);
        }
        return;
    }
    EditorTextView* view = View();
    if (!view) return;
    // Pixels to cells: the frame is taken off, and a drop on the frame itself counts as cell 0.
    // With cells 8 wide, 43 pixels past the inset is cell 5, added to the first visible column.
    const int32_t column = view->GetFirstColumn() + std::max(item->x - kFrameInset, 0) / view->GetCellWidth();
    const int32_t row = view->GetFirstRow() + std::max(item->y - kFrameInset, 0) / view->GetCellHeight();
    // Taken before the caret moves, so a drop that brings no lines leaves caret and selection
    // alone.
    CountedList* list = DroppedLines(item);
    if (!list) return;
    const TextLines& lines = document_.Lines();
    if (row > lines.LastIndex()) {
        const int32_t last = lines.LastIndex();
        document_.SetCaret(TextPosition{lines.Length(last), last});
        // Below a line that holds text the drop starts a line of its own.
        if (lines.Length(last) > 0) list->InsertAt(NewStringFromCStr(""), 0);
    } else {
        document_.SetCaret(TextPosition{std::min(column, lines.Length(row)), row});
    }
    // Unless blocks are persistent, the old selection shrinks to the drop point before the
    // insertion.
    if (!document_.PersistentBlocks()) document_.SetSelection(document_.Caret(), document_.Caret());
    if (!document_.IsAnsi()) LinesAnsiToOem(list);
    TextLines* block = NewTextLinesOf(*list);
    // The block stands on its own by now, so the list goes whether or not the block could be made.
    DeleteStringList(list);
    if (!block) {
        EditorErrorBox(kTextCopyFailed);
        return;
    }
    ShowOutcome(document_.InsertLines(block, kTextLineTooLong));
}

void OpenTextEditor(const RcString& path, const RcString& section, int32_t iconId) {
    const WindowSerialId id = (new TextEditorWindow(path, section, iconId))->GetId();
    if (ClosedForLowMemory(id)) return;
    auto* window = static_cast<TextEditorWindow*>(LockWindowBySerial(id));
    if (!window) return;
    // The lock is released only if the window outlived the load.
    if (window->StartLoad(false)) UnlockWindowBySerial(id);
}

// Nothing is loaded afterwards: the constructor has already taken the lines into the document.
void OpenTextEditorOnLines(CountedList* lines, const RcString& section, int32_t iconId) {
    const WindowSerialId id = (new TextEditorWindow(lines, section, iconId))->GetId();
    ClosedForLowMemory(id);
}

void RestoreTextEditorWindow(const RcString& section, int32_t x, int32_t y, bool minimised, int32_t iconId,
                             int32_t desktop) {
    const WindowSerialId id = (new TextEditorWindow(section, x, y, minimised, iconId, desktop))->GetId();
    if (ClosedForLowMemory(id)) return;
    auto* window = static_cast<TextEditorWindow*>(LockWindowBySerial(id));
    if (!window) return;
    // The constructor has read the file name from the section by now. Without one StartLoad
    // returns 1, and an empty editor stays open.
    if (window->StartLoad(true)) UnlockWindowBySerial(id);
}

namespace {

void EditFileTarget(const CommandOperands& operands) {
    OpenTextEditor(operands.path, operands.section, operands.iconId);
}

void EditLinesTarget(CountedList* lines, const CommandOperands& operands) {
    OpenTextEditorOnLines(lines, operands.section, operands.iconId);
}

// A section an editor wrote at exit holds its options; one without them
// (written by hand, or damaged) brings no editor back rather than a box
// about a section the user never saw.
bool HoldsEditorOptions(const RcString& section) {
    // An earlier error must not count against this section. The values read are thrown away; what
    // matters is whether a read fails. Keys and ranges match those in LoadOptions and have to
    // change together with them.
    SetTaskError(0);
    ReadConfigInt(section, GetText(kTextClientWidthKey), 0, INT32_MAX);
    ReadConfigInt(section, GetText(kTextClientHeightKey), 0, INT32_MAX);
    ReadConfigInt(section, GetText(kTextTabWidthKey), kTabWidthLowest, kTabWidthHighest);
    ReadConfigInt(section, GetText(kTextOptionWordKey), kOptionWordLowest, kOptionWordHighest);
    return TakeTaskError(1) == 0;
}

void RestoreTarget(const SavedEditorWindow& saved) {
    if (!HoldsEditorOptions(saved.section)) return;
    // Each axis falls back on its own: a saved left of 120 with no saved top gives x 120 and a
    // centred y.
    const int32_t x = saved.placement.left == kNoSavedPosition ? kCentredPosition : saved.placement.left;
    const int32_t y = saved.placement.top == kNoSavedPosition ? kCentredPosition : saved.placement.top;
    RestoreTextEditorWindow(saved.section, x, y, saved.placement.minimised, saved.number, saved.placement.desktop);
}

}  // namespace

void InstallTextEditor() {
    ConnectEditHistoryRing();
    g_CommandTargets.editFile = EditFileTarget;
    g_CommandTargets.editLines = EditLinesTarget;
    g_SavedWindowOpeners.restoreTextEditor = RestoreTarget;
}
