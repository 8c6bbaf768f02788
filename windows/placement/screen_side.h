#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// Alt+F1 and Alt+F2 and their global hotkeys: the file window at the left
// or right screen side comes to the front; when none stands there the user
// chooses a drive and a window opens on its newest directory.

// Task body; side 0 left, 1 right.
void ActivateWindowAtScreenSide(int32_t side);
// Starts it as a task of its own.
void StartActivateWindowAtScreenSide(int32_t side);

// What it reaches; tests replace the entries.
struct ScreenSideSeams {
    // The drive popup: the chosen drive's newest directory, or the empty
    // text. Default: the drive menu of the present drives.
    RcString (*chooseDirectory)();
    // Opens a window of the default type on the directory. Default: a Show
    // Directory Command.
    void (*openDirectory)(const RcString& path);
    // Brings the window to the front and gives it Alt+A. Default: so.
    void (*activateWindow)(WindowSerialId window);
};
extern ScreenSideSeams g_ScreenSideSeams;
void ResetScreenSideSeams();
