#pragma once
#include <oleidl.h>
#include <windows.h>

#include <cstdint>
// The drop target of a program window, or of the taskbar (no window).

class WindowBase;
struct DragItem;

// A new target with no reference yet (AddRef it).
IDropTarget* NewDropTarget(WindowBase* window);
// The window went: the target accepts nothing from now on (a drag may still
// hold a reference).
void DetachDropTargetWindow(IDropTarget* target);

// Offered kinds beyond the drop-area bits: commands dragged from this very
// window.
constexpr uint32_t kOfferedOwnWindowCommands = 0x80;
// The kinds drive icons and the other drives' icon take: a file, a
// directory, one command, several files.
constexpr uint32_t kDriveIconDropKinds = 0x33;
// Ticks of 64 ms a drag must hover over a desktop or the main icon before
// the desktop switches or the program comes forward.
constexpr uint32_t kHoverTicks = 16;

// The target's neighbours; tests replace them.
struct DropTargetServices {
    // The taskbar icon under a screen point, -1 for none.
    int32_t (*taskbarIconAt)(int32_t x, int32_t y);
    // The kinds a Taskbar menu entry's Command takes (node index).
    uint32_t (*entryDropKinds)(int32_t nodeIndex);
    void (*switchDesktop)(int32_t desktop);
    // The top-most program window comes forward, restored when minimised.
    void (*bringProgramForward)();
    // Runs the taskbar action of a code as a task.
    void (*startTaskbarAction)(int32_t code);
    // Hands a new item to the drop delivery as a task (takes it).
    void (*deliverDrop)(DragItem* item);
    // The taskbar's notification area, null when there is no taskbar.
    HWND (*notificationArea)();
};
extern DropTargetServices g_DropTargetServices;
void ResetDropTargetServices();
