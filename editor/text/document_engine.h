#pragma once
#include <cstdint>

#include "editor/text/document_lines.h"
#include "editor/text/edit_history.h"
#include "editor/text/text_position.h"
// The editor's document: its lines, caret, selection, character set and
// undo history, and every editing operation with its limits. An operation
// either changes the document completely and pushes one undo record, or
// refuses before anything changes and names the message to show. It never
// shows anything itself: the window draws the rows and shows the message
// the outcome names.

// Messages an operation can ask for.
constexpr int32_t kTextLineTooLong = 1799;
constexpr int32_t kTextNotEnoughMemory = 1800;
constexpr int32_t kTextReadFileTooLong = 1811;
constexpr int32_t kTextCannotUnindent = 1816;

constexpr int32_t kDefaultTabWidth = 8;
constexpr int32_t kMaxTabWidth = 16;

// The character tables of the running code pages (256 entries each).
struct DocumentCharTables {
    const uint8_t* ansiToOem;
    const uint8_t* oemToAnsi;
    const uint8_t* oemUpperCase;
    const uint8_t* upperCase;
    const uint8_t* lowerCase;
};

enum class RedrawScope : uint8_t {
    kNothing,
    kRow,        // the row only
    kFromRow,    // the row and all below it
    kAll,        // the whole view
};

struct EditOutcome {
    // The record the operation pushed; null when it pushed none.
    const EditRecord* record;
    RedrawScope redraw;
    int32_t row;
    // A message to show (kText...), 0 for none.
    int32_t messageId;
};

enum class CaseChange : uint8_t { kUpper, kLower };

enum class CaretMove : uint8_t { kLeft, kRight, kUp, kDown, kHome, kEnd, kDocumentStart, kDocumentEnd };

class TextDocument {
public:
    // One empty line; the tables must outlive the document.
    explicit TextDocument(const DocumentCharTables& tables);
    ~TextDocument();
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    const TextLines& Lines() const { return *lines_; }
    TextPosition Caret() const { return caret_; }
    TextPosition SelectionStart() const { return selectionStart_; }
    TextPosition SelectionEnd() const { return selectionEnd_; }
    bool Modified() const { return modified_; }
    bool IsAnsi() const { return ansi_; }
    int32_t TabWidth() const { return tabWidth_; }
    bool PersistentBlocks() const { return persistentBlocks_; }
    EditHistory& History() { return history_; }

    // The flag only: the bytes stay as they are.
    void SetAnsi(bool ansi) { ansi_ = ansi; }
    // Lines handed over by another window start modified, so that closing
    // asks to save them; a closing window clears the flag.
    void SetModified(bool modified) { modified_ = modified; }
    void SetTabWidth(int32_t width);
    void SetPersistentBlocks(bool on) { persistentBlocks_ = on; }
    // Stands in for the memory manager's low-memory test (null: never low).
    void SetMemoryLowTest(bool (*isMemoryLow)()) { isMemoryLow_ = isMemoryLow; }
    // Column clamped to 0..1022, row to the lines.
    void SetCaret(TextPosition caret);
    // Both ends as given (marks never reorder); the end row may be one past
    // the last line.
    void SetSelection(TextPosition start, TextPosition end);
    bool SelectionExists() const;
    bool CaretInsideSelection() const;

    // Replaces the document by the lines (consumed) without a record, for a
    // load into a new window; the history is cleared.
    void Adopt(TextLines* lines);
    // Opening another file: the old document goes into a record, the lines
    // (consumed) become the document and the history is cleared after it.
    EditOutcome Open(TextLines* lines);
    // A new empty document; the old one goes into a record.
    EditOutcome NewDocument();
    // After a save: the state now is the only unmodified one.
    void MarkSaved();

    // A caret key; extend is Shift held. In transient mode a move without
    // Shift collapses the selection, and from one of its ends jumps to the
    // side the key points to.
    EditOutcome MoveCaret(CaretMove move, bool extend);

