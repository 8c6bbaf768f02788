#pragma once
#include <windows.h>

#include <cstdint>
// The drag cursors: the table of twelve the drop source, the program's own
// tracking of a held button and the taskbar's drags show.

constexpr int32_t kDragCursorCount = 12;

// Loads the table once (the system arrow first, then the program's cursors).
void LoadDragCursors();
// The table (null handles until loaded).
const HCURSOR* DragCursorTable();
// The program's own tracking of a held button: the dragged kind (1-9, any
// other shows the arrow), then the cursor for a screen point.
void SetDragCursorKind(int32_t kind);
void UpdateDragCursor(int32_t x, int32_t y);
