/*
 * Paints a document as rows of fixed cells and passes its caret, keys and file drops between the
 * grid and the owning editor. The constructor sizes the grid from the document and the scroll
 * position the editor kept. After that, each DrawRow call reads the document afresh through
 * editor_, so the view holds no copy of the text or the selection. SyncCaret carries the
 * document's caret into the grid.
 */
#include "editor/view/editor_text_view.h"

#include "editor/text/document_engine.h"
#include "editor/view/editor_row_runs.h"
#include "editor/window/text_editor_window.h"
#include "foundation/memory/memory_manager.h"
#include "ui/controls/key_control.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/drop_rules.h"
#include "ui/input/key_routing.h"
#include "ui/input/input_loop.h"

namespace {

constexpr int32_t kEditorViewHelpContext = static_cast<int32_t>(0xDFAA2D08u);
// Left, right and double clicks and holds of both buttons, with the
// click-first and act-on-press options.
constexpr uint32_t kEditorMouseActions = 2879;
constexpr int32_t kViewDropArea = 1;
constexpr uint32_t kViewDropKinds = kDropFile | kDropDirectory | kDropTextLines | kDropBareCommand | kDropFileList;
constexpr int32_t kKeyAltX = kKeyAltLetterFirst + ('X' - 'A');

// Builds one string to draw: blanks when bytes is null, else count characters, converted to OEM on
// request. OperatorNew gives raw memory, so one of the Init calls must run before the piece is
// used.
RcString* NewPiece(const char* bytes, int32_t count, bool toOem) {
    auto* piece = static_cast<RcString*>(OperatorNew(sizeof(RcString)));
    if (bytes) {
        piece->InitBuffer(bytes, count);
        if (toOem) piece->AnsiToOem();
    } else {
        piece->InitBlanks(count);
    }
    return piece;
}

}  // namespace

EditorTextView::EditorTextView(int32_t left, int32_t top, int32_t right, int32_t bottom, TextEditorWindow* editor,
                               int32_t id)
    : GridView(left, top, right, bottom, editor, id, kEditorViewHelpContext), editor_(editor) {
    const TextDocument& document = editor->Document();
    const TextPosition caret = document.Caret();
    Configure(GridSetup{g_FontMetrics.fixedCharWidth, g_FontMetrics.fixedCharHeight, kEditorColumns,
                        document.Lines().Count(), caret.column, caret.row, editor->KeptFirstColumn(),
                        editor->KeptFirstRow(), kEditorMouseActions});
}

bool EditorTextView::DrawRow(int32_t row, int32_t y) {
    const TextDocument& document = editor_->Document();
    const TextLines& lines = document.Lines();
    const int32_t first = GetFirstColumn();
    // One column beyond the visible count is asked for and drawn as well.
    const int32_t width = GetVisibleColumns() + 1;
    const bool inDocument = row < lines.Count();
    const RowRuns runs = ComputeRowRuns(row, inDocument ? lines.Length(row) : -1, first, width,
                                        document.SelectionStart(), document.SelectionEnd());
    WindowBase* owner = GetOwner();
    const int32_t w = GetCellWidth();
    // Runs count columns from the first visible one, so the line's bytes are shifted by the same
    // amount: with first 10, a run at column 3 starts at character 13. Past the last line the
    // pointer stays null, which relies on length -1 giving blank runs only.
    const char* bytes = inDocument ? lines.Bytes(row) + first : nullptr;
    for (int32_t i = 0; i < runs.count; ++i) {
        const RowRun& run = runs.runs[i];
        owner->SetColors(run.selected ? kColourMarkedBackground : kColourWindow, kColourWindowText, GetPane());
        const bool text = run.kind == RowRunKind::kText;
        owner->DrawTextOwned(run.firstColumn * w, y,
                             NewPiece(text ? bytes + run.firstColumn : nullptr, run.count, document.IsAnsi()),
                             GetPane());
    }
    owner->SetColors(kColourWindow, kColourWindowText, GetPane());
    return true;
}

void EditorTextView::OnLayout() {
    WindowBase* owner = GetOwner();
    // The old area goes first, so that a repeated layout leaves one area under this id.
    owner->RemoveDropArea(kViewDropArea);
    owner->AddControlDropArea(kViewDropArea, kViewDropKinds, GetId());
}

void EditorTextView::SyncCaret() {
    const TextPosition caret = editor_->Document().Caret();
    SetCaretCell(caret.column, caret.row);
}

void EditorTextView::OnKey(int32_t key) {
    if (key == kKeyTab) {
        // The event below reports the grid's caret cell, so the grid must first take over the
        // document's caret.
        SyncCaret();
        Deliver(ControlEvent{GetCaretColumn(), GetCaretRow(), GetId(), key + kKeyEventCode}, true);
        return;
    }
    GridView::OnKey(key);
}

bool EditorTextView::WantsKey(int32_t key) {
    return key == kKeyEnter || key == kKeyEscape || key == kKeyAltX || GridView::WantsKey(key);
}
