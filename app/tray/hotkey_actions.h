#pragma once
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
};
extern HotkeyActionServices g_HotkeyActionServices;
void ResetHotkeyActionServices();

constexpr int32_t kCommandCommandLine = 27;

void OnProgramHotkey(int32_t hotkeyId);
