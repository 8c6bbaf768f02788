/*
 * Bounds a column drag and works out a fitted width from plain numbers, keeping no state.
 */
#include "windows/columns/width_grips.h"

#include <algorithm>

int32_t ClampGripDrag(int32_t distance, int32_t columnWidth, int32_t minimumWidth, int32_t digitWidth) {
    // Shortest is never above 0 and longest never below it, so the clamp gets ordered bounds.
    const int32_t shortest = std::min(0, minimumWidth - columnWidth);
    const int32_t longest = std::max(0, kMaxGripGrowthDigits * digitWidth);
    return std::clamp(distance, shortest, longest);
}

int32_t FittedColumnWidth(int32_t widestText, int32_t minimumWidth, int32_t gap) {
    return std::max(widestText, minimumWidth - gap);
}
