#pragma once
#include <windows.h>

#include <cstdint>
// The program's desktops: every managed top-level window (the program's own
// and other programs') lives on one of them. Switching hides the windows of
// the current desktop into its hidden-window list and shows those the new
// one remembered. Windows on all desktops, and the exempt ones (the
// taskbar, the hidden main window, ...), are left alone.

// How many desktops are in use (1 to kDesktopCount).
extern int32_t g_DesktopCount;

// Makes desktop n current (clamped to the desktops in use).
void SwitchDesktop(int32_t desktop);
// Shows the windows remembered in the desktop's hidden-window list: other
// programs' windows shown and brought forward, the program's own by their
// show state; the main menu window only when asked. Shown entries leave the
// list.
void ShowDesktopWindows(int32_t desktop, bool includeMainMenu);
// The current desktop's windows and every window on all desktops, each by
// its show state.
void ShowAllDesktopWindows(bool includeMainMenu);
// Puts a managed top-level window on another desktop: hidden and
// remembered there. Nothing for an exempt window or the current desktop.
void MoveWindowToDesktop(HWND window, int32_t desktop);
// While the main menu window is docked as an application bar and it (or the
// hidden main window) is active: the first program window below it is
// activated, or shown when minimised.
void ActivateNextWindow();
// Whether desktop switching manages a visible top-level window.
bool DesktopManagesWindow(HWND window);
