/*
 * Works out least sizes, bar needs and window sizes for lists and grids by arithmetic on pixels.
 * Each bar takes room from the other direction, so NeedBars and FitWindowSize settle one direction
 * first and then charge its bar to the other. Nothing is kept between calls.
 */
#include "ui/lists/list_geometry.h"

#include "foundation/system/utilities.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/lists/scroll_bar.h"

namespace {

// The frame around the rows and bars: two pixels of sunken edge and a ring
// of window colour, on each side.
constexpr int32_t kFrame = 6;
// Room for a bar's two arrows twice over and a thumb.
constexpr int32_t kArrowRoom = 4;

int32_t Smaller(int32_t a, int32_t b) { return a < b ? a : b; }

// Whether rows of the pitch fit into height pixels (pixels when pitch is 0).
bool Overflows(int32_t height, int32_t slack, int32_t rows, int32_t pitch) {
    if (pitch <= 0) return height < rows;
    // With height 100, slack 2 and pitch 17, 102 / 17 shows that 6 rows fit.
    return (height + slack) / pitch < rows;
}

}  // namespace

int32_t ListMinHeight(RowHeight height, RowGap gap) {
    return MaxInt(2 * height.value + gap.value + HorizontalBarHeight() + kFrame,
                  HorizontalBarHeight() + kArrowRoom * ArrowHeight() + kArrowRoom);
}

int32_t ListHeightForRows(RowHeight height, RowGap gap, RowCount rows) {
    // Ten rows of 16 with a gap of 2 give 10 * 18 - 2 + 6 = 184, since no gap follows the last
    // row.
    return MaxInt(rows.value * (height.value + gap.value) - gap.value + kFrame, ListMinHeight(height, gap));
}

int32_t MinListWidth() {
    return MaxInt(VerticalBarWidth() + kArrowRoom * ArrowWidth() + kArrowRoom,
                  g_FontMetrics.widestChar + VerticalBarWidth() + kFrame);
}

int32_t GridMinWidth(ColumnCount columns, CellWidth width) {
    return MaxInt(columns.value * width.value + VerticalBarWidth() + kFrame,
                  VerticalBarWidth() + kArrowRoom * ArrowWidth() + kArrowRoom);
}

int32_t GridMinHeight(RowCount rows, CellHeight height) {
    return MaxInt(rows.value * height.value + HorizontalBarHeight() + kFrame,
                  HorizontalBarHeight() + kArrowRoom * ArrowHeight() + kArrowRoom);
}

BarNeed NeedBars(const BarQuestion& q) {
    const int32_t innerWidth = q.outerWidth - kFrame, innerHeight = q.outerHeight - kFrame;
    if (innerWidth < q.contentWidth)
        return {Overflows(innerHeight - HorizontalBarHeight(), q.slack, q.rows, q.pitch), true};
    // The width sufficed without a vertical bar but may not with one: 200 inside less a 17-pixel
    // bar leaves 183, so a content of 190 needs both.
    if (Overflows(innerHeight, q.slack, q.rows, q.pitch))
        return {true, innerWidth - VerticalBarWidth() < q.contentWidth};
    return {false, false};
}

void FitWindowSize(const FitQuestion& q, int32_t* width, int32_t* height) {
    const int32_t roomWidth = *width - q.restWidth;
    const int32_t roomHeight = *height - q.restHeight - q.header;
    int32_t neededWidth = q.neededWidth, neededHeight = q.neededHeight;
    if (neededWidth > roomWidth) neededHeight += HorizontalBarHeight();
    if (neededHeight > roomHeight) neededWidth += VerticalBarWidth();
    // Shrinking needs spare room in at least one direction. A proposed width of 500 with 100
    // around the list and 250 needed becomes 350, unless a lower limit is larger.
    if (neededWidth >= roomWidth && neededHeight >= roomHeight) return;
    *width = MaxInt(q.minimumWidth, q.restWidth + Smaller(roomWidth, MaxInt(neededWidth, q.leastWidth)));
    *height = MaxInt(q.minimumHeight,
                     q.restHeight + q.header + Smaller(roomHeight, MaxInt(neededHeight, q.leastHeight)));
}
