#pragma once
#include <cstdint>
// What a file window does with something dropped on it, from where it was
// dropped (the drop area), what it is (its drag kind and mode) and the
// window's type. Free of windows, so every rule is checked anywhere.

// The drop areas of a file window.
enum FileWindowDropArea : int32_t {
    kDropAreaWholeWindow = 1,
    kDropAreaStatusLine = 2,        // all entries
    kDropAreaMarkedStatusLine = 3,  // the marked entries
    kDropAreaEntryList = 4,
    kDropAreaNameGrip = 7,
    kDropAreaExtensionGrip = 8,
    kDropAreaDriveBar = 66,
};

enum class DropAction {
    kIgnore,
    // The drive bar takes it.
    kDriveBar,
    // The dropped commands run on the listing lines of all entries (the
    // first status line) or of the marked ones (the second).
    kCommandsOnAllLines,
    kCommandsOnMarkedLines,
    // The dropped commands run on the row under the point, or else on the
    // window's selection.
    kCommandsOnItem,
    // The file-set dialog starts with the dropped names and marks by them.
    kSelectWithFileSet,
    // Copied into the window's directory, or into the row under the point.
    kCopy,
    // The window shows the dropped path instead (or, for its own path,
    // reads its directory again).
    kOpen,
};

struct DropFacts {
    int32_t area;        // FileWindowDropArea
    int32_t kind;        // DragKind
    int32_t mode;        // DragPathMode, or the serial id of a window whose selection it is
    int32_t windowType;  // WindowType
};
DropAction ChooseDropAction(const DropFacts& facts);

// The row a point of the entry list lies on (its y from the top of the
// rows), or -1 above the rows or below the last one.
int32_t DropRow(int32_t rowsY, int32_t pitch, int32_t topItem, int32_t itemCount);
