/*
 * Cuts one bitmap resource into control glyphs and the characters of a small bitmap font, and
 * works out the row heights of lists with small icons. LoadBitmapStrip drops earlier cells, loads
 * the strip, cuts it by two fixed tables and then measures the rows. The results stay in globals
 * until FreeBitmapStrip. The font metrics must be measured before loading, because the row heights
 * start from g_FontMetrics.lineHeight.
 */
#include "ui/drawing/bitmap_strip.h"

#include <algorithm>

#include "ui/drawing/ui_fonts.h"
#include "ui/resources/ui_resource_ids.h"

BitmapCell* g_BitmapStrip;
BitmapCell* g_StripCells[kStripCellCount];
BitmapCell* g_BitmapFont[256];
int32_t g_SmallIconWidth;
int32_t g_SmallIconHeight;
RowHeights g_IconRows;
RowHeights g_EvenPitchRows;

namespace {

// The controls' glyphs stand in the rows below the font, all from this row.
constexpr int32_t kCellTop = kBitmapFontHeight;

// maskX is the left edge of a separate mask in the strip, or kNoMask. The active and dimmed forms
// of a scroll glyph share a mask: both back cells use the one at x 83.
struct CellPlace {
    StripCell cell;
    int32_t x, width, height, maskX;
};

const CellPlace kCellPlaces[] = {
    {kCellSmallArrowLeft, 0, 7, 7, kNoMask},
    {kCellSmallArrowRight, 7, 7, 7, kNoMask},
    {kCellSmallArrowUp, 14, 7, 7, kNoMask},
    {kCellSmallArrowDown, 21, 7, 7, kNoMask},
    {kCellCheckMark, 28, 7, 7, kNoMask},
    {kCellLargeArrowLeft, 35, 9, 10, kNoMask},
    {kCellLargeArrowRight, 44, 9, 10, kNoMask},
    {kCellLargeArrowUp, 53, 10, 9, kNoMask},
    {kCellLargeArrowDown, 63, 10, 9, kNoMask},
    {kCellScrollBackActive, 107, 6, 12, 83},
    {kCellScrollBackDimmed, 95, 6, 12, 83},
    {kCellScrollForwardActive, 113, 6, 12, 89},
    {kCellScrollForwardDimmed, 101, 6, 12, 89},
    {kCellHeaderSymbol, 119, 11, 10, 130},
};
static_assert(sizeof kCellPlaces / sizeof kCellPlaces[0] == kStripCellCount, "every cell has its place");

// The font's glyphs side by side from x 0, in this order and at these widths.
constexpr char kFontCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ:.1234567890 #,";
// Positions come from adding up these widths: A covers x 0 to 6, B starts at 7 and is 6 wide, so C
// starts at 13. Changing one width shifts every later glyph.
constexpr uint8_t kFontWidths[] = {7, 6, 7, 7, 6, 5, 7, 7, 1, 5, 7, 6, 7, 7, 7, 6, 7, 7, 6, 7, 7,
                                   7, 11, 7, 7, 7, 1, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 2, 7, 1};
static_assert(sizeof kFontWidths == sizeof kFontCharacters - 1, "one width for each glyph");

void CutCells() {
    for (const CellPlace& place : kCellPlaces) {
        const int32_t maskY = place.maskX == kNoMask ? kNoMask : kCellTop;
        g_StripCells[place.cell] =
            BitmapCell::FromCell(*g_BitmapStrip, place.x, kCellTop, place.width, place.height, place.maskX, maskY);
    }
    int32_t x = 0;
    for (size_t i = 0; i < sizeof kFontWidths; ++i) {
        // A plain char may be signed; the cast keeps the code a valid index into the 256 entries.
        const uint8_t code = static_cast<uint8_t>(kFontCharacters[i]);
        g_BitmapFont[code] = BitmapCell::FromCell(*g_BitmapStrip, x, 0, kFontWidths[i], kBitmapFontHeight);
        x += kFontWidths[i];
    }
}

void MeasureRows() {
    g_SmallIconWidth = GetSystemMetrics(SM_CXICON) / 2;
    g_SmallIconHeight = GetSystemMetrics(SM_CYICON) / 2;
    g_IconRows = IconRowHeights(g_FontMetrics.lineHeight, g_SmallIconHeight);
    g_EvenPitchRows = EvenPitchRowHeights(g_FontMetrics.lineHeight, g_SmallIconHeight);
}

template <size_t N>
void FreeCells(BitmapCell* (&cells)[N]) {
    for (BitmapCell*& cell : cells) {
        if (cell) cell->Destroy();
        cell = nullptr;
    }
}

}  // namespace

RowHeights IconRowHeights(int32_t lineHeight, int32_t smallIconHeight) {
    const int32_t rowHeight = std::max(lineHeight, smallIconHeight);
    return {rowHeight, smallIconHeight >= lineHeight ? 1 : 0};
}

RowHeights EvenPitchRowHeights(int32_t lineHeight, int32_t smallIconHeight) {
    const int32_t rowHeight = std::max(lineHeight, smallIconHeight);
    if (rowHeight % 2 != 0) return {rowHeight, 1};
    return {smallIconHeight >= lineHeight ? rowHeight + 2 : rowHeight, 0};
}

bool LoadBitmapStrip(HINSTANCE instance, HDC) {
    // Freeing first makes a repeated load possible; after a failed load all cells and glyphs are
    // null.
    FreeBitmapStrip();
    g_BitmapStrip = BitmapCell::FromResource(instance, VEL_BITMAP_STRIP);
    if (!g_BitmapStrip) return false;
    CutCells();
    MeasureRows();
    return true;
}

void FreeBitmapStrip() {
    FreeCells(g_StripCells);
    FreeCells(g_BitmapFont);
    if (g_BitmapStrip) g_BitmapStrip->Destroy();
    g_BitmapStrip = nullptr;
}
