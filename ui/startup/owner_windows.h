#pragma once
#include <windows.h>
// Two optional owners of the hidden main window: a hidden parent and a
// topmost guard window, which keep the program's windows off the taskbar
// and above other programs when the settings ask for it.

// Word 0 of the numeric settings: the owner windows are wanted.
constexpr int kOwnerWindowsBit = 0x100000;

extern HWND g_HiddenParentWindow;
// The topmost guard window is g_TopmostGuardWindow (window_lookup.h).

// Creates or destroys the owner windows to match the setting.
void UpdateOwnerWindows();
// Destroys both (shutdown).
void DestroyOwnerWindows();
