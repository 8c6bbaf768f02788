/*
 * Turns byte and item counts into percentages, a percentage into the last filled column of a bar,
 * and two such columns into the stretch to paint.
 */
#include "operations/frame/progress_figures.h"

int32_t ProgressPercentage(int64_t done, int64_t size) {
    if (size < 1 || done < 0 || done > size) {
        return 100;
    }
    if (done <= kMultiplyFirstLimit) {
        return static_cast<int32_t>(done * 100 / size);
    }
    // done > 10,000,000 and done <= size make size / 100 at least 100,000.
    return static_cast<int32_t>(done / (size / 100));
}

int32_t CountPercentage(int64_t finished, int64_t total) {
    if (total < 1) {
        total = 1;
    }
    return static_cast<int32_t>(finished * 100 / total);
}

int32_t BarFill(int32_t percentage, int32_t left, int32_t right) {
    const int64_t width = static_cast<int64_t>(right) - left + 1;
    // Columns 0 to 99 give width 100: 50% fills to 49, 0% gives -1, and 100% gives 99, which is
    // cut to 98 below.
    int64_t fill = static_cast<int64_t>(percentage) * width / 100 - 1;
    if (fill > width - 2) {
        fill = width - 2;
    }
    return static_cast<int32_t>(left + fill);
}

BarPaint PlanBarPaint(int32_t left, int32_t drawnFill, int32_t newFill) {
    BarPaint paint;
    paint.clearFirst = newFill < drawnFill;
    // Going from 49 to 60 paints 50 to 60; an equal 49 starts at 50 and paints none.
    paint.fromColumn = paint.clearFirst ? left : drawnFill + 1;
    paint.toColumn = newFill;
    return paint;
}
