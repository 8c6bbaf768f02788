#pragma once
#include <windows.h>

#include <cstdint>
// What lies under a screen point: the program window, the innermost system
// window, and the drop area a drag over it would drop on.

class WindowBase;
struct HitArea;

// The top-level window a window belongs to (climbing from a child window
// through its parents); the window itself when it is top-level.
HWND TopLevelOf(HWND window);
// The program window whose frame holds the point (a child window counts for
// its top-level window); null over other windows.
WindowBase* WindowObjectAtPoint(int32_t x, int32_t y);
// The innermost system window under the point.
HWND ChildWindowAtPoint(int32_t x, int32_t y);

// What a drag over the point may drop on: a drop area of a program window,
// kForeignDropTarget for a window of another kind that takes files (one
// that accepts dropped files, or an edit or combo box), or null.
HitArea* DropAreaAtPoint(int32_t x, int32_t y);
inline HitArea* const kForeignDropTarget = reinterpret_cast<HitArea*>(static_cast<intptr_t>(-1));
