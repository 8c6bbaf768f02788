#pragma once
#include <cstdint>

#include "windows/keys/item_operand.h"
// What a hold on a row drags, free of windows: a row that names a path (a
// tree's node, a dialog's directory or file) and a file window's entry or
// its selection.

struct RowDrag {
    int32_t kind;        // DragKind: a file or a directory
    int32_t mode;        // DragPathMode, or the source window's serial id for its selection
    int32_t pathLength;  // the characters of the row's path the item takes
    bool selection;      // the shown directory, with the marked entries' paths beside it
};

// A row naming a path: a container (a path ending in ':' longer than a bare
// drive "X:") drags as its file without the colon; any other row as the
// directory or file it is.
RowDrag ChoosePathRowDrag(const char* path, int32_t length, bool isDirectory);

// A file window's row, whose operand ChooseRowOperand chose: the selection
// drags the shown directory as a directory whose mode is the window's
// serial id; one entry drags as the directory or file it is. Nothing to
// drag answers pathLength -1.
RowDrag ChooseEntryRowDrag(const ItemOperand& operand, bool entryIsDirectory, int32_t pathLength,
                           int32_t windowSerial);
