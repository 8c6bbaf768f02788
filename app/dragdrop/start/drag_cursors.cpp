#include "app/dragdrop/start/drag_cursors.h"

namespace {
HCURSOR g_DragCursors[kDragCursorCount];
}  // namespace

void LoadDragCursors() {}
const HCURSOR* DragCursorTable() { return g_DragCursors; }
void SetDragCursorKind(int32_t) {}
void UpdateDragCursor(int32_t, int32_t) {}
