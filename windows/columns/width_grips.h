#pragma once
#include <cstdint>
// The width grips of the name and extension columns: how far a drag may
// move a column's edge, and the width a double click fits the column to.
// Free of windows.

// A drag grows a column by at most this many digit widths at once.
constexpr int32_t kMaxGripGrowthDigits = 255;

// The drag distance clamped so that the column (now columnWidth wide) keeps
// at least minimumWidth and grows by at most kMaxGripGrowthDigits digit
// widths. A column already narrower than its minimum cannot be dragged
// narrower, and is not pushed wider.
int32_t ClampGripDrag(int32_t distance, int32_t columnWidth, int32_t minimumWidth, int32_t digitWidth);

// The width a double click stores: the widest text of the column, but not
// less than the column's minimum less the gap that follows the text.
int32_t FittedColumnWidth(int32_t widestText, int32_t minimumWidth, int32_t gap);
