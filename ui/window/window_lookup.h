#pragma once
#include <windows.h>
// Finding system windows by class and title, and the system's taskbar.

// Without a parent FindWindowA; with one, the first child whose class name
// and text equal the given ones ignoring case (null compares nothing).
HWND FindWindowByClassAndTitle(HWND parent, const char* className, const char* title);

// The class of the system's taskbar window; tests point it at a stand-in,
// because closing the real one hides Wine's tray for the whole session.
extern const char* g_TaskbarWindowClass;
HWND FindTaskbarWindow();
