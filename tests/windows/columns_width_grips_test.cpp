// The width grips of the name and extension columns: how far a drag moves
// the column's edge, and the width a double click fits the column to.
#include <gtest/gtest.h>

#include "windows/columns/width_grips.h"

namespace {

// A left drag is limited to minimum - columnWidth, here 36 - 107 = -71, and a right drag to 255
// digit widths, so 255 * 6 = 1530 or 255 * 7 = 1785. For a column of 30 below its minimum of 36
// the left limit would be +6, so it is held at 0 and a left drag cannot widen the column.
TEST(ClampGripDrag, KeepsTheMinimumAndGrowsAtMost255Digits) {
    const struct {
        const char* name;
        int32_t distance, columnWidth, minimum, digit;
        int32_t expected;
    } cases[] = {
        {"left past the minimum stops at it", -80, 107, 36, 6, -71},
        {"far left stops at the minimum", -100000, 107, 36, 6, -71},
        {"left within the room", -10, 107, 36, 6, -10},
        {"left exactly to the minimum", -71, 107, 36, 6, -71},
        {"no move", 0, 107, 36, 6, 0},
        {"right within 255 digits", 1530, 107, 36, 6, 1530},
        {"right past 255 digits", 1531, 107, 36, 6, 1530},
        {"far right", 100000, 107, 36, 7, 1785},
        {"a column at its minimum cannot shrink", -5, 36, 36, 6, 0},
        {"a column below its minimum is not pushed wider", -5, 30, 36, 6, 0},
        {"but it can be dragged wider", 3, 30, 36, 6, 3},
    };
    for (const auto& c : cases) {
        const int32_t clamped = ClampGripDrag(c.distance, c.columnWidth, c.minimum, c.digit);
        EXPECT_EQ(c.expected, clamped) << c.name;
    }
}

// The result is the larger of the widest text and minimum - gap. With 36 - 7 = 29, a text of 10
// gives 29 and one of 30 gives 30.
TEST(FittedColumnWidth, TakesTheWidestTextButNotLessThanTheMinimumLessTheGap) {
    const struct {
        int32_t widest, minimum, gap;
        int32_t expected;
    } cases[] = {
        {150, 36, 7, 150},
        {10, 36, 7, 29},
        {29, 36, 7, 29},
        {30, 36, 7, 30},
        {0, 40, 8, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FittedColumnWidth(c.widest, c.minimum, c.gap)) << c.widest << " " << c.minimum;
}

}  // namespace
