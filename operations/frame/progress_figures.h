#pragma once
#include <cstdint>
// The figures the progress windows draw: percentages of a file and of a run,
// and how much of a bar to paint. Free of windows, so the rounding rules are
// checked anywhere. Sizes and counts are 64-bit: a file of 5 GiB is one
// bar like any other.

// Done as a percentage of size: 100 unless size >= 1 and 0 <= done <= size.
// Up to kMultiplyFirstLimit bytes done it multiplies first (exact); above it
// it divides the size first, so done * 100 cannot overflow.
constexpr int64_t kMultiplyFirstLimit = 10000000;
int32_t ProgressPercentage(int64_t done, int64_t size);

// The finished share of a count for a short title: finished * 100 over the
// total, a total below 1 counting as 1.
int32_t CountPercentage(int64_t finished, int64_t total);

// The last pixel column a bar from left to right (both inside the frame) is
// filled to at a percentage, below left when nothing is filled: never past
// right - 1, so the frame's last column stays.
int32_t BarFill(int32_t percentage, int32_t left, int32_t right);

// What a bar paints to move from the fill drawn so far to a new one: bars
// only grow, so a smaller fill first clears the bar and paints from the
// start; an equal one paints nothing.
struct BarPaint {
    bool clearFirst;
    int32_t fromColumn;  // first column to paint
    int32_t toColumn;    // last column to paint; below fromColumn paints none
};
BarPaint PlanBarPaint(int32_t left, int32_t drawnFill, int32_t newFill);
