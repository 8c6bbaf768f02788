#pragma once
#include <cstdint>
// What an edit field holds and how keys change it, free of windows: the
// text, the caret, the selection, the first visible character and the
// one-step undo copy that swaps with the current state (so a second undo
// redoes). Pixel widths come from a TextMeasure, so the scrolling rules
// run natively with a measure of fixed pitch.

class TextMeasure {
public:
    // The pixel width of count characters.
    virtual int32_t Width(const char* characters, int32_t count) const = 0;

protected:
    ~TextMeasure() = default;
};

// Typing stops here when nothing is selected.
constexpr int32_t kMaxTypedLength = 65535;

// What a change needs drawn again.
enum EditRedraw : int32_t {
    kRedrawNone,
    kRedrawCaret,  // the caret's place only
    kRedrawFull,
};

// What a key did to the field.
enum EditKeyOutcome : int32_t {
    kEditKeyNotEditing,  // not an editing key: the field's owner acts on it
    kEditKeyIgnored,     // an editing key with nothing to do
    kEditKeyMoved,       // caret, selection or view changed, the text did not
    kEditKeyChanged,     // the text changed
};

struct EditState {
    char* text;  // NUL-terminated, owned
    int32_t length;
    int32_t capacity;
    int32_t caret;
    int32_t scroll;  // the first visible character
    int32_t selectionStart, selectionEnd;  // a selection when start < end
};

class EditModel {
public:
    // innerWidth: the text area's width in pixels; blankWidth: the width
    // of a blank, kept free at the right so the caret shows after the end.
    EditModel(const TextMeasure& measure, bool (*isWordSeparator)(uint8_t), int32_t innerWidth, int32_t blankWidth);
    ~EditModel();
    EditModel(const EditModel&) = delete;
    EditModel& operator=(const EditModel&) = delete;

    // A new text without an undo copy: caret at the end, the end in view,
    // the whole text selected unless noSelect.
    void Setup(const char* text, int32_t length, bool noSelect);
    // The same, keeping the old state as the undo copy.
    void SetText(const char* text, int32_t length, bool noSelect);

    // Characters that fit into width: from start, or with start -1 at the
    // end of the text. Never below 0.
    int32_t CharsFitting(int32_t width, int32_t start) const;
    // The text from the first visible character that fits the text area.
    int32_t VisibleCount() const { return CharsFitting(inner_, state_.scroll); }

    EditRedraw MoveCaret(int32_t position, bool extend, bool caretOnlyAllowed);
    // Replaces the selection, or inserts at the caret; keeps an undo copy.
    void InsertText(const char* characters, int32_t count);
    void SaveUndo();
    // Swaps the state with the undo copy; false when there is none.
    bool Undo();
    // Empty text, caret, view and selection at 0 (undoable).
    void Clear();
    void SelectAll();
    // The word at a character (a run of word characters, or of separators
    // when the character is one) becomes the selection, the caret at its end.
    void SelectWordAt(int32_t position);

    // A key of the program's key table; redraw says what to draw again.
    EditKeyOutcome ApplyKey(int32_t key, EditRedraw* redraw);

    // The caret for a press at a pixel offset from the text's left edge.
    int32_t PositionAt(int32_t offset) const;
    // A drag at a pixel offset: scrolls at the edges and moves the caret;
    // true when the caret moved. The selection is the drag's business.
    bool DragTo(int32_t offset);
    void SetSelection(int32_t start, int32_t end);

    // The word moves: to the start of the previous or the next word.
    int32_t PreviousWordStart() const;
    int32_t NextWordStart() const;

    const char* Text() const { return state_.text; }
    int32_t Length() const { return state_.length; }
    int32_t Caret() const { return state_.caret; }
    int32_t Scroll() const { return state_.scroll; }
    int32_t SelectionStart() const { return state_.selectionStart; }
    int32_t SelectionEnd() const { return state_.selectionEnd; }
    bool HasSelection() const { return state_.selectionStart < state_.selectionEnd; }
    bool WholeTextSelected() const {
        return state_.selectionStart == 0 && state_.selectionEnd == state_.length;
    }
    bool HasUndo() const { return undoAvailable_; }
    const EditState& UndoCopy() const { return undo_; }
    int32_t InnerWidth() const { return inner_; }

private:
    int32_t Width(int32_t start, int32_t count) const;
    // Characters that end at end and fit into width.
    int32_t CharsFittingBefore(int32_t width, int32_t end) const;
    // The view that shows the end of the text.
    int32_t ScrollForEnd() const;
    void Replace(int32_t start, int32_t end, const char* characters, int32_t count);
    void ScrollAfterInsert();
    void ClearSelection() { state_.selectionStart = state_.selectionEnd = 0; }
    EditKeyOutcome DeleteBeforeCaret();
    EditKeyOutcome DeleteAtCaret();
    EditKeyOutcome DeleteToEnd();
    EditKeyOutcome Move(int32_t position, bool extend, EditRedraw* redraw);

    const TextMeasure& measure_;
    bool (*isWordSeparator_)(uint8_t);
    int32_t inner_;
    int32_t blank_;
    EditState state_;
    EditState undo_;
    bool undoAvailable_;
};
