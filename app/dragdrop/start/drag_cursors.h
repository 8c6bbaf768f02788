#pragma once
#include <windows.h>

#include <cstdint>
// The drag cursors: the table of twelve the drop source, the program's own
// tracking of a held button and the taskbar's drags show.

struct HitArea;

constexpr int32_t kDragCursorCount = 12;

// Entries of the table.
enum DragCursorIndex : int32_t {
    kDragCursorArrow = 0,
    kDragCursorFile = 1,
    kDragCursorDirectory = 2,
    kDragCursorText = 3,
    kDragCursorCommands = 4,
    kDragCursorNoDrop = 5,
    kDragCursorOneCommand = 6,
    kDragCursorWindowDirectory = 7,
    kDragCursorAreaFlagA = 8,
    kDragCursorAreaFlagB = 9,
    kDragCursorDriveRoot = 10,
    kDragCursorCapture = 11,
};

// Loads the table (the system arrow first, then the program's cursors),
// taking the framework's handles when it has loaded them.
void LoadDragCursors();
// The table (null handles until loaded).
const HCURSOR* DragCursorTable();
// The program's own tracking of a held button: the dragged kind (1-9, any
// other shows the arrow), then the cursor for a screen point.
void SetDragCursorKind(int32_t kind);
void UpdateDragCursor(int32_t x, int32_t y);

// The cursor index a tracked kind starts with (the arrow for kinds
// outside 1-9).
int32_t DragCursorIndexOfKind(int32_t kind);
// The cursor for a tracked cursor index over a drop area: null for no area,
// kForeignDropTarget for another program's window that takes files.
int32_t DragCursorOverArea(int32_t index, const HitArea* area);
// The cursor UpdateDragCursor shows at a screen point.
int32_t DragCursorIndexAt(int32_t x, int32_t y);
