/*
 * Edits a text held as a list of lines, together with a caret, a selection and an undo history. An
 * editing command checks its limits, takes a snapshot of the places and the modified flag, changes
 * the lines through the private helpers, moves caret and selection along and pushes a record with
 * the places before and after. The outcome it returns tells the view what to redraw or which
 * message to show. The caret may stand beyond the end of a line; text put there is preceded by
 * blanks, while WriteTrimmed drops blanks at the end of the lines it stores.
 */
#include "editor/text/document_engine.h"

#include <cstdlib>
#include <cstring>

namespace {

// Room for any line an operation builds before its limit check refuses it.
constexpr int32_t kLineBufferSize = 2 * kMaxLineLength + 4;

int32_t Min32(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max32(int32_t a, int32_t b) { return a > b ? a : b; }

// Copies the first column characters of the line, padded with blanks.
int32_t PutPrefix(const TextLines& lines, int32_t row, int32_t column, char* out) {
    // The result is the column itself, padding included: "ab" with column 5 writes "ab" and three
    // blanks and returns 5. The buffer must have room for column characters.
    if (column <= 0) return 0;
    int32_t copied = Min32(lines.Length(row), column);
    if (copied > 0) memcpy(out, lines.Bytes(row), copied);
    if (column > copied) memset(out + copied, ' ', column - copied);
    return column;
}

// The line from column on (empty when the column lies beyond it).
int32_t PutRest(const TextLines& lines, int32_t row, int32_t column, char* out) {
    int32_t length = lines.Length(row);
    if (column >= length) return 0;
    memcpy(out, lines.Bytes(row) + column, length - column);
    return length - column;
}

// Only blanks go, tabs stay; a line of nothing but blanks gets length 0.
int32_t TrimmedLength(const char* bytes, int32_t length) {
    while (length > 0 && bytes[length - 1] == ' ') --length;
    return length;
}

// The caller owns the list; null means that memory ran out.
TextLines* SingleLine(const char* bytes, int32_t length) {
    TextLines* lines = NewTextLines();
    if (lines && !lines->Insert(0, bytes, length)) {
        DeleteTextLines(lines);
        return nullptr;
    }
    return lines;
}

}  // namespace

TextDocument::TextDocument(const DocumentCharTables& tables)
    : tables_(tables), lines_(NewTextLines()), caret_{0, 0}, selectionStart_{0, 0}, selectionEnd_{0, 0},
      modified_(false), ansi_(true), persistentBlocks_(false), tabWidth_(kDefaultTabWidth),
      isMemoryLow_(nullptr), snapshot_(), removedPastEnd_(false) {
    history_.Register();
    // A document holds at least one line, if only an empty one. The other methods count on a valid
    // last index, so there is no going on without it.
    if (!lines_ || !lines_->Insert(0, "", 0)) abort();
}

TextDocument::~TextDocument() {
    history_.Unregister();
    DeleteTextLines(lines_);
}

// The upper bound matters to InsertTab, whose buffer holds kMaxTabWidth blanks.
void TextDocument::SetTabWidth(int32_t width) { tabWidth_ = Max32(1, Min32(width, kMaxTabWidth)); }

// The row is held to the lines that exist, the column only to kMaxCaretColumn: a caret beyond the
// end of its line is allowed.
void TextDocument::SetCaret(TextPosition caret) {
    caret_.column = Max32(0, Min32(caret.column, kMaxCaretColumn));
    caret_.row = Max32(0, Min32(caret.row, lines_->LastIndex()));
}

void TextDocument::SetSelection(TextPosition start, TextPosition end) {
    TextPosition* ends[] = {&selectionStart_, &selectionEnd_};
    TextPosition given[] = {start, end};
    for (int i = 0; i < 2; ++i) {
        ends[i]->column = Max32(0, Min32(given[i].column, kMaxCaretColumn));
        // Unlike the caret, an end may stand on row Count(), one below the last line; this takes
        // in the end of the last line. The order of the two ends is not enforced here, and
        // SelectionExists treats a reversed pair as no selection.
        ends[i]->row = Max32(0, Min32(given[i].row, lines_->Count()));
    }
}

bool TextDocument::SelectionExists() const {
    return selectionStart_ < selectionEnd_ && selectionStart_.row <= lines_->LastIndex();
}

// Both edges count as inside, so a character typed directly before or behind a selection replaces
// it.
bool TextDocument::CaretInsideSelection() const {
    return SelectionExists() && selectionStart_ <= caret_ && caret_ <= selectionEnd_;
}

// For OEM text, upper case has a table of its own, while lower case goes through ANSI: to ANSI,
// lowered there, and back to OEM.
uint8_t TextDocument::ChangedCase(uint8_t c, CaseChange change) const {
    if (ansi_) return change == CaseChange::kUpper ? tables_.upperCase[c] : tables_.lowerCase[c];
    if (change == CaseChange::kUpper) return tables_.oemUpperCase[c];
    return tables_.ansiToOem[tables_.lowerCase[tables_.oemToAnsi[c]]];
}

// Has to run before the caret, the selection or modified_ changes, since PushRecord takes the
// state before the edit from here. It also clears removedPastEnd_, which RemoveSelection may set
// later in the same edit.
void TextDocument::TakeSnapshot() {
    snapshot_ = Snapshot{caret_, selectionStart_, selectionEnd_, modified_};
    removedPastEnd_ = false;
}

// Puts back the places only; a command that fails has not touched modified_ yet.
void TextDocument::RestoreSnapshotPlaces() {
    caret_ = snapshot_.caret;
    selectionStart_ = snapshot_.selectionStart;
    selectionEnd_ = snapshot_.selectionEnd;
}

// Called after the edit: the present caret, selection and modified_ become the state after it, the
// snapshot the state before. modified_ must therefore be set first. The record takes over lines,
// which may be null.
const EditRecord* TextDocument::PushRecord(EditRecordKind kind, uint8_t character, TextLines* lines) {
    EditRecord* record = NewEditRecord();
    record->kind = kind;
    record->character = character;
    record->lines = lines;
    record->flags = static_cast<uint8_t>((modified_ ? kModifiedAfter : 0) | (snapshot_.modified ? kModifiedBefore : 0) |
                                         (removedPastEnd_ ? kRemovedPastLastLine : 0));
    record->caretBefore = snapshot_.caret;
    record->selectionStartBefore = snapshot_.selectionStart;
    record->selectionEndBefore = snapshot_.selectionEnd;
    record->caretAfter = caret_;
    record->selectionStartAfter = selectionStart_;
    record->selectionEndAfter = selectionEnd_;
    history_.Push(record);
    return record;
}

EditOutcome TextDocument::Refused(int32_t messageId) const {
    return EditOutcome{nullptr, RedrawScope::kNothing, 0, messageId};
}

// Message id 0 means that there is nothing to tell the user; a null record means that nothing was
// added to the history.
EditOutcome TextDocument::Done(const EditRecord* record, RedrawScope redraw, int32_t row) const {
    return EditOutcome{record, redraw, row, 0};
}

// False means that the line could not be stored.
bool TextDocument::WriteTrimmed(int32_t row, const char* bytes, int32_t length) {
    return lines_->Replace(row, bytes, TrimmedLength(bytes, length));
}

// The gap up to a column beyond the line is filled: 'x' at column 4 of "ab" gives "ab", two blanks
// and "x". A blank typed at the end is trimmed away again, and only the caller's caret shows it.
// The caller has checked the length.
bool TextDocument::InsertCharAt(int32_t row, int32_t column, uint8_t c) {
    char buffer[kLineBufferSize];
    int32_t length = PutPrefix(*lines_, row, column, buffer);
    buffer[length++] = static_cast<char>(c);
    length += PutRest(*lines_, row, column, buffer + length);
    return WriteTrimmed(row, buffer, length);
}

bool TextDocument::InsertBlanksAt(int32_t row, int32_t column, int32_t count) {
    // Blanks at or behind the end would be trimmed anyway, so the line stays as it is and the call
    // succeeds.
    if (column >= lines_->Length(row) || count <= 0) return true;
    char buffer[kLineBufferSize];
    int32_t length = PutPrefix(*lines_, row, column, buffer);
    memset(buffer + length, ' ', count);
    length += count;
    length += PutRest(*lines_, row, column, buffer + length);
    return WriteTrimmed(row, buffer, length);
}

bool TextDocument::RemoveCharsAt(int32_t row, int32_t column, int32_t count) {
    int32_t lineLength = lines_->Length(row);
    if (column >= lineLength || count <= 0) return true;
    char buffer[kLineBufferSize];
    memcpy(buffer, lines_->Bytes(row), column);
    // A count that runs past the end is cut at the end. From "abcdef", column 2 and count 3 give
    // from = 5 and leave "abf".
    int32_t from = Min32(column + count, lineLength);
    memcpy(buffer + column, lines_->Bytes(row) + from, lineLength - from);
    return WriteTrimmed(row, buffer, column + lineLength - from);
}

// Row + 1 must exist, and nothing of row behind column is kept, so callers pass a column at or
// beyond its end. The lower line is removed only once the joined one is stored; a failure leaves
// both.
bool TextDocument::JoinBelow(int32_t row, int32_t column) {
    char buffer[kLineBufferSize];
    int32_t length = PutPrefix(*lines_, row, column, buffer);
    length += PutRest(*lines_, row + 1, 0, buffer + length);
    if (!WriteTrimmed(row, buffer, length)) return false;
    lines_->Remove(row + 1);
    return true;
}

bool TextDocument::SplitAt(int32_t row, int32_t column) {
    char rest[kLineBufferSize];
    int32_t restLength = PutRest(*lines_, row, column, rest);
    // What can fail comes first: the room in the list, the new line, then the shortened first
    // line. The final insert uses the reserved room, so a failure leaves the line whole.
    if (!lines_->Reserve(1)) return false;
    bool failed;
    TextLine* second = NewTextLine(rest, restLength, &failed);
    // Failure is read from the flag, not from the returned pointer.
    if (failed) return false;
    int32_t firstLength = Min32(column, lines_->Length(row));
    char first[kLineBufferSize];
    memcpy(first, lines_->Bytes(row), firstLength);
    if (!WriteTrimmed(row, first, firstLength)) {
        // The second line is not in the list yet, so it is still ours to free.
        FreeTextMemory(second);
        return false;
    }
    lines_->InsertOwned(row + 1, second);
    return true;
}

void TextDocument::ShiftSelectionColumns(int32_t column, int32_t row, int32_t delta) {
    TextPosition* ends[] = {&selectionStart_, &selectionEnd_};
    for (TextPosition* end : ends) {
        // An end exactly at column stays: with one character inserted at 3, an end at 3 remains
        // and one at 5 goes to 6. With a negative delta, an end inside the removed stretch lands
        // on column.
        if (end->row != row || end->column <= column) continue;
        end->column = Max32(column, Min32(end->column + delta, kMaxCaretColumn));
    }
}

void TextDocument::ShiftSelectionRows(int32_t column, int32_t row, int32_t delta) {
    TextPosition* ends[] = {&selectionStart_, &selectionEnd_};
    for (TextPosition* end : ends) {
        // For removed rows: with row 4 and delta -1, an end on row 5 or below moves up by one, and
        // an end on row 4 goes to its column 0.
        if (delta < 0) {
            if (end->row >= row - delta) {
                end->row += delta;
            } else if (end->row >= row) {
                *end = TextPosition{0, row};
            }
        } else if (end->row > row) {
            end->row += delta;
        } else if (end->row == row && end->column > column) {
            *end = TextPosition{end->column - column, row + delta};
        }
    }
}

// After the line below row was joined onto it at column.
void TextDocument::ShiftSelectionForJoin(int32_t row, int32_t column) {
    TextPosition* ends[] = {&selectionStart_, &selectionEnd_};
    for (TextPosition* end : ends) {
        // With row 2 joined at column 10, an end at column 3 of row 3 goes to column 13 of row 2,
        // and an end on row 5 to row 4. An end on row 2 itself is pulled back to column 10 at
        // most.
        if (end->row == row + 1) {
            *end = TextPosition{Min32(end->column + column, kMaxCaretColumn), row};
        } else if (end->row == row && end->column > column) {
            end->column = column;
        } else if (end->row > row + 1) {
            --end->row;
        }
    }
}

// The caller owns the block. Null means that memory failed or ran low; the document is not changed
// either way.
TextLines* TextDocument::CopySelection() const {
    TextLines* block = NewTextLines();
    if (!block) return nullptr;
    TextPosition start = selectionStart_;
    TextPosition end = selectionEnd_;
    int32_t last = lines_->LastIndex();
    char buffer[kLineBufferSize];
    bool ok = true;
    if (start.row == end.row) {
        int32_t length = PutRest(*lines_, start.row, start.column, buffer);
        // Within one row the block is as wide as the selection, even beyond the end of the line:
        // columns 1 to 5 of "abc" give "bc" and two blanks.
        int32_t wanted = Max32(0, end.column - start.column);
        if (length > wanted) length = wanted;
        memset(buffer + length, ' ', wanted - length);
        ok = block->Insert(0, buffer, wanted);
    } else {
        // Over several rows the first line is not padded, since the line end follows directly.
        // Middle rows are copied whole, and the last is filled up to the end column.
        int32_t length = PutRest(*lines_, start.row, start.column, buffer);
        ok = block->Insert(0, buffer, length);
        for (int32_t row = start.row + 1; ok && row < end.row && row <= last; ++row) {
            ok = block->Insert(block->Count(), lines_->Bytes(row), lines_->Length(row)) && !MemoryLow();
        }
        if (ok) {
            // An end below the last row adds an empty last line, which stands for the line end
            // selected there.
            length = end.row > last ? 0 : PutPrefix(*lines_, end.row, end.column, buffer);
            ok = block->Insert(block->Count(), buffer, length);
        }
    }
    if (!ok || MemoryLow()) {
        DeleteTextLines(block);
        return nullptr;
    }
    return block;
}

// On success the caller owns the removed text and the selection is collapsed at its start. On null
// the document and its places are unchanged.
TextLines* TextDocument::RemoveSelection() {
    TextPosition start = selectionStart_;
    TextPosition end = selectionEnd_;
    int32_t last = lines_->LastIndex();
    bool endInDocument = end.row <= last;
    int32_t restLength = endInDocument ? Max32(0, lines_->Length(end.row) - end.column) : 0;
    // What precedes the selection and what follows it become one line, whose length is checked
    // before anything is changed.
    if (start.column + restLength > kMaxLineLength) return nullptr;
    TextLines* block = CopySelection();
    if (!block) return nullptr;
    char buffer[kLineBufferSize];
    int32_t length = PutPrefix(*lines_, start.row, start.column, buffer);
    if (endInDocument) length += PutRest(*lines_, end.row, end.column, buffer + length);
    // The joined line is stored while the other rows are still there, so a failure here loses no
    // text.
    if (!WriteTrimmed(start.row, buffer, length)) {
        DeleteTextLines(block);
        return nullptr;
    }
    // The copied block now ends with a line that the document did not have. PushRecord stores this
    // as a flag, and PutBack uses it.
    if (!endInDocument) removedPastEnd_ = true;
    int32_t lastRemoved = Min32(end.row, last);
    // From the bottom up, so that the rows still to be removed keep their indexes.
    for (int32_t row = lastRemoved; row > start.row; --row) lines_->Remove(row);
    // A caret inside goes to the start. One behind the end on the end row keeps its text: start at
    // column 4 of row 2, end at column 10 of row 5, caret at column 15 of row 5 gives column 15 -
    // 10 + 4 = 9 of row 2. A caret on a lower row moves up with its line.
    if (start <= caret_ && caret_ <= end) {
        caret_ = start;
    } else if (caret_.row == end.row && end < caret_) {
        caret_ = TextPosition{Max32(0, caret_.column - end.column + start.column), start.row};
    } else if (caret_.row > end.row) {
        caret_.row -= end.row - start.row;
    }
    selectionStart_ = selectionEnd_ = start;
    return block;
}

// Inserts at the caret, selects what was inserted and puts the caret behind it. On true the block
// has been used up; on false the document is unchanged and the block still belongs to the caller.
bool TextDocument::InsertBlock(TextLines* block) {
    int32_t count = block->Count();
    TextPosition at = caret_;
    if (count == 0) {
        DeleteTextLines(block);
        selectionStart_ = selectionEnd_ = at;
        return true;
    }
    int32_t lineLength = lines_->Length(at.row);
    int32_t firstLength = block->Length(0);
    char buffer[kLineBufferSize];
    TextPosition end;
    if (count == 1) {
        // The larger of the two counts, because a caret beyond the line end adds blanks: length 3
        // and column 10 with 5 new characters make 15.
        if (Max32(lineLength, at.column) + firstLength > kMaxLineLength) return false;
        int32_t length = PutPrefix(*lines_, at.row, at.column, buffer);
        memcpy(buffer + length, block->Bytes(0), firstLength);
        length += firstLength;
        length += PutRest(*lines_, at.row, at.column, buffer + length);
        if (!WriteTrimmed(at.row, buffer, length)) return false;
        end = TextPosition{at.column + firstLength, at.row};
    } else {
        int32_t lastLength = block->Length(count - 1);
        int32_t restLength = Max32(0, lineLength - at.column);
        // The first line joins what stands before the caret, the last line what stands behind it;
        // both results have to fit.
        if (at.column + firstLength > kMaxLineLength || lastLength + restLength > kMaxLineLength) return false;
        // With the room reserved here, the inserts at the end need no further memory for the list.
        if (!lines_->Reserve(count - 1)) return false;
        // Every new line is made before the document changes, so that a
        // failing allocation leaves it as it was.
        TextLine** made = static_cast<TextLine**>(AllocateTextMemory(sizeof(TextLine*) * (count - 1)));
        if (!made) return false;
        bool failed = false;
        int32_t madeCount = 0;
        for (int32_t i = 1; i < count && !failed; ++i) {
            int32_t length;
            // Middle lines go in on their own; the last one also takes the rest of the caret's
            // line, read while that line is still whole.
            if (i < count - 1) {
                length = block->Length(i);
                memcpy(buffer, block->Bytes(i), length);
            } else {
                memcpy(buffer, block->Bytes(i), lastLength);
                length = lastLength + PutRest(*lines_, at.row, at.column, buffer + lastLength);
            }
            made[madeCount] = NewTextLine(buffer, TrimmedLength(buffer, length), &failed);
            if (!failed) ++madeCount;
        }
        // Storing the caret's row is the last step that can fail. Until then the new lines are
        // only in made and can simply be freed.
        if (!failed) {
            int32_t length = PutPrefix(*lines_, at.row, at.column, buffer);
            memcpy(buffer + length, block->Bytes(0), firstLength);
            failed = !WriteTrimmed(at.row, buffer, length + firstLength);
        }
        if (failed) {
            for (int32_t i = 0; i < madeCount; ++i) FreeTextMemory(made[i]);
            FreeTextMemory(made);
            return false;
        }
        for (int32_t i = 0; i < madeCount; ++i) lines_->InsertOwned(at.row + 1 + i, made[i]);
        FreeTextMemory(made);
        // Three lines inserted on row 4, the last 5 long, put the end at column 5 of row 6.
        end = TextPosition{lastLength, at.row + count - 1};
    }
    DeleteTextLines(block);
    selectionStart_ = at;
    selectionEnd_ = end;
    caret_ = end;
    return true;
}

// Inserts at the caret, so the caret must stand where the text was taken from. It takes over
// removed in either case.
void TextDocument::PutBack(TextLines* removed) {
    if (!InsertBlock(removed)) {
        DeleteTextLines(removed);
        return;
    }
    DropLineEndPastLastLine();
}

void TextDocument::DropLineEndPastLastLine() {
    int32_t last = lines_->LastIndex();
    // Text removed past the last line comes back with an extra empty line at the bottom. That line
    // goes, but the document's only line never does.
    if (removedPastEnd_ && last > 0 && lines_->Length(last) == 0) lines_->Remove(last);
}

// Takes over block, whatever the outcome. With the caret outside the selection nothing is removed
// and the block goes in at the caret.
EditOutcome TextDocument::ReplaceSelection(TextLines* block) {
    TakeSnapshot();
    TextLines* removed = nullptr;
    if (CaretInsideSelection()) {
        removed = RemoveSelection();
        if (!removed) {
            DeleteTextLines(block);
            return Refused(kTextLineTooLong);
        }
    }
    if (!InsertBlock(block)) {
        DeleteTextLines(block);
        // RemoveSelection left the caret at the start of the gap, which is where the old text
        // belongs. The places are restored afterwards, because the insert moved them.
        if (removed) PutBack(removed);
        RestoreSnapshotPlaces();
        return Refused(kTextLineTooLong);
    }
    modified_ = true;
    // The record keeps the inserted text as its selection, so that undo
    // finds it; the view then shows the selection collapsed behind it.
    const EditRecord* record = PushRecord(EditRecordKind::kReplaceSelection, 0, removed);
    CollapseToEnd();
    return Done(record, RedrawScope::kAll, caret_.row);
}

// Up and down keep the column even over shorter lines; only the moves to an end look at a line's
// length.
TextPosition TextDocument::MovedCaret(CaretMove move) const {
    int32_t last = lines_->LastIndex();
    TextPosition to = caret_;
    switch (move) {
    case CaretMove::kLeft: to.column = Max32(0, to.column - 1); break;
    case CaretMove::kRight: to.column = Min32(kMaxCaretColumn, to.column + 1); break;
    case CaretMove::kUp: to.row = Max32(0, to.row - 1); break;
    case CaretMove::kDown: to.row = Min32(last, to.row + 1); break;
    case CaretMove::kHome: to.column = 0; break;
    case CaretMove::kEnd: to.column = lines_->Length(to.row); break;
    case CaretMove::kDocumentStart: to = TextPosition{0, 0}; break;
    case CaretMove::kDocumentEnd: to = TextPosition{lines_->Length(last), last}; break;
    }
    return to;
}

// Applies only when the caret stands at one edge of the selection. The move then starts from the
// side it points to: left lands on the start, up goes one row above the start, down one below the
// end.
bool TextDocument::JumpToSelectionSide(CaretMove move, TextPosition* target) const {
    if (!SelectionExists() || (caret_ != selectionStart_ && caret_ != selectionEnd_)) return false;
    int32_t last = lines_->LastIndex();
    TextPosition start = selectionStart_;
    TextPosition end = selectionEnd_;
    // The end may stand one row below the text, where no caret can go.
    int32_t endRow = Min32(end.row, last);
    switch (move) {
    case CaretMove::kLeft: *target = start; return true;
    case CaretMove::kRight: *target = TextPosition{end.column, endRow}; return true;
    case CaretMove::kUp: *target = TextPosition{start.column, Max32(0, start.row - 1)}; return true;
    case CaretMove::kDown: *target = TextPosition{end.column, Min32(last, end.row + 1)}; return true;
    case CaretMove::kHome: *target = TextPosition{0, start.row}; return true;
    case CaretMove::kEnd: *target = TextPosition{lines_->Length(endRow), endRow}; return true;
    // The moves to the start and end of the document do not depend on the selection and are left
    // to MovedCaret.
    default: return false;
    }
}

EditOutcome TextDocument::MoveCaret(CaretMove move, bool extend) {
    if (extend) {
        TextPosition to = MovedCaret(move);
        // The edge opposite the caret stays put. A caret at neither edge starts a new selection
        // from where it stands.
        TextPosition anchor = caret_;
        if (caret_ == selectionStart_) {
            anchor = selectionEnd_;
        } else if (caret_ == selectionEnd_) {
            anchor = selectionStart_;
        }
        caret_ = to;
        // The ends are kept in text order, so the caret may be at either one after crossing the
        // anchor.
        selectionStart_ = anchor < to ? anchor : to;
        selectionEnd_ = anchor < to ? to : anchor;
        return Done(nullptr, RedrawScope::kAll, caret_.row);
    }
    TextPosition to;
    if (persistentBlocks_ || !JumpToSelectionSide(move, &to)) to = MovedCaret(move);
    if (!persistentBlocks_ && SelectionExists()) {
        // The selection collapses at an old edge and not at the new caret. This has to read caret_
        // before it is overwritten below.
        TextPosition kept = caret_ == selectionStart_ ? selectionStart_ : selectionEnd_;
        selectionStart_ = selectionEnd_ = kept;
    }
    caret_ = to;
    return Done(nullptr, RedrawScope::kAll, caret_.row);
}

EditOutcome TextDocument::InsertCharacter(uint8_t typed) {
    if (MemoryLow()) return Refused(kTextNotEnoughMemory);
    // The typed character is ANSI; an OEM document stores its OEM equivalent, which is also what
    // the record keeps.
    uint8_t c = ansi_ ? typed : tables_.ansiToOem[typed];
    if (!persistentBlocks_ && CaretInsideSelection()) {
        char one = static_cast<char>(c);
        TextLines* block = SingleLine(&one, 1);
        if (!block) return Refused(kTextNotEnoughMemory);
        return ReplaceSelection(block);
    }
    // The caret steps on after the insert, so it may not already stand at its last column.
    if (lines_->Length(caret_.row) >= kMaxLineLength || caret_.column == kMaxCaretColumn) {
        return Refused(kTextLineTooLong);
    }
    TakeSnapshot();
    if (!InsertCharAt(caret_.row, caret_.column, c)) return Refused(kTextNotEnoughMemory);
    // Runs before the caret moves, because the shift is counted from the place of the insert.
    ShiftSelectionColumns(caret_.column, caret_.row, 1);
    ++caret_.column;
    modified_ = true;
    return Done(PushRecord(EditRecordKind::kTypeCharacter, c, nullptr), RedrawScope::kRow, caret_.row);
}

EditOutcome TextDocument::Backspace() {
    if (!persistentBlocks_ && CaretInsideSelection()) return DeleteBlock();
    int32_t row = caret_.row;
    int32_t column = caret_.column;
    int32_t length = lines_->Length(row);
    // In the empty space behind a line there is nothing to delete: the caret steps back and
    // nothing is recorded.
    if (column > length) {
        --caret_.column;
        return Done(nullptr, RedrawScope::kNothing, row);
    }
    if (column >= 1) {
        // Read before the line changes, because the record needs the character for undo.
        uint8_t removed = static_cast<uint8_t>(lines_->Bytes(row)[column - 1]);
        TakeSnapshot();
        if (!RemoveCharsAt(row, column - 1, 1)) return Refused(kTextNotEnoughMemory);
        ShiftSelectionColumns(column - 1, row, -1);
        --caret_.column;
        modified_ = true;
        return Done(PushRecord(EditRecordKind::kBackspace, removed, nullptr), RedrawScope::kRow, row);
    }
    // At column 0 the line is joined to the one above; the first line has none.
    if (row == 0) return Done(nullptr, RedrawScope::kNothing, row);
    int32_t previousLength = lines_->Length(row - 1);
    // A join may fill at most kMaxLineLength - 1 characters, one less than typing allows.
    if (previousLength + length > kMaxLineLength - 1) return Refused(kTextLineTooLong);
    TakeSnapshot();
    if (!JoinBelow(row - 1, previousLength)) return Refused(kTextNotEnoughMemory);
    ShiftSelectionForJoin(row - 1, previousLength);
    caret_ = TextPosition{previousLength, row - 1};
    modified_ = true;
    // A join is recorded with character 0 in place of a removed character.
    return Done(PushRecord(EditRecordKind::kBackspace, 0, nullptr), RedrawScope::kFromRow, row - 1);
}

EditOutcome TextDocument::DeleteForward() {
    if (!persistentBlocks_ && CaretInsideSelection()) return DeleteBlock();
    int32_t row = caret_.row;
    int32_t column = caret_.column;
    if (column < lines_->Length(row)) {
        uint8_t removed = static_cast<uint8_t>(lines_->Bytes(row)[column]);
        TakeSnapshot();
        if (!RemoveCharsAt(row, column, 1)) return Refused(kTextNotEnoughMemory);
        ShiftSelectionColumns(column, row, -1);
        modified_ = true;
        return Done(PushRecord(EditRecordKind::kDeleteForward, removed, nullptr), RedrawScope::kRow, row);
    }
    if (row == lines_->LastIndex()) return Done(nullptr, RedrawScope::kNothing, row);
    // Column includes the blanks that fill the gap: with the caret at 5 behind "ab" and "cd"
    // below, the line becomes "ab", three blanks and "cd", 7 long.
    if (column + lines_->Length(row + 1) > kMaxLineLength - 1) return Refused(kTextLineTooLong);
    TakeSnapshot();
    if (!JoinBelow(row, column)) return Refused(kTextNotEnoughMemory);
    ShiftSelectionForJoin(row, column);
    modified_ = true;
    return Done(PushRecord(EditRecordKind::kDeleteForward, 0, nullptr), RedrawScope::kFromRow, row);
}

EditOutcome TextDocument::SplitLine() {
    if (MemoryLow()) return Refused(kTextNotEnoughMemory);
    if (!persistentBlocks_ && CaretInsideSelection()) {
        // Two empty lines make up one line break: the text before the selection joins the first,
        // the text behind it the second.
        TextLines* block = NewTextLines();
        if (!block || !block->Insert(0, "", 0) || !block->Insert(1, "", 0)) {
            DeleteTextLines(block);
            return Refused(kTextNotEnoughMemory);
        }
        return ReplaceSelection(block);
    }
    TakeSnapshot();
    int32_t row = caret_.row;
    if (!SplitAt(row, caret_.column)) return Refused(kTextNotEnoughMemory);
    ShiftSelectionRows(caret_.column, row, 1);
    // The caret goes to column 0 of the new row; the indentation of the old line is not repeated.
    caret_ = TextPosition{0, row + 1};
    modified_ = true;
    return Done(PushRecord(EditRecordKind::kSplitLine, 0, nullptr), RedrawScope::kFromRow, row);
}

EditOutcome TextDocument::InsertTab() {
    if (MemoryLow()) return Refused(kTextNotEnoughMemory);
    if (!persistentBlocks_ && CaretInsideSelection()) {
        // Counted from the start of the selection and not from the caret, since the blanks will
        // stand there.
        int32_t count = BlanksToTabStop(tabWidth_, selectionStart_.column);
        char blanks[kMaxTabWidth];
        memset(blanks, ' ', count);
        TextLines* block = SingleLine(blanks, count);
        if (!block) return Refused(kTextNotEnoughMemory);
        return ReplaceSelection(block);
    }
    int32_t row = caret_.row;
    int32_t column = caret_.column;
    int32_t count = BlanksToTabStop(tabWidth_, column);
    int32_t length = lines_->Length(row);
    // Only blanks put inside the line lengthen it; at or behind its end just the caret moves and
    // no length can be exceeded.
    if (column < length && length + count >= kMaxLineLength + 1) return Refused(kTextLineTooLong);
    // Cut so that the caret does not pass its last column.
    count = Min32(count, kMaxCaretColumn - column);
    TakeSnapshot();
    if (!InsertBlanksAt(row, column, count)) return Refused(kTextNotEnoughMemory);
    ShiftSelectionColumns(column, row, count);
    caret_.column += count;
    modified_ = true;
    // The count goes into the record, so that a redo after the tab width
    // changed inserts what was undone.
    return Done(PushRecord(EditRecordKind::kInsertTab, static_cast<uint8_t>(count), nullptr), RedrawScope::kRow,
                row);
}

EditOutcome TextDocument::ChangeCase(CaseChange change) {
    int32_t row = caret_.row;
    int32_t column = caret_.column;
    // Behind the end of the line there is no character to change; the caret just steps on.
    if (column >= lines_->Length(row)) {
        caret_.column = Min32(column + 1, kMaxCaretColumn);
        return Done(nullptr, RedrawScope::kNothing, row);
    }
    uint8_t old = static_cast<uint8_t>(lines_->Bytes(row)[column]);
    char buffer[kLineBufferSize];
    int32_t length = lines_->Length(row);
    memcpy(buffer, lines_->Bytes(row), length);
    buffer[column] = static_cast<char>(ChangedCase(old, change));
    TakeSnapshot();
    if (!WriteTrimmed(row, buffer, length)) return Refused(kTextNotEnoughMemory);
    caret_.column = Min32(column + 1, kMaxCaretColumn);
    modified_ = true;
    EditRecordKind kind = change == CaseChange::kUpper ? EditRecordKind::kUpperCase : EditRecordKind::kLowerCase;
    // The old character is recorded because a case change cannot be undone by the opposite one: a
    // letter that was already upper case has to stay so.
    return Done(PushRecord(kind, old, nullptr), RedrawScope::kRow, row);
}

EditOutcome TextDocument::DeleteLine() {
    if (!persistentBlocks_ && SelectionExists()) return DeleteBlock();
    TakeSnapshot();
    int32_t row = caret_.row;
    // The only line cannot be removed, so a fresh list with one empty line takes the place of the
    // old one. The old list moves into the record as a whole and is not deleted here.
    if (lines_->Count() == 1) {
        TextLines* fresh = NewTextLines();
        if (!fresh || !fresh->Insert(0, "", 0)) {
            DeleteTextLines(fresh);
            return Refused(kTextNotEnoughMemory);
        }
        TextLines* old = lines_;
        lines_ = fresh;
        caret_ = selectionStart_ = selectionEnd_ = TextPosition{0, 0};
        modified_ = true;
        return Done(PushRecord(EditRecordKind::kReplaceDocument, 0, old), RedrawScope::kAll, 0);
    }
    // Copied before the removal, as the record needs the text.
    TextLines* taken = SingleLine(lines_->Bytes(row), lines_->Length(row));
    if (!taken) return Refused(kTextNotEnoughMemory);
    lines_->Remove(row);
    ShiftSelectionRows(0, row, -1);
    // When the last of five lines (row 4) goes, the caret lands on row 3, the new last one.
    caret_ = TextPosition{0, Min32(row, lines_->LastIndex())};
    modified_ = true;
    return Done(PushRecord(EditRecordKind::kDeleteLine, 0, taken), RedrawScope::kFromRow, Min32(row, caret_.row));
}

// The start may now lie behind the end; until the other end is marked as well, SelectionExists
// reports no selection.
EditOutcome TextDocument::MarkBlockStart() {
    selectionStart_ = caret_;
    return Done(nullptr, RedrawScope::kAll, caret_.row);
}

EditOutcome TextDocument::MarkBlockEnd() {
    selectionEnd_ = caret_;
    return Done(nullptr, RedrawScope::kAll, caret_.row);
}

EditOutcome TextDocument::SelectAll() {
    int32_t last = lines_->LastIndex();
    selectionStart_ = TextPosition{0, 0};
    selectionEnd_ = TextPosition{lines_->Length(last), last};
    // Persistent blocks are independent of the caret, so it stays where it was.
    if (!persistentBlocks_) caret_ = TextPosition{0, 0};
    return Done(nullptr, RedrawScope::kAll, 0);
}

EditOutcome TextDocument::DeleteBlock() {
    if (!SelectionExists()) return Done(nullptr, RedrawScope::kNothing, caret_.row);
    TextPosition oldCaret = caret_;
    if (persistentBlocks_) {
        // An end below the document stands for the end of its last line.
        int32_t last = lines_->LastIndex();
        // Done before the snapshot, so that the record gives the end of the block as the caret's
        // place before the edit.
        caret_ = selectionEnd_.row <= last ? selectionEnd_ : TextPosition{lines_->Length(last), last};
    }
    TakeSnapshot();
    // With the caret at the start, RemoveSelection leaves it there, wherever it stood before.
    caret_ = selectionStart_;
    TextLines* removed = RemoveSelection();
    if (!removed) {
        // The selection needs no restoring, because RemoveSelection fails before it changes
        // anything.
        caret_ = oldCaret;
        return Refused(kTextLineTooLong);
    }
    modified_ = true;
    return Done(PushRecord(EditRecordKind::kDeleteBlock, 0, removed), RedrawScope::kAll, caret_.row);
}

EditOutcome TextDocument::CopyBlock() {
    if (!SelectionExists()) return Done(nullptr, RedrawScope::kNothing, caret_.row);
    // Copied before the insert, which replaces the selection by the new text.
    TextLines* copy = CopySelection();
    if (!copy) return Refused(kTextNotEnoughMemory);
    TakeSnapshot();
    if (!InsertBlock(copy)) {
        DeleteTextLines(copy);
        return Refused(kTextLineTooLong);
    }
    modified_ = true;
    const EditRecord* record = PushRecord(EditRecordKind::kCopyBlock, 0, nullptr);
    // Collapsed only after the record was made, so that the record still marks the copy by its
    // selection.
    if (!persistentBlocks_) CollapseToEnd();
    return Done(record, RedrawScope::kAll, caret_.row);
}

EditOutcome TextDocument::MoveBlock() {
    if (!SelectionExists()) return Done(nullptr, RedrawScope::kNothing, caret_.row);
    TakeSnapshot();
    // This also adjusts the caret for the missing text, so the insert below finds the right place.
    // A caret inside the block ends up at its start and the text returns to where it was.
    TextLines* block = RemoveSelection();
    if (!block) return Refused(kTextLineTooLong);
    if (!InsertBlock(block)) {
        // The caret may be far from the gap, and PutBack inserts at the caret.
        caret_ = snapshot_.selectionStart;
        PutBack(block);
        RestoreSnapshotPlaces();
        return Refused(kTextLineTooLong);
    }
    modified_ = true;
    // No lines are stored: the moved text is still in the document, and the record's selection
    // after the edit marks it.
    const EditRecord* record = PushRecord(EditRecordKind::kMoveBlock, 0, nullptr);
    if (!persistentBlocks_) CollapseToEnd();
    return Done(record, RedrawScope::kAll, caret_.row);
}

// A block that ends at column 0 leaves that row out: from row 2 to column 0 of row 5 it covers
// rows 2 to 4. An end below the text is cut to the last line.
bool TextDocument::IndentRange(int32_t* first, int32_t* last) const {
    *first = selectionStart_.row;
    *last = selectionEnd_.column == 0 ? selectionEnd_.row - 1 : selectionEnd_.row;
    *last = Min32(*last, lines_->LastIndex());
    return *first <= *last;
}

void TextDocument::IndentRows(int32_t first, int32_t last) {
    char buffer[kLineBufferSize];
    for (int32_t row = first; row <= last; ++row) {
        int32_t length = lines_->Length(row);
        // Empty lines stay empty, as they would hold nothing but a trailing blank.
        if (length == 0) continue;
        buffer[0] = ' ';
        memcpy(buffer + 1, lines_->Bytes(row), length);
        lines_->Replace(row, buffer, length + 1);
    }
}

// Drops the first character without looking at it; UnindentBlock has made sure beforehand that it
// is a blank.
void TextDocument::UnindentRows(int32_t first, int32_t last) {
    for (int32_t row = first; row <= last; ++row) {
        int32_t length = lines_->Length(row);
        if (length == 0) continue;
        char buffer[kLineBufferSize];
        memcpy(buffer, lines_->Bytes(row) + 1, length - 1);
        WriteTrimmed(row, buffer, length - 1);
    }
}

EditOutcome TextDocument::IndentBlock() {
    if (!SelectionExists()) return Done(nullptr, RedrawScope::kNothing, caret_.row);
    if (MemoryLow()) return Refused(kTextNotEnoughMemory);
    int32_t first, last;
    if (!IndentRange(&first, &last)) return Done(nullptr, RedrawScope::kNothing, caret_.row);
    // All rows are tested before the first one changes, so the block is indented whole or not at
    // all.
    for (int32_t row = first; row <= last; ++row) {
        if (lines_->Length(row) == kMaxLineLength) return Refused(kTextLineTooLong);
    }
    TakeSnapshot();
    // The end moves only when its own row gets a blank: not when that row is empty or left out of
    // the range.
    bool endRowIndented = selectionEnd_.row <= last && lines_->Length(selectionEnd_.row) > 0;
    IndentRows(first, last);
    if (caret_.row >= first && caret_.row <= last && caret_.column < kMaxCaretColumn) ++caret_.column;
    if (endRowIndented && selectionEnd_.column < kMaxCaretColumn) ++selectionEnd_.column;
    // A start at column 0 stays, so that the new blank belongs to the block.
    if (selectionStart_.column > 0 && selectionStart_.column < kMaxCaretColumn) ++selectionStart_.column;
    modified_ = true;
    return Done(PushRecord(EditRecordKind::kIndentBlock, 0, nullptr), RedrawScope::kAll, first);
}

EditOutcome TextDocument::UnindentBlock() {
    if (!SelectionExists()) return Done(nullptr, RedrawScope::kNothing, caret_.row);
    int32_t first, last;
    if (!IndentRange(&first, &last)) return Done(nullptr, RedrawScope::kNothing, caret_.row);
    for (int32_t row = first; row <= last; ++row) {
        // One line starting with something other than a blank refuses the whole block; empty lines
        // do not.
        if (lines_->Length(row) > 0 && lines_->Bytes(row)[0] != ' ') return Refused(kTextCannotUnindent);
    }
    TakeSnapshot();
    UnindentRows(first, last);
    if (caret_.row >= first && caret_.row <= last && caret_.column > 0) --caret_.column;
    // An end column of 0 would drop the end row from the block's rows, and
    // undo would then miss that row: the end stays at column 1 at least.
    if (selectionEnd_.row <= last && selectionEnd_.column > 1) --selectionEnd_.column;
    if (selectionStart_.column > 0) --selectionStart_.column;
    modified_ = true;
    return Done(PushRecord(EditRecordKind::kUnindentBlock, 0, nullptr), RedrawScope::kAll, first);
}

// Takes over block in every case. failureMessage serves persistent blocks only; the other path
// reports through ReplaceSelection.
EditOutcome TextDocument::InsertLines(TextLines* block, int32_t failureMessage) {
    if (!persistentBlocks_) return ReplaceSelection(block);
    TakeSnapshot();
    if (!InsertBlock(block)) {
        DeleteTextLines(block);
        return Refused(failureMessage);
    }
    modified_ = true;
    // Here the selection is not collapsed, so the inserted lines stay marked.
    return Done(PushRecord(EditRecordKind::kInsertMarkedBlock, 0, nullptr), RedrawScope::kAll, caret_.row);
}

EditOutcome TextDocument::ReplaceInCaretLine(int32_t column, int32_t length, const char* replacement,
                                             int32_t replacementLength) {
    int32_t row = caret_.row;
    int32_t lineLength = lines_->Length(row);
    int32_t restFrom = column + length;
    // A stretch that reaches past the end of the line leaves no rest.
    int32_t restLength = Max32(0, lineLength - restFrom);
    // In "one two", replacing 3 characters at column 4 by "three" gives 4 + 5 + 0 = 9 characters,
    // and the caret goes to column 9.
    if (column + replacementLength + restLength > kMaxLineLength) return Refused(kTextLineTooLong);
    // The whole old line is kept for undo, copied before anything changes.
    TextLines* old = SingleLine(lines_->Bytes(row), lineLength);
    if (!old) return Refused(kTextNotEnoughMemory);
    char buffer[kLineBufferSize];
    int32_t built = PutPrefix(*lines_, row, column, buffer);
    memcpy(buffer + built, replacement, replacementLength);
    built += replacementLength;
    built += PutRest(*lines_, row, restFrom, buffer + built);
    TakeSnapshot();
    if (!WriteTrimmed(row, buffer, built)) {
        DeleteTextLines(old);
        return Refused(kTextNotEnoughMemory);
    }
    caret_.column = Min32(column + replacementLength, kMaxCaretColumn);
    modified_ = true;
    return Done(PushRecord(EditRecordKind::kReplaceLine, 0, old), RedrawScope::kRow, row);
}

// Takes over lines in place of the old text, which is deleted without a record; nothing can be
// undone afterwards.
void TextDocument::Adopt(TextLines* lines) {
    if (lines->Count() == 0 && !lines->Insert(0, "", 0)) abort();
    DeleteTextLines(lines_);
    lines_ = lines;
    caret_ = selectionStart_ = selectionEnd_ = TextPosition{0, 0};
    modified_ = false;
    history_.Clear();
}

EditOutcome TextDocument::Open(TextLines* lines) {
    TakeSnapshot();
    TextLines* old = lines_;
    lines_ = lines;
    // An empty file still has to yield one line.
    if (lines_->Count() == 0 && !lines_->Insert(0, "", 0)) abort();
    caret_ = selectionStart_ = selectionEnd_ = TextPosition{0, 0};
    modified_ = false;
    PushRecord(EditRecordKind::kReplaceDocument, 0, old);
    // Once the new file is in, nothing before it can be undone.
    history_.Clear();
    return Done(nullptr, RedrawScope::kAll, 0);
}

EditOutcome TextDocument::NewDocument() {
    // The new list is complete before the document changes, so a failure leaves the old text in
    // place.
    TextLines* fresh = NewTextLines();
    if (!fresh || !fresh->Insert(0, "", 0)) {
        DeleteTextLines(fresh);
        return Refused(kTextNotEnoughMemory);
    }
    TakeSnapshot();
    TextLines* old = lines_;
    lines_ = fresh;
    caret_ = selectionStart_ = selectionEnd_ = TextPosition{0, 0};
    modified_ = false;
    // Unlike Open, this keeps the history: the old text lives on in the record. modified_ is
    // already false, so the record does not mark the new document as changed.
    const EditRecord* record = PushRecord(EditRecordKind::kReplaceDocument, 0, old);
    history_.MarkSaved();
    return Done(record, RedrawScope::kAll, 0);
}

// The flag and the mark in the history have to be set together, since each keeps its own note of
// the saved state.
void TextDocument::MarkSaved() {
    modified_ = false;
    history_.MarkSaved();
}
