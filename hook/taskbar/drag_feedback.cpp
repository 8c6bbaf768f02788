#include "hook/taskbar/drag_feedback.h"

#include "hook/taskbar/shell_cursors.h"

int DragFeedbackCursor(int32_t kind, int32_t mode, bool targetTakesNothing) {
    if (targetTakesNothing) return kCursorNoDrop;
    switch (kind) {
    case kDragFile:
        return kCursorFile;
    case kDragDirectory:
        if (mode == kModeDriveRoot) return kCursorDriveRoot;
        return mode < 0 ? kCursorDirectory : kCursorModeDirectory;
    case kDragTextLines:
        return kCursorTextLines;
    case kDragCommands:
        return kCursorCommands;
    default:
        return kUseDefaultCursors;
    }
}
