#pragma once
#include <cstdint>
// What a file window hands to the work above it: its menu bar and menu
// commands, drops, the keys and mouse actions its base does not handle
// itself, the status-line controls and the place of a new window. That
// work needs the dialogs and the command runner, which sit above the file
// windows, so it comes in through this table; each entry has a default
// that leaves the window as plain as it was (no menu bar, drops only on
// the drive bar, no further keys), and InstallFileWindowWork puts the real
// entries in.

class FileWindow;
class WindowBase;
struct SortedVector;
struct ControlEvent;
struct DragItem;
struct WindowDescription;

struct FileWindowWork {
    // Builds and sets the window's menu bar. Default: nothing.
    void (*rebuildMenus)(FileWindow& window);
    // A menu command (the menu item code). Default: nothing.
    void (*menuCommand)(FileWindow& window, int32_t code);
    // Something dropped on the window (the item stays the caller's).
    // Default: the drive bar takes what is dropped on it.
    void (*drop)(FileWindow& window, DragItem* item);
    // A key of the entry list that the base left alone: 1 when used.
    // Default: 0.
    int (*listKey)(FileWindow& window, int32_t keyCode);
    // A mouse action on the entry list other than the double clicks (right
    // click, holds). Default: nothing.
    void (*listMouse)(FileWindow& window, const ControlEvent& event);
    // An event of one of the two status-line controls. Default: nothing.
    void (*statusLine)(FileWindow& window, const ControlEvent& event);
    // Chooses the place (and in some modes the size) of a window that opens
    // without a given position. Default: nothing (it opens centred).
    void (*placeNewWindow)(WindowDescription& description);
    // Every file window laid out again (drive bars included), and the open
    // windows' places kept as the remembered positions; for the options
    // dialog's apply. Defaults: nothing.
    void (*relayoutAllWindows)();
    void (*rememberPositions)();
    // Builds the window of the description's type inside the factory's
    // no-switch region (which the window's constructor leaves); null for a
    // type this build does not make. Default: the builder registered for
    // the type (SetFileWindowBuilder).
    WindowBase* (*createWindow)(const WindowDescription& description);
    // Adds the serial ids (as pointers) of the windows besides the file
    // windows that Tab cycles through. Default: none.
    void (*collectCycleWindowIds)(SortedVector* ids);
};
extern FileWindowWork g_FileWindowWork;
// Every entry back to its default, and the builders back to directory
// windows only.
void ResetFileWindowWork();

// Builds a window of one type (the same contract as createWindow). Each
// kind of window registers its own; registering again replaces it.
typedef WindowBase* (*FileWindowBuilder)(const WindowDescription& description);
void SetFileWindowBuilder(int32_t windowType, FileWindowBuilder builder);
