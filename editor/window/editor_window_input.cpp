/*
 * Turns mouse, key and menu events of the editor window into caret moves, selections, drags and
 * commands. OnEvent sorts the events: key presses and menu choices become action items that go
 * through Perform, while mouse actions go to HandleMouse, which changes the document first and
 * then shows the result. A left drag spans several events tied together by dragAnchor_, so its
 * opening event must come before the moving ones. Perform and Execute can delete the window, and
 * their callers here touch no member afterwards.
 */
#include <algorithm>

#include "app/dragdrop/start/drag_start.h"
#include "editor/view/editor_text_view.h"
#include "editor/window/editor_dialog_entries.h"
#include "editor/window/editor_line_lists.h"
#include "editor/window/editor_menus.h"
#include "editor/window/editor_window_texts.h"
#include "editor/window/text_editor_window.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/line_list.h"
#include "foundation/system/clipboard.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "ui/controls/key_control.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/input/listing_text.h"
#include "ui/menus/menu_build.h"

namespace {

// The low byte carries the action for either button, the right button's bits being the left ones
// shifted up. kActionMask keeps that byte alone, so the moving and final flags can be tested apart
// from it.
constexpr uint32_t kLeftClick = kActionClick;
constexpr uint32_t kLeftDoubleClick = kActionDoubleClick;
constexpr uint32_t kLeftHold = kActionDrag;
constexpr uint32_t kRightClick = kActionClick << kRightActionShift;
constexpr uint32_t kRightDoubleClick = kActionDoubleClick << kRightActionShift;
constexpr uint32_t kRightHold = kActionDrag << kRightActionShift;
constexpr uint32_t kActionMask = 0xFF;

// Half-open: the start belongs to the range, the end does not. An empty selection therefore holds
// no point, since nothing is both at or after {3,2} and before {3,2}.
bool Inside(TextPosition point, TextPosition start, TextPosition end) { return start <= point && point < end; }

// Joins the pieces into one menu definition. A piece is a text id, except for two markers that are
// replaced by the ids of the checked and grayed flag texts. The caller owns the result and wraps
// it in an AutoString.
RcString PopupText(const int32_t* pieces, int32_t count) {
    RcString text;
    text.InitCopy(SharedEmptyText());
    for (int32_t i = 0; i < count; ++i) {
        const int id = pieces[i] == kMenuPieceChecked ? kTextCheckedFlag
                       : pieces[i] == kMenuPieceGrayed ? kTextGrayedFlag
                                                       : pieces[i];
        AppendStr(text, GetText(id));
    }
    return text;
}

}  // namespace

int TextEditorWindow::OnEvent(const ControlEvent& event) {
    if (event.id != kEventMousePressed) clickedInto_ = false;
    switch (event.id) {
    case kEventCloseRequest: return Execute(EditorCommand::kClose);
    case kEventMenuCommand: {
        ReleaseInputLoop();
        const int alive = Perform(EditorMenuBarAction(event.value));
        // Perform gives 0 when it deleted this window, and the event is reported as handled just
        // for a window that survived. The value is kept in a local because the object may be gone.
        if (alive) SetTaskError(kErrHandled);
        return 0;
    }
    case kEditorViewId:
        // A view event's code is either a key with the kKeyEventCode bit added or a set of mouse
        // action bits. Subtracting that constant leaves the bare key code.
        if (event.code & kKeyEventCode) {
            ReleaseInputLoop();
            const int alive = HandleKey(event.code - kKeyEventCode);
            if (alive) SetTaskError(kErrHandled);
            return 0;
        }
        return HandleMouse(event);
    default: return 0;
    }
}

int TextEditorWindow::HandleKey(int32_t key) { return Perform(keys_.Read(key)); }

// Pulls a place past the text back onto it, row first because the column limit depends on the row
// chosen. With a last index of 9 and 7 characters in that line, column 40, row 12 becomes {7,9}.
void TextEditorWindow::PlaceCaretAt(int32_t column, int32_t row, bool collapse) {
    const TextLines& lines = document_.Lines();
    const int32_t target = std::min(row, lines.LastIndex());
    const int32_t at = std::min(column, lines.Length(target));
    document_.SetCaret(TextPosition{at, target});
    if (collapse && !document_.PersistentBlocks()) document_.SetSelection(document_.Caret(), document_.Caret());
}

