#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/startup/ui_settings.h"
// The two fonts every window draws with and the metrics measured from them.
// The drawing layer names fonts by index.

enum FontIndex : int32_t {
    kFontFixed = 0,   // fixed pitch: viewers, coloured lines
    kFontWindow = 1,  // every label, list and caption text
};

struct UiFontMetrics {
    int32_t lineHeight;      // height of "A" in the window font
    int32_t blankWidth;      // width of " ": also the gap between text columns
    int32_t fixedCharWidth;  // one character of the fixed-pitch font
    int32_t fixedCharHeight;
    int32_t halfLineHeight;
    int32_t lineHeightPlus4;
    int32_t lineHeightPlus8;
    int32_t blankWidthPlus8;
    int32_t checkBoxWidth;
    int32_t controlHeight;       // 13, or the line height + 4 when larger
    int32_t lineOrScrollHeight;  // the larger of the line height and a horizontal scroll bar
    // Widest of the characters 32 to 255 (each eight copies / 8, rounded up).
    int32_t widestChar;
    int32_t widestNumberChar;  // digits, blank, '#', '-', '.', '/', ':', 'X'
    int32_t widestDigit;
    int32_t widestHexDigit;
    int32_t widestLowerChar;  // of each character's lower-case form
    // "Archive type" and "&Diskcopy" plus blank width + 8: two fixed columns.
    int32_t archiveTypeWidth;
    int32_t diskcopyWidth;
};

extern HFONT g_WindowFont;
extern HFONT g_FixedFont;
extern UiFontMetrics g_FontMetrics;

// Creates both fonts (once) from the default settings of this screen and
// measures them; false when a font cannot be had.
bool CreateUiFonts();
// Creates both fonts from settings; a font the system refuses becomes its
// stock stand-in, which is never deleted.
void CreateUiFontsFrom(const FontSetting& windowFont, const FontSetting& fixedFont);
// Measures every font metric on a device context (its font is kept).
void MeasureFontMetrics(HDC dc);
// Whether the metrics the layouts divide by or build on are all there.
bool FontMetricsUsable();
void FreeUiFonts();
HFONT FontOfIndex(int32_t index);
