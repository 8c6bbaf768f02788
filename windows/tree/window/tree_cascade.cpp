/*
 * Moves a point by one step and pulls it back into the area.
 */
#include "windows/tree/window/tree_cascade.h"

namespace {

// The low bound is applied last, so a frame larger than the area stands at its left or top edge.
int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    if (value > high) value = high;
    return value < low ? low : value;
}

}  // namespace

CascadePoint CascadeStepFrom(CascadePoint from, int32_t frameWidth, int32_t frameHeight, int32_t step,
                             const CascadeArea& area) {
    return {Clamp(from.x + step, area.left, area.left + area.width - frameWidth),
            Clamp(from.y + step, area.top, area.top + area.height - frameHeight)};
}