int TextEditorWindow::HandleMouse(const ControlEvent& event) {
    EditorTextView* view = View();
    if (!view) return 0;
    const uint32_t action = static_cast<uint32_t>(event.code);
    // The event counts cells from the view's corner. With first column 20, cell 5 is document
    // column 25.
    const int32_t column = view->GetFirstColumn() + event.value;
    const int32_t row = view->GetFirstRow() + event.value2;
    const TextLines& lines = document_.Lines();
    switch (action & kActionMask) {
    case kLeftClick:
        if (clickedInto_) return 0;
        PlaceCaretAt(column, row, true);
        ShowOutcome(EditOutcome{nullptr, RedrawScope::kAll, 0, 0});
        return 0;
    case kLeftDoubleClick:
        // No collapse here: the mark command has to find the existing block with its other end
        // intact.
        PlaceCaretAt(column, row, false);
        return Execute(EditorCommand::kMarkBlockStart);
    case kRightDoubleClick:
        PlaceCaretAt(column, row, false);
        return Execute(EditorCommand::kMarkBlockEnd);
    case kRightClick: ShowPopup(column, row, false); return 0;
    case kLeftHold: {
        if (action & kActionFinal) {
            UpdateStatusLine();
            RebuildMenuBar();
            return 0;
        }
        if (!(action & kActionMoving)) {
            // The anchor may stand one row past the text so that a drag can take in the whole last
            // line. In a document of 10 lines it becomes {0,10}, while the caret is held at row 9.
            dragAnchor_ = row > lines.LastIndex() ? TextPosition{0, lines.Count()}
                                                  : TextPosition{std::min(column, lines.Length(row)), row};
            document_.SetCaret(TextPosition{dragAnchor_.column, std::min(dragAnchor_.row, lines.LastIndex())});
            document_.SetSelection(dragAnchor_, dragAnchor_);
            ShowOutcome(EditOutcome{nullptr, RedrawScope::kAll, 0, 0});
            return 0;
        }
        int32_t first = view->GetFirstColumn(), top = view->GetFirstRow();
        // A pointer outside the view scrolls it by one cell per event in that direction.
        if (event.value < 0) --first;
        if (event.value >= view->GetVisibleColumns()) ++first;
        if (event.value2 < 0) --top;
        if (event.value2 >= view->GetVisibleRows()) ++top;
        if (first != view->GetFirstColumn() || top != view->GetFirstRow()) view->ScrollTo(first, top, 1);
        // Worked out from the view's position after the scroll; column and row above were computed
        // before it. The column may pass the end of the line, and the row may be the one after the
        // last, as for the anchor.
        const TextPosition point = {std::min(std::max(view->GetFirstColumn() + event.value, 0), kMaxCaretColumn),
                                    std::min(std::max(view->GetFirstRow() + event.value2, 0), lines.Count())};
        // Dragging backwards swaps the ends, so the selection start never follows its end. Anchor
        // {5,3} with point {2,1} selects from {2,1} to {5,3}.
        const TextPosition start = std::min(point, dragAnchor_, [](TextPosition a, TextPosition b) { return a < b; });
        const TextPosition end = point < dragAnchor_ ? dragAnchor_ : point;
        document_.SetSelection(start, end);
        document_.SetCaret(TextPosition{point.column, std::min(point.row, lines.LastIndex())});
        ShowOutcome(EditOutcome{nullptr, RedrawScope::kAll, 0, 0});
        return 0;
    }
    case kRightHold: {
        // Just the first event of a right hold starts a drag; the moving and final ones are
        // ignored.
        if (action & (kActionFinal | kActionMoving)) return 0;
        const TextPosition point = {column, row};
        const bool inSelection = Inside(point, document_.SelectionStart(), document_.SelectionEnd());
        CountedList* list = TransferLines(inSelection, kTextDragCopyFailed);
        if (!list) return 0;
        // Dragged lines travel as ANSI text; OnDrop converts them back when the receiving document
        // is OEM.
        if (!document_.IsAnsi()) LinesOemToAnsi(list);
        auto* item = new DragItem{};
        item->data = NewListingText(list, kNoListingColumn, kNoListingColumn, kNoListingColumn, 0, 0);
        item->kind = kDragTextLines;
        item->mode = -1;
        item->target = kNoDropIcon;
        int32_t effect = 0;
        StartDrag(item, nullptr, false, &effect, true);
        SetTaskError(kErrCancelled);
        return 0;
    }
    default: return 0;
    }
}

void TextEditorWindow::ShowPopup(int32_t column, int32_t row, bool fromKey) {
    const TextPosition point = {column, row};
    const TextPosition start = document_.SelectionStart(), end = document_.SelectionEnd();
    const bool inSelection = document_.SelectionExists() && Inside(point, start, end);
    const bool clipboardText = ClipboardHasFormat(CF_TEXT);
    int32_t pieces[kMaxMenuPieces];
    if (inSelection) {
        const int32_t count = EditorSelectionPopupPieces(clipboardText, pieces);
        AutoString text(PopupText(pieces, count));
        // Each popup has its own mapping from choice to action, so a choice must go through the
        // one that belongs to the pieces shown.
        Perform(EditorSelectionPopupAction(g_EditorPopupEntry(text)));
        return;
    }
    // From the keyboard the caret already marks the place and stays where it is.
    if (!fromKey) {
        PlaceCaretAt(column, row, false);
        ShowOutcome(EditOutcome{nullptr, RedrawScope::kAll, 0, 0});
    }
    // Uses the state word of the last menu bar build instead of asking the document again.
    const int32_t count = EditorWindowPopupPieces(menuWord_, clipboardText, pieces);
    AutoString text(PopupText(pieces, count));
    Perform(EditorWindowPopupAction(g_EditorPopupEntry(text)));
}
