// Undo and redo of a TextDocument's records. The record being applied is
// marked as performing for the whole step: the emergency trim, which may
// run inside any allocation, leaves it alone.
#include <cstring>

#include "editor/text/document_engine.h"

namespace {

// Kinds that put a block in at the caret. Undo accepts them with the selection already collapsed,
// because Redo collapses it for them in transient mode.
bool IsStreamInsertion(EditRecordKind kind) {
    return kind == EditRecordKind::kMoveBlock || kind == EditRecordKind::kInsertMarkedBlock ||
           kind == EditRecordKind::kReplaceSelection;
}

// Block kinds whose redo shows the block collapsed behind it, as the edit
// itself did in transient mode.
bool CollapsesAfterRedo(EditRecordKind kind) {
    return kind == EditRecordKind::kDeleteBlock || kind == EditRecordKind::kCopyBlock ||
           kind == EditRecordKind::kMoveBlock || kind == EditRecordKind::kInsertMarkedBlock ||
           kind == EditRecordKind::kReplaceSelection;
}

// Exchanges the document line at row with the single line of the list.
bool ExchangeLine(TextLines* document, int32_t row, TextLines* held) {
    // Replace frees the document's line, so its text waits on the stack while the two places
    // trade. Running this twice restores both sides, which lets undo and redo share it.
    char old[kMaxLineLength + 1];
    int32_t length = document->Length(row);
    memcpy(old, document->Bytes(row), length);
    if (!document->Replace(row, held->Bytes(0), held->Length(0))) return false;
    if (!held->Replace(0, old, length)) {
        document->Replace(row, old, length);
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The rows an undo or redo of the record changed, seen with the caret where
// the step leaves it.
EditOutcome RedrawFor(const EditRecord& record, bool undo, TextPosition caret) {
    RedrawScope scope = RedrawScope::kAll;
    int32_t row = caret.row;
    bool joined = record.character == 0;
    switch (record.kind) {
    case EditRecordKind::kTypeCharacter:
    case EditRecordKind::kInsertTab:
    case EditRecordKind::kUpperCase:
    case EditRecordKind::kLowerCase:
    case EditRecordKind::kReplaceLine:
        scope = RedrawScope::kRow;
        break;
    case EditRecordKind::kBackspace:
    case EditRecordKind::kDeleteForward:
        scope = joined ? RedrawScope::kFromRow : RedrawScope::kRow;
        // Undoing a join splits the line the caret now stands on the row of.
        if (joined && undo && record.kind == EditRecordKind::kBackspace && row > 0) --row;
        break;
    case EditRecordKind::kSplitLine:
        scope = RedrawScope::kFromRow;
        // Redo leaves the caret on the new lower line, yet the line above was cut as well: with
        // the caret on row 5, redrawing starts at row 4.
        if (!undo && row > 0) --row;
        break;
    case EditRecordKind::kDeleteLine:
        scope = RedrawScope::kFromRow;
        if (row > 0) --row;
        break;
    default:
        break;
    }
    return EditOutcome{&record, scope, row, 0};
}

}  // namespace

// The character at the column and the record's other case change places.
bool TextDocument::ExchangeCharacter(EditRecord* record, int32_t row, int32_t column) {
    int32_t length = lines_->Length(row);
    if (column >= length) return true;
    char buffer[kMaxLineLength + 1];
    memcpy(buffer, lines_->Bytes(row), length);
    uint8_t here = static_cast<uint8_t>(buffer[column]);
    buffer[column] = static_cast<char>(record->character);
    if (!WriteTrimmed(row, buffer, length)) return false;
    // Stored only after the write succeeded. The record now holds the case just replaced, so the
    // same call serves the next step the other way.
    record->character = here;
    return true;
}

// A null list counts as success with nothing to insert. The list is freed here only when
// InsertBlock fails; after a success this method does not touch it again.
bool TextDocument::InsertHeld(TextLines* lines) {
    if (!lines || InsertBlock(lines)) return true;
    DeleteTextLines(lines);
    return false;
}

// The selection (when it is to go) moves into the record, and the lines the
// record held come in at the caret.
bool TextDocument::ExchangeSelection(EditRecord* record, bool removeSelection, TextLines* lines) {
    if (removeSelection) {
        // The removed text goes to the record before the insertion starts, so the opposite step
        // can bring it back, and if the insertion fails it is freed together with the record.
        record->lines = RemoveSelection();
        if (!record->lines) {
            DeleteTextLines(lines);
            return false;
        }
    }
    return InsertHeld(lines);
}

// Runs with the caret and selection where the edit left them, as Undo has put them back. Apply has
// already detached lines from the record, so a case that uses the list must insert it, hand it
// back to the record or free it.
bool TextDocument::PerformUndo(EditRecord* record, TextLines* lines) {
    int32_t row = caret_.row;
    TextPosition before = record->caretBefore;
    int32_t first, last;
    switch (record->kind) {
    case EditRecordKind::kTypeCharacter:
        return RemoveCharsAt(row, before.column, 1);
    case EditRecordKind::kInsertTab:
        // The blanks fill the span from the old caret column to the new one: a tab that went from
        // column 3 to column 8 gives up 5.
        return RemoveCharsAt(row, before.column, caret_.column - before.column);
    case EditRecordKind::kBackspace:
    case EditRecordKind::kDeleteForward:
        if (record->character) return InsertCharAt(row, caret_.column, record->character);
        return SplitAt(row, caret_.column);
    case EditRecordKind::kSplitLine:
        return row > 0 && JoinBelow(row - 1, before.column);
    case EditRecordKind::kUpperCase:
    case EditRecordKind::kLowerCase:
        return ExchangeCharacter(record, row, before.column);
    case EditRecordKind::kDeleteBlock:
        return InsertHeld(lines);
    case EditRecordKind::kCopyBlock: {
        // The selection is the inserted copy. It can be thrown away because redo copies the
        // original selection again.
        if (!SelectionExists()) return true;
        TextLines* copy = RemoveSelection();
        DeleteTextLines(copy);
        return copy != nullptr;
    }
    case EditRecordKind::kMoveBlock: {
        if (!SelectionExists()) return true;
        TextLines* block = RemoveSelection();
        if (!block) return false;
        // With the block taken out, its old start is again a valid place in the text, and the
        // insertion goes to the caret.
        caret_ = record->selectionStartBefore;
        if (InsertBlock(block)) return true;
        DeleteTextLines(block);
        return false;
    }
    case EditRecordKind::kIndentBlock:
        if (IndentRange(&first, &last)) UnindentRows(first, last);
        return true;
    case EditRecordKind::kUnindentBlock:
        if (IndentRange(&first, &last)) IndentRows(first, last);
        return true;
    case EditRecordKind::kReplaceLine:
        // The record owns the list again before the exchange, so a failure leaves it to be freed
        // with the record.
        record->lines = lines;
        return lines && ExchangeLine(lines_, row, lines);
    case EditRecordKind::kDeleteLine: {
        bool ok = lines && lines_->Insert(before.row, lines->Bytes(0), lines->Length(0));
        DeleteTextLines(lines);
        return ok;
    }
    case EditRecordKind::kReplaceDocument:
        if (!lines) return false;
        DeleteTextLines(lines_);
        lines_ = lines;
        return true;
    case EditRecordKind::kInsertMarkedBlock:
        if (SelectionExists()) {
            record->lines = RemoveSelection();
            return record->lines != nullptr;
        }
        return true;
    case EditRecordKind::kReplaceSelection:
        return ExchangeSelection(record, SelectionExists(), lines);
    }
    DeleteTextLines(lines);
    return false;
}

// The counterpart of PerformUndo, run with caret and selection as they were before the edit.
// Deleting a block, deleting a line and replacing the document store what they remove in the
// record afresh, since the previous undo used up the list.
bool TextDocument::PerformRedo(EditRecord* record, TextLines* lines) {
    int32_t row = caret_.row;
    int32_t column = caret_.column;
    int32_t first, last;
    switch (record->kind) {
    case EditRecordKind::kTypeCharacter:
        return InsertCharAt(row, column, record->character);
    case EditRecordKind::kInsertTab: {
        int32_t count = record->character;
        if (count > kMaxCaretColumn - column) count = kMaxCaretColumn - column;
        return InsertBlanksAt(row, column, count);
    }
    case EditRecordKind::kBackspace:
        if (column > 0) return RemoveCharsAt(row, column - 1, 1);
        return row > 0 && JoinBelow(row - 1, lines_->Length(row - 1));
    case EditRecordKind::kDeleteForward:
        if (column < lines_->Length(row)) return RemoveCharsAt(row, column, 1);
        return row < lines_->LastIndex() && JoinBelow(row, column);
    case EditRecordKind::kSplitLine:
        return SplitAt(row, column);
    case EditRecordKind::kUpperCase:
    case EditRecordKind::kLowerCase:
        return ExchangeCharacter(record, row, column);
    case EditRecordKind::kDeleteBlock:
        if (!SelectionExists()) return true;
        record->lines = RemoveSelection();
        return record->lines != nullptr;
    case EditRecordKind::kCopyBlock: {
        if (!SelectionExists()) return true;
        TextLines* copy = CopySelection();
        if (!copy) return false;
        if (InsertBlock(copy)) return true;
        DeleteTextLines(copy);
        return false;
    }
    case EditRecordKind::kMoveBlock: {
        if (!SelectionExists()) return true;
        TextLines* block = RemoveSelection();
        if (!block) return false;
        if (InsertBlock(block)) return true;
        DeleteTextLines(block);
        return false;
    }
    case EditRecordKind::kIndentBlock:
        if (IndentRange(&first, &last)) IndentRows(first, last);
        return true;
    case EditRecordKind::kUnindentBlock:
        if (IndentRange(&first, &last)) UnindentRows(first, last);
        return true;
    case EditRecordKind::kReplaceLine:
        record->lines = lines;
        return lines && ExchangeLine(lines_, row, lines);
    case EditRecordKind::kDeleteLine: {
        TextLines* taken = NewTextLines();
        // The copy is complete before the line is removed, so running out of memory here leaves
        // the text untouched.
        if (!taken || !taken->Insert(0, lines_->Bytes(row), lines_->Length(row))) {
            DeleteTextLines(taken);
            return false;
        }
        lines_->Remove(row);
        record->lines = taken;
        return true;
    }
    case EditRecordKind::kReplaceDocument: {
        TextLines* fresh = NewTextLines();
        // Redo gives a document of one empty line; without that row LastIndex would be -1.
        if (!fresh || !fresh->Insert(0, "", 0)) {
            DeleteTextLines(fresh);
            return false;
        }
        record->lines = lines_;
        lines_ = fresh;
        return true;
    }
    case EditRecordKind::kInsertMarkedBlock:
        return InsertHeld(lines);
    case EditRecordKind::kReplaceSelection:
        // As the edit itself: the selection goes only when it held the caret.
        return ExchangeSelection(record, CaretInsideSelection(), lines);
    }
    DeleteTextLines(lines);
    return false;
}

bool TextDocument::Apply(EditRecord* record, bool undo) {
    // Current moves first, so during an undo the record already counts as a redo record, which a
    // trim could pick if performing did not name it.
    if (undo) {
        history_.StepBack();
    } else {
        history_.StepForward();
    }
    history_.performing = record;
    // Detached so that the list has one owner at a time: on failure Clear frees the record with
    // its lines, and a list already freed by the step would be freed twice.
    TextLines* lines = record->lines;
    record->lines = nullptr;
    bool done = undo ? PerformUndo(record, lines) : PerformRedo(record, lines);
    // The removed text came back with the line end it stood for; the
    // document ends without one.
    if (done && undo && (record->flags & kRemovedPastLastLine)) {
        removedPastEnd_ = true;
        DropLineEndPastLastLine();
    }
    // Clear frees this record too and resets performing, so record must not be read after it.
    if (!done) {
        // Only an exhausted memory stops a step half way; the records no
        // longer fit the text then, so none is kept.
        history_.Clear();
        return false;
    }
    history_.performing = nullptr;
    const EditRecord& r = *record;
    // The record's positions replace whatever the editing helpers left behind, so a redo straight
    // after an undo finds exactly the places it compares with.
    selectionStart_ = undo ? r.selectionStartBefore : r.selectionStartAfter;
    selectionEnd_ = undo ? r.selectionEndBefore : r.selectionEndAfter;
    caret_ = undo ? r.caretBefore : r.caretAfter;
    modified_ = (r.flags & (undo ? kModifiedBefore : kModifiedAfter)) != 0;
    return true;
}

EditOutcome TextDocument::Undo() {
    // Held for the whole step, so that no trim falls between choosing the
    // record and applying it.
    NoSwitchRegion region;
    EditRecord* record = history_.UndoCandidate();
    if (!record) return Done(nullptr, RedrawScope::kNothing, caret_.row);
    bool selectionAsLeft =
        selectionStart_ == record->selectionStartAfter && selectionEnd_ == record->selectionEndAfter;
    // The step runs only if caret and selection are where the edit left them; otherwise this call
    // just moves them back and shows the place. Say an edit ended at row 3, column 10 and the
    // caret is now on row 7: the first Undo returns to row 3, the second changes the text.
    bool performed = caret_ == record->caretAfter &&
                     (selectionAsLeft ||
                      (!persistentBlocks_ && IsStreamInsertion(record->kind) && !SelectionExists()));
    // PerformUndo takes the selection as the block to remove, so a collapsed selection accepted
    // above has to be restored here first.
    selectionStart_ = record->selectionStartAfter;
    selectionEnd_ = record->selectionEndAfter;
    caret_ = record->caretAfter;
    if (!performed) return Done(nullptr, RedrawScope::kAll, caret_.row);
    if (!Apply(record, true)) return Refused(kTextNotEnoughMemory);
    return RedrawFor(*record, true, caret_);
}

EditOutcome TextDocument::Redo() {
    NoSwitchRegion region;
    EditRecord* record = history_.RedoCandidate();
    if (!record) return Done(nullptr, RedrawScope::kNothing, caret_.row);
    bool performed = caret_ == record->caretBefore && selectionStart_ == record->selectionStartBefore &&
                     selectionEnd_ == record->selectionEndBefore;
    selectionStart_ = record->selectionStartBefore;
    selectionEnd_ = record->selectionEndBefore;
    caret_ = record->caretBefore;
    if (!performed) return Done(nullptr, RedrawScope::kAll, caret_.row);
    if (!Apply(record, false)) return Refused(kTextNotEnoughMemory);
    // Done after Apply, which sets the selection from the record. The record keeps the full range,
    // so a later undo can select the block again.
    if (!persistentBlocks_ && CollapsesAfterRedo(record->kind)) selectionStart_ = selectionEnd_ = caret_;
    return RedrawFor(*record, false, caret_);
}
