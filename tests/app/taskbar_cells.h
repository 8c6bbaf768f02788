#pragma once
#include <windows.h>

#include <string>

#include "app/tray/taskbar_drop_window.h"
// The icon cells of the real taskbar as the drop window's hit test finds
// them, for the host checks: from the right edge leftwards, one line
// "cell ID X Y" per run of points with one icon (X, Y its middle).

constexpr int kTaskbarCellStep = 2;
// Beyond this many pixels from the right edge without an icon the scan ends.
constexpr int kTaskbarCellReach = 400;

inline void ReportTaskbarCells(HWND taskbar, void (*line)(const std::string&)) {
    RECT rect;
    if (!GetWindowRect(taskbar, &rect)) return;
    const int y = (rect.top + rect.bottom) / 2;
    int32_t current = kNoTaskbarIcon;
    int runStart = 0;
    for (int x = rect.right - 1; x >= rect.left; x -= kTaskbarCellStep) {
        const int32_t id = FindTaskbarIconAt(x, y);
        if (id != current) {
            if (current != kNoTaskbarIcon)
                line("cell " + std::to_string(current) + " " + std::to_string((runStart + x) / 2) + " " +
                     std::to_string(y));
            current = id;
            runStart = x;
        }
        if (id == kNoTaskbarIcon && x < rect.right - kTaskbarCellReach) break;
    }
}
