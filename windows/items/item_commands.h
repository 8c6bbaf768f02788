#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// The keyboard vocabulary for work on one item that file windows, tree
// windows, file-selection dialogs and the command-line window share: the
// key (the accelerator table's KeyCode) and the item become a Command run
// as a task.

struct CountedList;

// The item a key acts on.
struct ItemRef {
    RcString path;                // a file, a directory, a drive root or a container file
    int32_t kind;                 // kItemIsFile or kItemIsDirectory
    int32_t mode;                 // a DragPathMode, or a window's serial id for its selection
    const RcString* currentFile;  // the file under the cursor; the empty text on a directory
    int32_t useItem;              // F3, F4 and Alt+F9 act on the item even with a current file
};

// 1 when the key was an item command (a command started, or the key was
// swallowed), 0 when the caller handles it itself.
int DispatchItemCommand(WindowSerialId window, int32_t keyCode, const ItemRef& item);
// A container root ("...\P.ZIP:") given as a directory item, which the item
// commands and the context menu take as its container file.
bool IsContainerRootAsDirectory(const RcString& path, int32_t kind, int32_t mode);

// BuildOperandList flags.
constexpr uint32_t kOperandsSelectionOnly = 1;  // with the selection flag; without it: name part only
constexpr uint32_t kOperandsAddBackslash = 2;
// The operands of an item as a new list of path strings, or null. source:
// the serial id of the window the item comes from, or a negative item mode.
[[nodiscard]] CountedList* BuildOperandList(const RcString& path, int32_t source, bool selection, uint32_t flags);

// The context menu of one item; the caller holds the window's lock.
void ShowItemContextMenu(const RcString& path, int32_t mode, WindowSerialId window);
