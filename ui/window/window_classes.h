#pragma once
#include <windows.h>

#include "ui/startup/outside_names.h"
// The program's four window classes and the hidden main window that owns
// every program window.

const char* ChildWindowClassName();
const char* SubWindowClassName();
const char* PopupWindowClassName();
// The names the classes were registered under (the main class and title are
// the outside names of this run).
const UiOutsideNames& CurrentOutsideNames();

// The program's icon from the program's own resources; the system's
// application icon for a program without one.
HICON ProgramIconOfModule();

// VEL_MAIN (under the outside name), VEL_POPUP, VEL_CHILD and VEL_SUB, the
// first three with the program icon, so that a window without an icon of
// its own shows the program's rather than the system's default;
// false when one cannot be registered (those that were stay registered
// until UnregisterWindowClasses).
bool RegisterWindowClasses(const UiOutsideNames& names, HICON programIcon);
void UnregisterWindowClasses();
// The hidden main window, far off the screen, into g_MainWindow.
HWND CreateMainWindow(const UiOutsideNames& names);

// Fonts, brushes, the window list, the classes and the hidden main window
// without the configuration or the program's resources (tests); false when
// one of them cannot be had.
bool StartWindowing(const UiOutsideNames& names);
void StopWindowing();
