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

// Makes desktop n current (clamped to the desktops in use): the taskbar
// takes the activation, the current desktop's windows are hidden and the
// new one's shown. Nothing for the current desktop.
void SwitchDesktop(int32_t desktop);
// Hides the visible top-level windows of the current desktop into its
// hidden-window list, in reverse z-order: the program's own windows (of its
// child-window class, not on all desktops) and, unless ownOnly, other
// programs' windows that are no application bar.
void HideDesktopWindows(bool ownOnly);
// Shows the windows remembered in the desktop's hidden-window list, from
// the first: other programs' windows shown and brought forward; the
// program's own ones move to the current desktop and are shown by their
// show state while the program is shown (the main menu window only when
// asked), and while it is minimised to the taskbar they stay hidden,
// remembered on the current desktop.
void ShowDesktopWindows(int32_t desktop, bool includeMainMenu);
// At shutdown: the first desktop becomes current and the windows of every
// desktop are shown, so no window of any program stays hidden.
void ShowEveryDesktopsWindows();
// The current desktop's windows and every window on all desktops, each by
// its show state.
void ShowAllDesktopWindows(bool includeMainMenu);
// Puts a window (its top-level ancestor) on another desktop (clamped to the
// desktops in use): hidden and remembered there. Another program's window
// takes all that program's top-level windows with it, except a window of
// the taskbar's own process, which goes alone. Nothing for an exempt window,
// an application bar, a window on all desktops or the current desktop.
void MoveWindowToDesktop(HWND window, int32_t desktop);
// Whether a desktop index that came from outside names a desktop in use.
bool DesktopInUse(LPARAM desktop);
// While the main menu window is docked as an application bar and it (or the
// hidden main window) is active: the first program window below it is
// activated, or shown when minimised.
void ActivateNextWindow();
// Whether desktop switching manages a visible top-level window.
bool DesktopManagesWindow(HWND window);
