// The bitmap strip as the framework uses it: cells and glyphs drawn on a
// background keep it where they have no ink, the mask cells draw only their
// shape, a missing resource fails, and the row heights of icon lists.
#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/tasks/task_error.h"
#include "ui/drawing/bitmap_strip.h"

namespace {

// The background matches none of the three drawing colours, so a sample that reads kBackground was
// left untouched, and black, grey or white there must come from the strip.
constexpr COLORREF kInk = RGB(0, 0, 0), kDimmed = RGB(128, 128, 128), kWhite = RGB(255, 255, 255);
constexpr COLORREF kBackground = RGB(0, 160, 80);

// A 24-bit canvas filled with the background, like a window's client area.
class Canvas {
public:
    // The 24-bit format holds each of these colours exactly, so tests can compare pixels for
    // equality whatever the screen's depth. Pixels are read back through the DC, which is why the
    // pointer to the bits is not kept.
    Canvas() {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, 32, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc_ = CreateCompatibleDC(nullptr);
        // The bitmap the new DC came with is remembered, since it has to be selected again before
        // the DC goes.
        old_ = SelectObject(dc_, bitmap_);
        HBRUSH brush = CreateSolidBrush(kBackground);
        RECT all = {0, 0, 64, 32};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the old
    // one goes back in first.
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC Dc() const { return dc_; }
    // Coordinates must stay inside 64 by 32; GetPixel returns CLR_INVALID outside, which equals no
    // expected colour.
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    HBITMAP bitmap_;
    HDC dc_;
    HGDIOBJ old_;
};

class BitmapStripTest : public testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use g_StripCells
    // without checking the load again.
    void SetUp() override {
        SetTaskError(0);
        ASSERT_TRUE(LoadBitmapStrip(GetModuleHandleA(nullptr), nullptr));
    }
    // gtest calls this even after a failed SetUp, so the strip is also freed when it did not load.
    void TearDown() override { FreeBitmapStrip(); }
};

// One expected pixel of one cell. The offset is added to the drawing position: the check mark's 6,
// 0 is read at 16, 10.
struct DrawnPixel {
    StripCell cell;
    int dx, dy;  // inside the cell
    COLORREF colour;
    const char* what;
};

// Cells drawn at 10, 10 with the mask-and-image mode.
const DrawnPixel kDrawnCells[] = {
    {kCellCheckMark, 6, 0, kInk, "check mark: its top right end"},
    {kCellCheckMark, 0, 0, kBackground, "check mark: background through its white"},
    {kCellSmallArrowLeft, 1, 3, kInk, "small left arrow: tip"},
    {kCellSmallArrowLeft, 6, 3, kBackground, "small left arrow: right of its base"},
    {kCellLargeArrowDown, 4, 6, kInk, "large down arrow: tip"},
    {kCellLargeArrowDown, 4, 7, kBackground, "large down arrow: below its tip"},
    {kCellScrollBackDimmed, 0, 5, kDimmed, "dimmed scroll-back arrow: grey tip"},
    {kCellScrollBackDimmed, 0, 0, kBackground, "dimmed scroll-back arrow: masked out beside it"},
    {kCellScrollBackActive, 5, 0, kInk, "scroll-back arrow: its base"},
    {kCellScrollForwardDimmed, 5, 5, kDimmed, "dimmed scroll-forward arrow: tip on the right"},
    {kCellScrollForwardActive, 0, 0, kInk, "scroll-forward arrow: its base on the left"},
    {kCellScrollForwardActive, 5, 0, kBackground, "scroll-forward arrow: masked out above its tip"},
    {kCellHeaderSymbol, 0, 2, kDimmed, "header symbol: grey edge"},
    {kCellHeaderSymbol, 5, 3, kWhite, "header symbol: white inside"},
    {kCellHeaderSymbol, 0, 0, kBackground, "header symbol: masked out above"},
};

TEST_F(BitmapStripTest, CellsDrawTheirShapeOnly) {
    for (const DrawnPixel& sample : kDrawnCells) {
        // A fresh canvas for each sample keeps ink of an earlier cell from passing as this one's.
        Canvas canvas;
        g_StripCells[sample.cell]->Draw(canvas.Dc(), 10, 10, kDrawMaskAndImage);
        EXPECT_EQ(canvas.At(10 + sample.dx, 10 + sample.dy), sample.colour) << sample.what;
    }
}

// The pixel at 10, 10 is the one kDrawnCells expects to stay background in mask mode; a plain copy
// turns it white. Column 17 is offset 7, just past the ink at offset 6.
TEST_F(BitmapStripTest, CellsCopyWithAnyOtherRasterOperation) {
    Canvas canvas;
    g_StripCells[kCellCheckMark]->Draw(canvas.Dc(), 10, 10, SRCCOPY);
    EXPECT_EQ(canvas.At(10, 10), kWhite);
    EXPECT_EQ(canvas.At(16, 10), kInk);
    EXPECT_EQ(canvas.At(17, 10), kBackground) << "no wider than the cell";
}

// The ink of the checked column is one unbroken run of rows, both ends included: the comma's 6 to
// 8 starts a row above the full stop's single row 7 and ends a row below it.
struct GlyphColumn {
    char character;
    int width;
    int column, firstInk, lastInk;  // one column of the glyph
};

// Glyphs drawn side by side at their widths; a column of each is checked.
const GlyphColumn kGlyphs[] = {
    {'I', 1, 0, 0, 7}, {'W', 11, 0, 0, 1}, {'.', 1, 0, 7, 7}, {',', 1, 0, 6, 8},
    {'1', 5, 2, 0, 7}, {'T', 7, 3, 0, 7}, {'E', 6, 0, 0, 7},
};

TEST_F(BitmapStripTest, FontGlyphsHaveTheirWidthAndInk) {
    for (const GlyphColumn& glyph : kGlyphs) {
        // The cast keeps a character above 127 from becoming a negative index where char is
        // signed.
        const BitmapCell* cell = g_BitmapFont[static_cast<uint8_t>(glyph.character)];
        ASSERT_NE(cell, nullptr) << glyph.character;
        EXPECT_EQ(cell->width, glyph.width) << glyph.character;
        EXPECT_EQ(cell->height, kBitmapFontHeight) << glyph.character;
        Canvas canvas;
        cell->Draw(canvas.Dc(), 4, 4, kDrawMaskAndImage);
        for (int row = 0; row < kBitmapFontHeight; ++row) {
            // Rows outside the run are checked too, so stray ink fails as well as missing ink.
            const bool ink = row >= glyph.firstInk && row <= glyph.lastInk;
            EXPECT_EQ(canvas.At(4 + glyph.column, 4 + row), ink ? kInk : kBackground)
                << "'" << glyph.character << "' row " << row;
        }
    }
}

TEST_F(BitmapStripTest, FontHasNoGlyphForOtherCharacters) {
    int glyphs = 0, width = 0;
    for (int code = 0; code < 256; ++code) {
        if (!g_BitmapFont[code]) continue;
        ++glyphs;
        width += g_BitmapFont[code]->width;
    }
    // The totals cover glyphs that kGlyphs does not sample: its seven add up to 32 of the 233
    // pixels, so a changed width among the other 34 shows here.
    EXPECT_EQ(glyphs, 41);
    EXPECT_EQ(width, 233);
    EXPECT_EQ(g_BitmapFont[static_cast<uint8_t>('a')], nullptr);
    EXPECT_EQ(g_BitmapFont[static_cast<uint8_t>('-')], nullptr);
}

// This test does without the fixture, whose SetUp would load the strip first. kernel32.dll is
// loaded in every Win32 process, so the handle is valid and it is the bitmap that is missing.
TEST(BitmapStripLoad, AMissingStripFailsWithItsError) {
    SetTaskError(0);
    EXPECT_FALSE(LoadBitmapStrip(GetModuleHandleA("kernel32.dll"), nullptr));
    EXPECT_EQ(TakeTaskError(1), kErrorBitmapMissing);
    EXPECT_EQ(g_BitmapStrip, nullptr);
    EXPECT_EQ(g_StripCells[kCellCheckMark], nullptr);
}

struct RowCase {
    int lineHeight, iconHeight;
    RowHeights iconRows, evenPitchRows;
};

const RowCase kRowCases[] = {
    {13, 16, {16, 1}, {18, 0}},  // icon taller, even: two more for an even pitch
    {16, 16, {16, 1}, {18, 0}},  // equal counts as the icon at least as tall
    {17, 16, {17, 0}, {17, 1}},  // line taller, odd: the gap makes it even
    {18, 16, {18, 0}, {18, 0}},  // line taller, even
    {12, 15, {15, 1}, {15, 1}},  // icon taller, odd
    {15, 15, {15, 1}, {15, 1}},
    {20, 8, {20, 0}, {20, 0}},
};

TEST(RowHeights, PairsFollowTheTallerOfLineAndIcon) {
    for (const RowCase& c : kRowCases) {
        const RowHeights icon = IconRowHeights(c.lineHeight, c.iconHeight);
        const RowHeights even = EvenPitchRowHeights(c.lineHeight, c.iconHeight);
        EXPECT_EQ(icon.rowHeight, c.iconRows.rowHeight) << c.lineHeight << " over " << c.iconHeight;
        EXPECT_EQ(icon.rowGap, c.iconRows.rowGap) << c.lineHeight << " over " << c.iconHeight;
        EXPECT_EQ(even.rowHeight, c.evenPitchRows.rowHeight) << c.lineHeight << " over " << c.iconHeight;
        EXPECT_EQ(even.rowGap, c.evenPitchRows.rowGap) << c.lineHeight << " over " << c.iconHeight;
        EXPECT_EQ((even.rowHeight + even.rowGap) % 2, 0) << c.lineHeight << " over " << c.iconHeight;
    }
}

}  // namespace
