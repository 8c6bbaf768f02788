#pragma once
#include <windows.h>

#include <cstdint>
// Finding system windows by class and title, and the system's taskbar.

// Without a parent FindWindowA; with one, the first child whose class name
// and text equal the given ones ignoring case (null compares nothing).
HWND FindWindowByClassAndTitle(HWND parent, const char* className, const char* title);

// The class of the system's taskbar window; tests point it at a stand-in,
// because closing the real one hides Wine's tray for the whole session.
extern const char* g_TaskbarWindowClass;
HWND FindTaskbarWindow();

class WindowBase;

// The topmost guard window (none: null); the z-order walk passes over it.
extern HWND g_TopmostGuardWindow;

// The window's position in the first desktop's hidden-window list that holds
// it (the end sequence closes windows of the current desktop, at -1, first).
int32_t FindInDesktopLists(const WindowBase* window);

// With two windows: the one higher in the z-order (the first when neither is
// met). With second null: the next visible program window below first (the
// top one when first is null), or null when the next visible window is not a
// program window. Invisible windows and the guard window do not count.
WindowBase* SelectByZOrder(WindowBase* first, WindowBase* second);
