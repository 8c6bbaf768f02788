/*
 * Carries out editing on one line of text and keeps the caret in view. A key enters through
 * ApplyKey, which passes it to a delete step, to a caret move or to InsertText; these change
 * state_ and report what must be drawn. Text changes save the old state in undo_ first, then
 * splice the buffer, then settle caret, selection and scroll. All scrolling rests on two searches
 * that count how many characters fit a pixel width.
 */
#include "ui/fields/edit_model.h"

#include <cstring>

#include "ui/fields/edit_keys.h"
#include "ui/input/key_routing.h"

namespace {

// Makes room for needed characters plus the terminator, so capacity always counts one more than
// the text can hold. Doubling starts at 32: 40 characters need 41 bytes and get 64. The old buffer
// is freed, so pointers from Text() do not survive a growth.
void Reserve(EditState* state, int32_t needed) {
    if (needed + 1 <= state->capacity) return;
    int32_t capacity = state->capacity < 32 ? 32 : state->capacity;
    while (capacity < needed + 1) capacity *= 2;
    char* grown = new char[capacity];
    if (state->length) memcpy(grown, state->text, static_cast<size_t>(state->length));
    grown[state->length] = 0;
    delete[] state->text;
    state->text = grown;
    state->capacity = capacity;
}

// Sets text and length alone; caret, scroll and selection still belong to the old text until the
// caller sets them.
void AssignText(EditState* state, const char* characters, int32_t count) {
    Reserve(state, count);
    if (count) memmove(state->text, characters, static_cast<size_t>(count));
    state->length = count;
    state->text[count] = 0;
}

// Copies the characters into the target's own buffer. A plain struct assignment would leave two
// states owning one buffer, and the destructor would free it twice.
void CopyState(EditState* to, const EditState& from) {
    AssignText(to, from.text, from.length);
    to->caret = from.caret;
    to->scroll = from.scroll;
    to->selectionStart = from.selectionStart;
    to->selectionEnd = from.selectionEnd;
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

}  // namespace

EditModel::EditModel(const TextMeasure& measure, bool (*isWordSeparator)(uint8_t), int32_t innerWidth,
                     int32_t blankWidth)
    : measure_(measure),
      isWordSeparator_(isWordSeparator),
      inner_(innerWidth),
      blank_(blankWidth),
      state_{},
      undo_{},
      undoAvailable_(false) {
    // Both states get a buffer at once, so Text() is a terminated string even before Setup.
    AssignText(&state_, "", 0);
    AssignText(&undo_, "", 0);
}

EditModel::~EditModel() {
    delete[] state_.text;
    delete[] undo_.text;
}

// A count of 0 or less measures as 0, so callers may pass an empty range without asking the
// measure.
int32_t EditModel::Width(int32_t start, int32_t count) const {
    return count > 0 ? measure_.Width(state_.text + start, count) : 0;
}

// At 8 pixels a character, a width of 50 and ten characters left, the search tries 5 (40 fits), 8
// (64 does not), 6 (48 fits) and 7 (56 does not), and returns 6.
int32_t EditModel::CharsFitting(int32_t width, int32_t start) const {
    if (width <= 0) return 0;
    if (start < 0) return CharsFittingBefore(width, state_.length);
    if (start >= state_.length) return 0;
    // Widths grow with the count: the largest count that fits, by halving.
    int32_t low = 0, high = state_.length - start;
    while (low < high) {
        // The middle is rounded up. Rounded down, low 0 and high 1 would try 0 again and again and
        // never end.
        const int32_t middle = low + (high - low + 1) / 2;
        if (Width(start, middle) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

// The same search with the right edge fixed: a larger count reaches further left from end. The
// caller keeps end within the text.
int32_t EditModel::CharsFittingBefore(int32_t width, int32_t end) const {
    if (width <= 0) return 0;
    int32_t low = 0, high = end;
    while (low < high) {
        const int32_t middle = low + (high - low + 1) / 2;
        if (Width(end - middle, middle) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

// With inner_ 100, blank_ 4 and 8 pixels a character, 12 characters fit into 96, so a text of 20
// scrolls to 8. A text that fits whole gives 0.
int32_t EditModel::ScrollForEnd() const { return state_.length - CharsFitting(inner_ - blank_, -1); }

// The undo buffer keeps its old contents, but the flag makes Undo refuse them.
void EditModel::Setup(const char* text, int32_t length, bool noSelect) {
    undoAvailable_ = false;
    AssignText(&state_, text, length);
    state_.caret = length;
    state_.scroll = ScrollForEnd();
    state_.selectionStart = 0;
    state_.selectionEnd = noSelect ? 0 : length;
}

void EditModel::SetText(const char* text, int32_t length, bool noSelect) {
    // Must come before AssignText, which overwrites the text that the copy has to keep.
    SaveUndo();
    AssignText(&state_, text, length);
    state_.scroll = ScrollForEnd();
    state_.caret = length;
    state_.selectionStart = 0;
    state_.selectionEnd = noSelect ? 0 : length;
}

// Overwrites the previous copy, as there is one step. Call it before a change, and not for a key
// that turns out to do nothing, or the useful copy is lost.
void EditModel::SaveUndo() {
    CopyState(&undo_, state_);
    undoAvailable_ = true;
}

bool EditModel::Undo() {
    if (!undoAvailable_) return false;
    // The structs swap with their buffer pointers, so no text is copied and each state still owns
    // exactly one buffer.
    const EditState current = state_;
    state_ = undo_;
    undo_ = current;
    return true;
}

void EditModel::Clear() {
    SaveUndo();
    AssignText(&state_, "", 0);
    state_.caret = state_.scroll = 0;
    ClearSelection();
}

void EditModel::SelectAll() {
    state_.selectionStart = 0;
    state_.selectionEnd = state_.length;
    state_.caret = state_.length;
}

// Position is clamped to the last character, so a press after the end takes the last run. In "ab
// cd" position 2 is a blank and selects 2 to 4, both blanks.
void EditModel::SelectWordAt(int32_t position) {
    if (state_.length == 0) return;
    const int32_t at = Max(0, Min(position, state_.length - 1));
    const bool separator = isWordSeparator_(static_cast<uint8_t>(state_.text[at]));
    auto sameKind = [&](int32_t i) { return isWordSeparator_(static_cast<uint8_t>(state_.text[i])) == separator; };
    int32_t start = at, end = at + 1;
    while (start > 0 && sameKind(start - 1)) --start;
    while (end < state_.length && sameKind(end)) ++end;
    // The caret moves first because a move without extend drops the selection; the other order
    // would lose the new one.
    MoveCaret(end, false, false);
    SetSelection(start, end);
}

// Takes the ends in either order, which keeps start at or below end as HasSelection expects.
void EditModel::SetSelection(int32_t start, int32_t end) {
    state_.selectionStart = Min(start, end);
    state_.selectionEnd = Max(start, end);
}

// Needs 0 <= start <= end <= length, and characters outside this buffer, since Reserve may free
// it. Replacing 2 to 4 of "abcdef" with "X" keeps a tail of 2 and gives "abXef". Caret and
// selection are left to the caller.
void EditModel::Replace(int32_t start, int32_t end, const char* characters, int32_t count) {
    const int32_t tail = state_.length - end;
    const int32_t length = start + count + tail;
    Reserve(&state_, length);
    // The tail moves before the new characters go in, or a longer insertion would overwrite it.
    memmove(state_.text + start + count, state_.text + end, static_cast<size_t>(tail));
    if (count) memcpy(state_.text + start, characters, static_cast<size_t>(count));
    state_.length = length;
    state_.text[length] = 0;
}

// Settles the view for p first, then caret and selection. The result is full when the view or the
// selection changed, so a caret-only redraw never leaves stale text on screen.
EditRedraw EditModel::MoveCaret(int32_t p, bool extend, bool caretOnlyAllowed) {
    bool full = false;
    const int32_t room = inner_ - blank_;
    const int32_t oldScroll = state_.scroll;
    if (CharsFitting(room, 0) == state_.length) {
        state_.scroll = 0;
    } else if (p > state_.scroll + CharsFitting(room, state_.scroll)) {
        // Leaves up to a quarter of the view to the right of the caret. With inner_ 80, blank_ 8,
        // 8 pixels a character, 30 characters and scroll 0, moving to 12 gives end 14; 9
        // characters fit before it, so scroll becomes 5.
        const int32_t end = p + CharsFitting(inner_ / 4, p);
        state_.scroll = end - CharsFittingBefore(room, end);
    } else if (p <= state_.scroll) {
        // The same quarter to the left, held back so that the view does not run past the one
        // showing the end.
        const int32_t before = CharsFittingBefore(inner_ / 4, p);
        state_.scroll = Min(p - before, ScrollForEnd());
    }
    if (state_.scroll != oldScroll) full = true;
    if (p == state_.caret) {
        // A plain move that stays put still drops a selection, as Right does at the end of the
        // text.
        if (!extend && HasSelection()) {
            ClearSelection();
            return kRedrawFull;
        }
        return full || !caretOnlyAllowed ? kRedrawFull : kRedrawNone;
    }
    if (extend) {
        // The end where the caret stands moves and the other stays as the anchor. With 3 to 6
        // selected and the caret at 6, extending to 2 sets the end to 2, and SetSelection turns
        // that into 2 to 3.
        if (!HasSelection()) {
            state_.selectionStart = state_.caret, state_.selectionEnd = p;
        } else if (state_.selectionEnd == state_.caret) {
            state_.selectionEnd = p;
        } else {
            state_.selectionStart = p;
        }
        SetSelection(state_.selectionStart, state_.selectionEnd);
        state_.caret = p;
        return kRedrawFull;
    }
    state_.caret = p;
    if (HasSelection()) {
        ClearSelection();
        full = true;
    }
    return full || !caretOnlyAllowed ? kRedrawFull : kRedrawCaret;
}

// A count of 0 deletes the selection, which is how the delete keys use it.
void EditModel::InsertText(const char* characters, int32_t count) {
    SaveUndo();
    // Without a selection the range is empty at the caret, so insertion and replacement share one
    // path.
    if (!HasSelection()) state_.selectionStart = state_.selectionEnd = state_.caret;
    const int32_t start = state_.selectionStart, end = state_.selectionEnd;
    if (state_.caret >= start && state_.caret < end) {
        state_.caret = start + count;
    } else if (state_.caret >= end) {
        // A caret at or after the range shifts with the text: with 2 to 5 selected and the caret
        // at 5, one typed character puts it at 3. A caret before the range stays.
        state_.caret += count - (end - start);
    }
    Replace(start, end, characters, count);
    ClearSelection();
    // A caret left of the view restarts from 0, because ScrollAfterInsert moves the view forward
    // except when the whole text fits.
    if (state_.caret < state_.scroll) state_.scroll = 0;
    ScrollAfterInsert();
}

// Leaves the view alone while the caret and the character after it still fit.
void EditModel::ScrollAfterInsert() {
    const int32_t upTo = Min(state_.caret + 1, state_.length);
    if (Width(state_.scroll, upTo - state_.scroll) <= inner_) {
        if (Width(0, state_.length) < inner_) state_.scroll = 0;
        return;
    }
    // Steps of a quarter of what shows, until the caret is in the first
    // three quarters of the view.
    const int32_t limit = Min(state_.length - CharsFitting(inner_, -1) + 1, state_.length);
    for (;;) {
        const int32_t visible = CharsFitting(inner_, state_.scroll);
        const int32_t step = visible / 4;
        if (step == 0 || state_.caret - state_.scroll < visible - step) return;
        const int32_t next = Min(state_.scroll + step, limit);
        // Ends the loop once the cap stops the view, even if the caret is still in the last
        // quarter.
        if (next <= state_.scroll) return;
        state_.scroll = next;
    }
}

// Skips separators, then the word before them: from the end of "ab cd  " it goes from 7 to 5 and
// then to 3.
int32_t EditModel::PreviousWordStart() const {
    int32_t p = state_.caret;
    while (p > 0 && isWordSeparator_(static_cast<uint8_t>(state_.text[p - 1]))) --p;
    while (p > 0 && !isWordSeparator_(static_cast<uint8_t>(state_.text[p - 1]))) --p;
    return p;
}

// Skips the rest of the word, then the separators, so in the last word it returns the length.
int32_t EditModel::NextWordStart() const {
    int32_t p = state_.caret;
    while (p < state_.length && !isWordSeparator_(static_cast<uint8_t>(state_.text[p]))) ++p;
    while (p < state_.length && isWordSeparator_(static_cast<uint8_t>(state_.text[p]))) ++p;
    return p;
}

// Rounds down, so a press inside a character puts the caret before it. A negative offset gives the
// first visible character.
int32_t EditModel::PositionAt(int32_t offset) const {
    return state_.scroll +
           Min(CharsFitting(offset, state_.scroll), CharsFitting(inner_ - blank_, state_.scroll));
}

bool EditModel::DragTo(int32_t offset) {
    const int32_t old = state_.caret;
    const int32_t room = inner_ - blank_;
    const int32_t visible = CharsFitting(room, state_.scroll);
    if (offset < 0) {
        // Goes back at least one character, so a narrow view still scrolls to the start.
        state_.scroll = Max(state_.scroll - Max(visible / 4, 1), 0);
        state_.caret = state_.scroll;
    } else if (offset > room) {
        const int32_t fitting = CharsFitting(room, -1);
        if (fitting == state_.length) {
            state_.scroll = 0;
            state_.caret = state_.length;
        } else {
            state_.scroll += visible / 4;
            if (state_.scroll > state_.length - fitting) {
                // The step would pass the view of the end, so the caret goes to the end. With 30
                // characters and 9 fitting, scroll 20 steps to 22, which is beyond 21, and the
                // caret lands on 30.
                state_.scroll = state_.length - fitting + 1;
                state_.caret = state_.length;
            } else {
                state_.caret = state_.scroll + fitting;
            }
        }
    } else {
        state_.caret = PositionAt(offset);
    }
    return state_.caret != old;
}

EditKeyOutcome EditModel::DeleteBeforeCaret() {
    if (HasSelection()) {
        // InsertText saves the undo copy itself, so SaveUndo is called just on the path without a
        // selection.
        InsertText("", 0);
        return kEditKeyChanged;
    }
    if (state_.caret == 0) return kEditKeyIgnored;
    SaveUndo();
    // The text shrinks before the caret moves, so MoveCaret measures the new text.
    Replace(state_.caret - 1, state_.caret, "", 0);
    MoveCaret(state_.caret - 1, false, false);
    return kEditKeyChanged;
}

EditKeyOutcome EditModel::DeleteAtCaret() {
    if (HasSelection()) {
        InsertText("", 0);
        return kEditKeyChanged;
    }
    if (state_.caret >= state_.length) return kEditKeyIgnored;
    SaveUndo();
    Replace(state_.caret, state_.caret + 1, "", 0);
    return kEditKeyChanged;
}

EditKeyOutcome EditModel::DeleteToEnd() {
    if (HasSelection()) {
        InsertText("", 0);
        return kEditKeyChanged;
    }
    if (state_.caret >= state_.length) return kEditKeyIgnored;
    // Selecting the rest lets InsertText remove it, with its undo copy and view rules.
    state_.selectionStart = state_.caret, state_.selectionEnd = state_.length;
    InsertText("", 0);
    // The copy is the state before the key: nothing was selected then.
    undo_.selectionStart = undo_.selectionEnd = 0;
    return kEditKeyChanged;
}

EditKeyOutcome EditModel::Move(int32_t position, bool extend, EditRedraw* redraw) {
    *redraw = MoveCaret(position, extend, true);
    // Extending at the edge of the text or moving nowhere counts as ignored, unless the view or
    // selection changed.
    return *redraw == kRedrawNone ? kEditKeyIgnored : kEditKeyMoved;
}

// Key codes for editing are tried before typed characters; codes outside both are handed back as
// not editing, with nothing changed.
EditKeyOutcome EditModel::ApplyKey(int32_t key, EditRedraw* redraw) {
    *redraw = kRedrawFull;
    const int32_t caret = state_.caret, length = state_.length;
    switch (key) {
    case kKeyBackspace:
        return DeleteBeforeCaret();
    case kKeyDelete:
        return DeleteAtCaret();
    case kKeyCtrlDelete:
        return DeleteToEnd();
    case kKeyAltBackspace:
    case kKeyCtrlZ:
        return Undo() ? kEditKeyChanged : kEditKeyIgnored;
    case kKeyCtrlY:
        Clear();
        return kEditKeyChanged;
    case kKeyLeft:
    case kKeyShiftLeft:
        return Move(Max(caret - 1, 0), key == kKeyShiftLeft, redraw);
    case kKeyRight:
    case kKeyShiftRight:
        return Move(Min(caret + 1, length), key == kKeyShiftRight, redraw);
    case kKeyCtrlLeft:
    case kKeyShiftCtrlLeft:
        return Move(PreviousWordStart(), key == kKeyShiftCtrlLeft, redraw);
    case kKeyCtrlRight:
    case kKeyShiftCtrlRight:
        return Move(NextWordStart(), key == kKeyShiftCtrlRight, redraw);
    case kKeyHome:
    case kKeyShiftHome:
        return Move(0, key == kKeyShiftHome, redraw);
    case kKeyEnd:
    case kKeyShiftEnd:
        return Move(length, key == kKeyShiftEnd, redraw);
    default:
        break;
    }
    if (key < kFirstTypedCharacter || key > kLastTypedCharacter) return kEditKeyNotEditing;
    // At the limit a selection still lets the character in, because replacing one or more
    // characters with one cannot lengthen the text.
    if (length >= kMaxTypedLength && !HasSelection()) return kEditKeyIgnored;
    const char typed = static_cast<char>(key);
    InsertText(&typed, 1);
    return kEditKeyChanged;
}
