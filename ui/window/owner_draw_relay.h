#pragma once
#include <windows.h>
// The menu messages of owner-drawn items (WM_MENUCHAR, WM_MEASUREITEM,
// WM_DRAWITEM), which every window procedure of the framework hands to the
// program's menus: true when the message is one of them, with the answer
// in result (the system's default when the program has none).
bool RelayOwnerDrawMenuMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
