#pragma once
#include <windows.h>

#include <cstdint>
// Finding windows: by class and title, the system's taskbar, and the
// program window, system window or drop area under a screen point.

class WindowBase;
struct HitArea;

// Without a parent FindWindowA; with one, the first child whose class name
// and text equal the given ones ignoring case (null compares nothing).
HWND FindWindowByClassAndTitle(HWND parent, const char* className, const char* title);

// The class of the system's taskbar window; tests point it at a stand-in,
// because closing the real one hides Wine's tray for the whole session.
extern const char* g_TaskbarWindowClass;
HWND FindTaskbarWindow();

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
