#pragma once
#include <cstdint>
// Which entries of a file window a key, a context menu or a drag acts on:
// one entry or the window's selection, chosen by the marks. Free of
// windows: the list is read through a callback.

enum class OperandKind : int32_t {
    kNothing,    // the list is empty (keys act on the shown directory)
    kEntry,      // one entry, by index
    kSelection,  // the marked entries
};

struct ItemOperand {
    OperandKind kind;
    int32_t entry;  // kEntry: the entry's index; else -1
};

// What the choice reads of a list.
struct ListMarks {
    int32_t entryCount;
    int32_t current;      // the current row, -1 when none
    int32_t markedCount;  // from the window's counters
    // Whether the entry at an index shows marked.
    bool (*isMarked)(const void* list, int32_t index);
    const void* list;
};

// The operand of an item key, by the number of marked entries: none marked,
// the current entry; exactly one, that entry (wherever the current row is);
// two or more, the selection.
ItemOperand ChooseKeyOperand(const ListMarks& marks);
// The operand of a context menu or a drag from a row: the selection when
// the row is one of two or more marked entries, else the row's entry;
// nothing for a row outside the list.
ItemOperand ChooseRowOperand(const ListMarks& marks, int32_t row);
