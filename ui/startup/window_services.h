#pragma once
#include <windows.h>

#include <cstdint>
// Services over all program windows: redrawing them, disabling them around
// a modal system dialog on another thread, and the windows desktop
// switching leaves alone.

constexpr int32_t kDesktopExemptMax = 20;

extern HWND g_DesktopExemptWindows[kDesktopExemptMax];
extern int32_t g_DesktopExemptCount;
// Set while a modal system dialog runs; tray-icon callbacks are ignored then.
extern bool SystemDialogActive;

void RedrawAllWindows();
void DisableAllWindows();
void EnableAllWindows();
// The taskbar, Program Manager, the hidden main window, the topmost guard and
// the auto-hide bars; with includeOwn also every program window shown on all
// desktops.
void CollectDesktopExemptWindows(bool includeOwn);
