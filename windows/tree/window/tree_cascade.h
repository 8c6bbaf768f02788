#pragma once
#include <cstdint>
// Where a window opened from another one stands: one cascade step right
// of and below it, moved back so that its frame stays inside the work
// area. Free of windows (host-tested).

struct CascadeArea {
    int32_t left, top, width, height;
};

struct CascadePoint {
    int32_t x, y;
};

// from: the outer left and top of the window; frameWidth and frameHeight:
// the new window's outer size; step: the cascade step.
CascadePoint CascadeStepFrom(CascadePoint from, int32_t frameWidth, int32_t frameHeight, int32_t step,
                             const CascadeArea& area);
