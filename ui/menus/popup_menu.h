#pragma once
#include <windows.h>

#include <cstdint>
// Popup menus of the program, tracked with the hidden main window as owner.

// Set while a program popup menu is open (the main menu window's auto-hide
// waits for it).
extern bool g_PopupMenuActive;

// Menus whose items are numbered by index are built from this id on.
constexpr int32_t kIndexMenuFirstId = 20001;

// Shows the menu at the cursor, or after keyboard input centred on the
// active program window; with bringForward the hidden main window comes to
// the foreground first. Returns the chosen command id, 0 when cancelled.
int32_t TrackProgramPopupMenu(HMENU menu, bool bringForward);
// The chosen item's index (id - kIndexMenuFirstId), -1 when cancelled.
int32_t TrackIndexPopupMenu(HMENU menu, bool bringForward);
