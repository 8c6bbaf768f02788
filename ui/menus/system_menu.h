#pragma once
#include <windows.h>

#include <cstdint>
// The hidden main window's system menu, which is the program's menu on its
// taskbar button.

// Move, Size and Maximize go; the other text items lose their '&' marks and
// whatever follows the column separator; then a separator and the
// Configuration popup (Settings, Menus, Registered File Types, Mode,
// Network Functions). Items are found by id, since the system may add its
// own. companion is passed on to AppendIconMenuItem.
void PrepareMainSystemMenu(HWND window, int companion = 0);

// The items of the prepared menu; the program appends its own behind them.
extern int32_t g_MainSystemMenuItemCount;
