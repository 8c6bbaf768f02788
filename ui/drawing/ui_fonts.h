#pragma once
#include <windows.h>

#include <cstdint>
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
};

extern HFONT g_WindowFont;
extern HFONT g_FixedFont;
extern UiFontMetrics g_FontMetrics;

// Creates both fonts (once) and measures them; false when a font cannot be had.
bool CreateUiFonts();
void FreeUiFonts();
HFONT FontOfIndex(int32_t index);
