#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "windows/items/item_commands.h"
#include "windows/keys/item_operand.h"
// A file window's entries as the operands of item commands, context menus
// and drags.

class FileWindow;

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
