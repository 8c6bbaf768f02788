#pragma once
#include <cstdint>
// What is dragged or dropped: the data by kind, the drop point, and whether
// it was dropped on a taskbar icon. Whoever holds an item last frees it
// with FreeDragItem.

struct DragItem {
    // By kind: a path (RcString*) for a file or directory, the lines of a
    // text drag, a CountedList of menu entries for commands, a CountedList
    // of path strings for several files.
    void* data;
    int32_t x, y;  // the drop point: screen, then relative to the drop area
    int32_t kind;  // DragKind
    // The taskbar icon dropped on, or -1; on delivery, the drop area's id.
    int32_t target;
    // Paths: kPathIsDirectory and the others; commands: the serial id of
    // the source window (or -1).
    int32_t mode;
};

// Path kinds of a dragged path.
enum DragPathMode : int32_t {
    kPathIsDirectory = -1,
    kPathIsDriveRoot = -2,
    kPathIsFile = -3,
    kPathIsFileList = -4,
};

// No taskbar icon: dropped on a window.
constexpr int32_t kNoDropIcon = -1;

// Frees the item's data by its kind, then the item (null does nothing).
// Commands dropped from the program's own window also release the input
// loop that their drag held.
void FreeDragItem(DragItem* item);
