#pragma once
// The drag and capture cursors shown in the taskbar's thread. Cursor handles
// of another process do not work everywhere, so the library shows its own
// copies of the twelve images (its resources), picked by index.

enum ShellCursorIndex {
    kCursorFile = 1,
    kCursorDirectory = 2,
    kCursorTextLines = 3,
    kCursorCommands = 4,
    kCursorNoDrop = 5,
    kCursorModeDirectory = 7,
    kCursorDriveRoot = 10,
    kCursorCaptureTarget = 11,
};

void ShowShellCursor(int index);
