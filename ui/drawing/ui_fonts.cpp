#include "ui/drawing/ui_fonts.h"

HFONT g_WindowFont;
HFONT g_FixedFont;
UiFontMetrics g_FontMetrics;

namespace {

constexpr int kWindowFontPoints = 8;
constexpr int kFixedSampleLength = 8;

int32_t TextWidthIn(HDC dc, const char* text, int length) {
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, length, &size);
    return size.cx;
}

}  // namespace

bool CreateUiFonts() {
    if (g_WindowFont && g_FixedFont) return true;
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(kWindowFontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
    g_WindowFont = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    g_FixedFont = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    if (g_WindowFont && g_FixedFont) {
        HGDIOBJ old = SelectObject(screen, g_WindowFont);
        SIZE size = {0, 0};
        GetTextExtentPoint32A(screen, "A", 1, &size);
        g_FontMetrics.lineHeight = size.cy;
        g_FontMetrics.blankWidth = TextWidthIn(screen, " ", 1);
        SelectObject(screen, g_FixedFont);
        g_FontMetrics.fixedCharWidth = TextWidthIn(screen, "AAAAAAAA", kFixedSampleLength) / kFixedSampleLength;
        SelectObject(screen, old);
    }
    ReleaseDC(nullptr, screen);
    return g_WindowFont && g_FixedFont;
}

void FreeUiFonts() {
    if (g_WindowFont) DeleteObject(g_WindowFont);
    g_WindowFont = nullptr;
    g_FixedFont = nullptr;  // a stock object
}

HFONT FontOfIndex(int32_t index) { return index == kFontFixed ? g_FixedFont : g_WindowFont; }
