#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// What the tree windows' commands reach outside the window: the command
// runner, the window factory, the popups and context menus, the
// clipboard, the item commands and the information box. Defaults: the
// program's own; tests replace them and record what was asked.

class FileSystem;
class WindowBase;
struct Command;
struct CountedList;
struct ItemRef;
struct WindowDescription;

struct TreeWindowServices {
    // Takes over the Command (run as a task).
    void (*runCommand)(Command* command);
    // Opens the description's window (taken over) as a task of its own.
    void (*openWindow)(WindowDescription* description);
    // Opens the description's window (taken over) in place of the caller.
    void (*replaceWindow)(WindowDescription* description, WindowSerialId caller);
    // The context menu of an item (a path and its item mode).
    void (*showItemContextMenu)(const RcString& path, int32_t mode, WindowSerialId window);
    // The context menu of the tree's root as a tree item.
    void (*showFileContextMenu)(const RcString& path, int isDirectory, int mode, int show, int32_t caseMode);
    // The drive popup of a root path with its file-system kind.
    void (*showDrivePopup)(const RcString& path, int32_t kindMask);
    // The path in a window type of the user's choice.
    void (*openWithViewChoice)(const RcString& path);
    // Text lines (and a file-drop block, or null) onto the clipboard; the
    // lines stay the caller's, the block is taken over.
    void (*writeClipboard)(const CountedList* lines, bool oem, void* dropBlock);
    // An item key on the current node: 1 when it was an item command.
    int (*dispatchItemCommand)(WindowSerialId window, int32_t keyCode, const ItemRef& item);
    // The window information box.
    void (*showInformation)(int32_t windowType, bool incomplete, FileSystem* fileSystem, const RcString& innerPath);
};
extern TreeWindowServices g_TreeWindowServices;
void ResetTreeWindowServices();

// A copy of a window's description placed one cascade step right of and
// below the window, kept inside the work area.
void PlaceOneCascadeStep(WindowBase& window, WindowDescription* description);
