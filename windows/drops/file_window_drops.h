#pragma once
#include <cstdint>

#include "ui/window/window_types.h"
// What a file window does with something dropped on it: dropped commands
// run on its listing lines, its rows or its selection; names start the
// file-set dialog; files are copied into it or into the row under the
// point; a path dropped elsewhere replaces the window by one showing it.
// Several dropped files reach the copy entry together: the program's copy
// joins them into one Copy with the list separator (a name holding the
// separator is left out); the default gives each path a Copy of its own.

class FileWindow;
class RcString;
struct Command;
struct DragItem;
struct WindowDescription;

// What a drop reaches outside the window. Defaults: the command runner as
// a task, a copy Command per dropped path, the file-set dialog, the window
// factory, and the drive table; tests replace them.
struct FileWindowDropServices {
    // Takes over the Command.
    void (*runCommand)(Command* command);
    // Copies the dropped files and directories (the item stays the caller's).
    void (*runCopyForDrop)(DragItem* item, const RcString& target);
    void (*selectWithFileSet)(FileWindow& window, DragItem* item);
    // Opens the description's window (taken over) in place of the caller.
    void (*replaceWindow)(WindowDescription* description, WindowSerialId caller);
    int (*isUnwatchedDriveRoot)(const RcString& path);
};
extern FileWindowDropServices g_FileWindowDropServices;
void ResetFileWindowDropServices();

// The first command of dropped menu entries, copied; null when none.
[[nodiscard]] Command* FirstDroppedCommand(const DragItem& item);

// The window's drop entry (the item stays the caller's).
void DropOnFileWindow(FileWindow& window, DragItem* item);
