/*
 * Works out the kind, mode and path length of a row drag without starting it; PathOf builds the
 * record for a single directory or file.
 */
#include "windows/keys/row_drag_choice.h"

#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"

namespace {

// "X:" names a drive, not a container.
constexpr int32_t kBareDriveLength = 2;

RowDrag PathOf(bool isDirectory, int32_t length) {
    return isDirectory ? RowDrag{kDragDirectory, kPathIsDirectory, length, false}
                       : RowDrag{kDragFile, kPathIsFile, length, false};
}

}  // namespace

RowDrag ChoosePathRowDrag(const char* path, int32_t length, bool isDirectory) {
    // "C:\a.zip:" has 9 characters and drags as a file with the first 8. The length test also
    // keeps an empty path from being read at index -1.
    if (length > kBareDriveLength && path[length - 1] == ':') return PathOf(false, length - 1);
    return PathOf(isDirectory, length);
}

RowDrag ChooseEntryRowDrag(const ItemOperand& operand, bool entryIsDirectory, int32_t pathLength,
                           int32_t windowSerial) {
    switch (operand.kind) {
    case OperandKind::kSelection: return RowDrag{kDragDirectory, windowSerial, pathLength, true};
    case OperandKind::kEntry: return PathOf(entryIsDirectory, pathLength);
    case OperandKind::kNothing: break;
    }
    // The negative length makes StartPathDrag stop before it builds an item.
    return RowDrag{kDragFile, kPathIsFile, -1, false};
}