    EditOutcome InsertCharacter(uint8_t typed);
    EditOutcome Backspace();
    EditOutcome DeleteForward();
    EditOutcome SplitLine();
    EditOutcome InsertTab();
    EditOutcome ChangeCase(CaseChange change);
    EditOutcome DeleteLine();
    EditOutcome MarkBlockStart();
    EditOutcome MarkBlockEnd();
    EditOutcome SelectAll();
    EditOutcome DeleteBlock();
    EditOutcome CopyBlock();
    EditOutcome MoveBlock();
    EditOutcome IndentBlock();
    EditOutcome UnindentBlock();
    // Paste, drop or read-file: the lines (consumed on success, and on
    // failure in transient mode) replace a selection holding the caret, or
    // in persistent-block mode are inserted and stay marked.
    EditOutcome InsertLines(TextLines* block, int32_t failureMessage);
    // One replacement of find and replace: length characters at column of
    // the caret row become the replacement; the caret stands behind it.
    EditOutcome ReplaceInCaretLine(int32_t column, int32_t length, const char* replacement,
                                   int32_t replacementLength);

    // Undo and redo of the newest and the next record. When the caret and
    // selection are not where the record left them, the call only brings
    // them there (record null in the outcome, nothing changed).
    EditOutcome Undo();
    EditOutcome Redo();

    // The selected text as lines; null when memory runs low.
    TextLines* CopySelection() const;

private:
    struct Snapshot {
        TextPosition caret, selectionStart, selectionEnd;
        bool modified;
    };

    bool MemoryLow() const { return isMemoryLow_ && isMemoryLow_(); }
    uint8_t ChangedCase(uint8_t c, CaseChange change) const;
    void TakeSnapshot();
    // Caret and selection back to the snapshot, after a refused block step.
    void RestoreSnapshotPlaces();
    const EditRecord* PushRecord(EditRecordKind kind, uint8_t character, TextLines* lines);
    bool WriteTrimmed(int32_t row, const char* bytes, int32_t length);
    bool InsertBlanksAt(int32_t row, int32_t column, int32_t count);
    bool InsertCharAt(int32_t row, int32_t column, uint8_t c);
    bool RemoveCharsAt(int32_t row, int32_t column, int32_t count);
    bool JoinBelow(int32_t row, int32_t column);
    bool SplitAt(int32_t row, int32_t column);
    void ShiftSelectionColumns(int32_t column, int32_t row, int32_t delta);
    void ShiftSelectionRows(int32_t column, int32_t row, int32_t delta);
    void ShiftSelectionForJoin(int32_t row, int32_t column);
    TextLines* RemoveSelection();
    bool InsertBlock(TextLines* block);
    EditOutcome ReplaceSelection(TextLines* block);
    // Inserts removed text back at the caret after a refused step.
    void PutBack(TextLines* removed);
    // A removal that ran past the last line came back with a line end the
    // document did not have: drops the empty line it made.
    void DropLineEndPastLastLine();
    bool IndentRange(int32_t* first, int32_t* last) const;
    void IndentRows(int32_t first, int32_t last);
    void UnindentRows(int32_t first, int32_t last);
    EditOutcome Refused(int32_t messageId) const;
    EditOutcome Done(const EditRecord* record, RedrawScope redraw, int32_t row) const;
    void CollapseToEnd() { selectionStart_ = selectionEnd_ = caret_; }
    TextPosition MovedCaret(CaretMove move) const;
    bool JumpToSelectionSide(CaretMove move, TextPosition* target) const;
    bool PerformUndo(EditRecord* record, TextLines* lines);
    bool PerformRedo(EditRecord* record, TextLines* lines);
    // Inserts held lines at the caret (none: nothing); frees them on failure.
    bool InsertHeld(TextLines* lines);
    bool ExchangeSelection(EditRecord* record, bool removeSelection, TextLines* lines);
    bool ExchangeCharacter(EditRecord* record, int32_t row, int32_t column);
    // Applies the undo candidate (undo) or the redo candidate; false when
    // memory ran out half way (the history is cleared then).
    bool Apply(EditRecord* record, bool undo);

    const DocumentCharTables& tables_;
    TextLines* lines_;
    TextPosition caret_;
    TextPosition selectionStart_;
    TextPosition selectionEnd_;
    bool modified_;
    bool ansi_;
    bool persistentBlocks_;
    int32_t tabWidth_;
    bool (*isMemoryLow_)();
    Snapshot snapshot_;
    // The last removal since the snapshot ran past the last line.
    bool removedPastEnd_;
    EditHistory history_;
};

// Blanks from column to the following tab stop (1..width).
inline int32_t BlanksToTabStop(int32_t width, int32_t column) { return width * ((width + column) / width) - column; }
