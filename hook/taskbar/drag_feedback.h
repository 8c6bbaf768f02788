#pragma once
#include <cstdint>
// Which of the library's cursors a drag shows for the dragged item, without
// windows: the drop source asks it whenever the target's effect changes.

enum DragKind { kDragFile = 0, kDragDirectory = 1, kDragTextLines = 2, kDragCommands = 3 };
// Item modes of a dragged directory.
constexpr int32_t kModeDriveRoot = -2;
// No cursor of the library's own: the system's default drag cursors.
constexpr int kUseDefaultCursors = -1;

// The cursor index for a drag of kind and mode (kUseDefaultCursors for an
// unknown kind); a target that takes nothing gets the no-drop cursor.
int DragFeedbackCursor(int32_t kind, int32_t mode, bool targetTakesNothing);
