#pragma once
#include <windows.h>

#include <cstdint>
// What each of the program's hotkeys does when the main window receives it.

struct HotkeyActionServices {
    // Activates the file window at a screen side, or lets the user choose a
    // drive and opens it there (left 0, right 1).
    void (*sideWindow)(int32_t side);
    // Opens or closes the CD drive door.
    void (*toggleCdDoor)();
    // Runs a new Command of a kind with an empty path and no mode.
    void (*runNewCommand)(int32_t kind);
    // Makes a desktop current / puts a window on another desktop.
    void (*switchDesktop)(int32_t desktop);
    void (*moveToDesktop)(HWND window, int32_t desktop);
};
extern HotkeyActionServices g_HotkeyActionServices;
void ResetHotkeyActionServices();

void OnProgramHotkey(int32_t hotkeyId);
