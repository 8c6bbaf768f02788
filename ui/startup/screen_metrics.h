#pragma once
#include <cstdint>
// System sizes read once at start-up: frames, caption buttons, scroll bars
// and the screen. Layouts read them here rather than asking the system each
// time, so that one start-up sees one consistent set.

struct ScreenMetrics {
    int32_t frameWidth, frameHeight;        // SM_CXFRAME, SM_CYFRAME
    int32_t dialogFrameWidth, dialogFrameHeight;
    int32_t captionButtonWidth, captionButtonHeight;  // the height is replaced by the measured one
    int32_t verticalScrollWidth, verticalScrollArrowHeight;
    int32_t screenRight, screenBottom;  // width - 1, height - 1
    int32_t twoFifthsWidth, twoThirdsWidth;
};

extern ScreenMetrics g_ScreenMetrics;

void ReadScreenMetrics();
// Whether none of the sizes layouts build on is 0.
bool ScreenMetricsUsable();
