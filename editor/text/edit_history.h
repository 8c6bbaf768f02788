#pragma once
#include <cstdint>

#include "editor/text/document_lines.h"
#include "editor/text/text_position.h"
#include "foundation/tasks/tasks.h"
// The undo and redo history of one editor document, and the ring of all
// histories that the memory manager's emergency step trims. Each edit is one
// EditRecord with what it changed and the caret and selection around it.

enum class EditRecordKind : uint16_t {
    kTypeCharacter = 0,
    kInsertTab = 1,  // the character field holds the count of blanks (1-16)
    kBackspace = 2,  // character 0: the line was joined onto the line above
    kDeleteForward = 3,  // character 0: the line below was joined
    kSplitLine = 4,
    kUpperCase = 5,  // the character field holds the other case
    kLowerCase = 6,
    kDeleteBlock = 7,
    kCopyBlock = 8,
    kMoveBlock = 9,
    kIndentBlock = 10,
    kUnindentBlock = 11,
    kReplaceLine = 12,
    kDeleteLine = 13,
    kReplaceDocument = 14,
    kInsertMarkedBlock = 15,
    kReplaceSelection = 17,
};

// Holds off task switches while a history's lists change: the memory
// manager's emergency trim may run inside any allocation of another task.
class NoSwitchRegion {
public:
    NoSwitchRegion() { EnterNoSwitch(); }
    ~NoSwitchRegion() { LeaveNoSwitch(); }
    NoSwitchRegion(const NoSwitchRegion&) = delete;
    NoSwitchRegion& operator=(const NoSwitchRegion&) = delete;
};

// Record flag bits: the document was modified before and after the edit.
constexpr uint8_t kModifiedBefore = 1;
constexpr uint8_t kModifiedAfter = 2;
// The removed selection ran past the last line: its copy ends with a line
// end the document did not have, which undo must not leave behind.
constexpr uint8_t kRemovedPastLastLine = 4;

struct EditRecord {
    EditRecord* following;
    EditRecord* previous;
    EditRecordKind kind;
    uint8_t character;
    uint8_t flags;  // kModified..., kRemovedPastLastLine
    TextLines* lines;  // owned; null when the kind keeps none
    TextPosition selectionStartBefore, selectionEndBefore, caretBefore;
    TextPosition selectionStartAfter, selectionEndAfter, caretAfter;
};

struct EditHistory {
    EditHistory* following;
    EditHistory* previous;
    // Following is the oldest record, previous the newest.
    EditRecord sentinel;
    // The last edit in effect; the sentinel when none is.
    EditRecord* current;
    // The record an undo or redo is applying: a trim leaves it alone.
    EditRecord* performing;

    // An empty history linked at the end of the ring.
    void Register();
    // Frees every record and unlinks the history from the ring.
    void Unregister();
    void Clear();
    // Frees the redo part and appends the record, which becomes current.
    void Push(EditRecord* record);
    // Null when nothing is left to undo or redo.
    EditRecord* UndoCandidate() const { return current == &sentinel ? nullptr : current; }
    EditRecord* RedoCandidate() const { return current->following == &sentinel ? nullptr : current->following; }
    void StepBack() { current = current->previous; }
    void StepForward() { current = current->following; }
    // Makes the state right after current the only unmodified one.
    void MarkSaved();
    int32_t UndoCount() const;
    int32_t RedoCount() const;
};

// A zeroed record (allocation cannot fail: it waits like the program's own
// operator new) and its release with its lines.
EditRecord* NewEditRecord();
void DeleteEditRecord(EditRecord* record);

void InitEditHistoryRing();
void FreeEditHistoryRing();
// Frees the oldest undo record and the newest redo record of every history
// (never a record being performed); 1 when it freed something. Called from
// inside the memory manager, it enters no no-switch region itself.
int TrimEditHistories();
