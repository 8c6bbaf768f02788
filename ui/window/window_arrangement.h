#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/window/window_types.h"
// What the program's windows look like as a whole: which of them have a
// button on the system's taskbar, and where the placed ones are for the
// window-arrangement commands.

class WindowBase;
struct SortedVector;

// Whether a window of this style wants its own taskbar button under the
// taskbar-button settings: with buttons for minimised windows only, exactly
// while minimised; with buttons for all windows, always; with buttons for
// windows with a minimise box, unless it has none; otherwise never.
bool WantsTaskbarButton(uint32_t style, bool minimised);

// After the taskbar-button settings changed: every window but the main menu
// window gets or loses WS_EX_APPWINDOW. A window the user sees is hidden and
// shown again (a minimised one minimised without activation), since the
// taskbar reads the style only when a window appears; others only change
// their style.
void UpdateTaskbarButtons();

// Where a placed window is, as the window-arrangement commands see it.
struct PlacedWindowRect {
    WindowSerialId window;
    RECT frame;  // the normal frame, right and bottom exclusive
};
// Makes the record a window is inserted into the list with; the list owns it.
typedef void* (*PlacedRecordMaker)(WindowBase* window);
// A PlacedWindowRect of the window (OperatorNew).
void* NewPlacedWindowRect(WindowBase* window);
// Inserts a record for every window but the main menu window that is on the
// current desktop (or on all desktops) and shown normally, or hidden while
// keeping its place (kStyleKeepsPlaceHidden), into the caller's sorted list.
void CollectPlacedWindowRects(SortedVector* list, PlacedRecordMaker makeRecord = NewPlacedWindowRect);
