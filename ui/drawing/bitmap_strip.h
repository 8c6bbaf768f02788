#pragma once
#include <windows.h>

#include <cstdint>

#include "app/icons/bitmap_cell.h"
// The bitmap strip resource and the cells and bitmap-font glyphs cut from
// it, with the small-icon size and the row heights of icon lists, all
// measured once at the user interface's start.

enum StripCell : int32_t {
    kCellSmallArrowLeft,
    kCellSmallArrowRight,
    kCellSmallArrowUp,
    kCellSmallArrowDown,
    kCellCheckMark,
    kCellLargeArrowLeft,
    kCellLargeArrowRight,
    kCellLargeArrowUp,
    kCellLargeArrowDown,
    kCellScrollBackActive,
    kCellScrollBackDimmed,
    kCellScrollForwardActive,
    kCellScrollForwardDimmed,
    kCellHeaderSymbol,
    kStripCellCount
};

constexpr int32_t kBitmapFontHeight = 9;

// The whole strip (owning the bitmap), its cells, and the bitmap font by
// character code (null for characters it has no glyph for).
extern BitmapCell* g_BitmapStrip;
extern BitmapCell* g_StripCells[kStripCellCount];
extern BitmapCell* g_BitmapFont[256];

struct RowHeights {
    int32_t rowHeight;
    int32_t rowGap;
};

// Half the system icon size.
extern int32_t g_SmallIconWidth;
extern int32_t g_SmallIconHeight;
// Rows of lists with small icons: the icon rows, and rows whose pitch
// (height + gap) is even.
extern RowHeights g_IconRows;
extern RowHeights g_EvenPitchRows;

RowHeights IconRowHeights(int32_t lineHeight, int32_t smallIconHeight);
RowHeights EvenPitchRowHeights(int32_t lineHeight, int32_t smallIconHeight);

// Loads the strip and cuts its cells and glyphs, and measures the small-icon
// size and row heights from the window font's line height; false (task
// error 11001) when the resource is missing.
bool LoadBitmapStrip(HINSTANCE instance, HDC screenDc);
// Frees the cells and glyphs, then the strip with its bitmap.
void FreeBitmapStrip();
