#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "windows/items/item_commands.h"
#include "windows/keys/item_operand.h"
#include "windows/keys/row_drag_choice.h"
// A file window's entries as the operands of item commands, context menus
// and drags.

class FileWindow;
struct CountedList;

// The marks of a window's rows, for the operand choice.
ListMarks MarksOf(const FileWindow& window);

// The full path of the entry at an index (a new string).
[[nodiscard]] RcString EntryFullPath(const FileWindow& window, int32_t index);

// The ItemRef of an item key, with the strings it points at.
class KeyItem {
public:
    explicit KeyItem(const FileWindow& window);
    KeyItem(const KeyItem&) = delete;
    KeyItem& operator=(const KeyItem&) = delete;

    const ItemRef& Ref() const { return ref_; }
    OperandKind Kind() const { return operand_.kind; }

private:
    ItemOperand operand_;
    AutoString path_;
    AutoString currentFile_;
    ItemRef ref_;
};

// The context menu of a row (the window's lock held): the selection's when
// the row is one of several marked entries, else the row's entry's;
// nothing for a row outside the list.
void ShowRowContextMenu(FileWindow& window, int32_t row);
// The context menu of the shown directory itself.
void ShowDirectoryContextMenu(FileWindow& window);

// Drags the first pathLength characters of a path as the drag says, with
// the paths other programs get beside it (taken, may be null); the right
// button's flag says which button ends the drag.
void StartPathDrag(const RcString& path, const RowDrag& drag, CountedList* pathList, bool rightButton);
// A hold on a row: the selection when the row is one of several marked
// entries (the shown directory, the marked entries' paths beside it), else
// the row's entry; nothing for a row outside the list.
void StartRowDrag(FileWindow& window, int32_t row, bool rightButton);
// A hold on a status line: the listing text of all entries (true) or of
// the marked ones, as text lines from this window.
void StartListingDrag(FileWindow& window, bool allEntries, bool rightButton);
