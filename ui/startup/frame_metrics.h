#pragma once
#include <windows.h>

#include <cstdint>
// Frame sizes measured on real windows at start-up, because the system
// metrics alone do not say how tall a caption with a menu bar turns out.

struct FrameMetrics {
    int32_t frameHeight;          // vertical frame of a sizable captioned window
    int32_t frameHeightWithMenu;  // the same with a one-line menu bar
    int32_t captionButtonHeight;
    int32_t menuBarItemSpacing;
};

extern FrameMetrics g_FrameMetrics;

// Measures on hidden popup windows owned by the main window; the caption
// button height also replaces the system's in g_ScreenMetrics.
void MeasureFrameMetrics();
