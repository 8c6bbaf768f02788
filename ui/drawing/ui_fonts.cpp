/*
 * Creates the window font and the fixed-pitch font and fills g_FontMetrics with the sizes that
 * layouts are built on. CreateUiFonts does both steps with default settings. CreateUiFontsFrom
 * only replaces the fonts, so MeasureFontMetrics has to follow before the metrics match them. Two
 * flags remember which fonts are stock objects, and FreeUiFonts deletes only the others.
 */
#include "ui/drawing/ui_fonts.h"

#include <algorithm>

#include "foundation/text/char_tables.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"

HFONT g_WindowFont;
HFONT g_FixedFont;
UiFontMetrics g_FontMetrics;

namespace {

constexpr int kSampleCopies = 8;
constexpr int kFirstMeasuredChar = 32;
constexpr int kLastMeasuredChar = 255;
constexpr int32_t kCheckBoxWidth = 13;
constexpr int32_t kSmallestControlHeight = 13;
constexpr int32_t kControlPadding = 4;
constexpr int32_t kColumnPadding = 8;
constexpr BYTE kFixedPitchAndFamily = FIXED_PITCH | FF_MODERN;
constexpr BYTE kWindowPitchAndFamily = FF_SWISS;

bool g_WindowFontIsStock;
bool g_FixedFontIsStock;

int32_t TextWidthIn(HDC dc, const char* text, int length) {
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, length, &size);
    return size.cx;
}

// Eight copies side by side, so that fractional advances count.
int32_t CharWidthIn(HDC dc, unsigned char character) {
    char copies[kSampleCopies];
    std::fill(copies, copies + kSampleCopies, static_cast<char>(character));
    return (TextWidthIn(dc, copies, kSampleCopies) + kSampleCopies - 1) / kSampleCopies;
}

int32_t WidestOf(HDC dc, const char* characters) {
    int32_t widest = 0;
    for (const char* at = characters; *at; ++at)
        widest = std::max(widest, CharWidthIn(dc, static_cast<unsigned char>(*at)));
    return widest;
}

// Width 0 lets the system choose the width that goes with the height, and weight 0 leaves the
// weight to it as well.
HFONT CreateSettingFont(const FontSetting& font, BYTE charset, BYTE pitchAndFamily) {
    return CreateFontA(font.height, 0, 0, 0, font.weight, 0, 0, 0, charset, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, font.face.CStr());
}

void MeasureWidestCharacters(HDC dc, UiFontMetrics* metrics) {
    metrics->widestChar = metrics->widestLowerChar = 0;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int character = kFirstMeasuredChar; character <= kLastMeasuredChar; ++character) {
        metrics->widestChar = std::max(metrics->widestChar, CharWidthIn(dc, static_cast<unsigned char>(character)));
        metrics->widestLowerChar =
            std::max(metrics->widestLowerChar, CharWidthIn(dc, g_LowerCase[static_cast<unsigned char>(character)]));
    }
    metrics->widestNumberChar = WidestOf(dc, "0123456789 #-./:X");
    metrics->widestDigit = WidestOf(dc, "0123456789");
    metrics->widestHexDigit = WidestOf(dc, "0123456789ABCDEF");
}

}  // namespace

bool CreateUiFonts() {
    // With both fonts present nothing is measured again; the metrics stay as they are.
    if (g_WindowFont && g_FixedFont) return true;
    const ScreenFacts screen = MeasureScreenFacts();
    // The fonts of a start-up without stored settings.
    const FontSetting windowFont = {GetText(kTextDefaultWindowFace), DefaultFontHeight(false, screen), 0};
    const FontSetting fixedFont = {GetText(kTextDefaultFixedFace), DefaultFontHeight(true, screen), 0};
    CreateUiFontsFrom(windowFont, fixedFont);
    HDC screenDc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screenDc, g_WindowFont);
    MeasureFontMetrics(screenDc);
    SelectObject(screenDc, old);
    ReleaseDC(nullptr, screenDc);
    return g_WindowFont && g_FixedFont;
}

void CreateUiFontsFrom(const FontSetting& windowFont, const FontSetting& fixedFont) {
    // Releases the old fonts and clears their stock flags before the handles are overwritten,
    // which would otherwise leak them.
    FreeUiFonts();
    g_FixedFont = CreateSettingFont(fixedFont, OEM_CHARSET, kFixedPitchAndFamily);
    // Remembered so that FreeUiFonts can tell a stock font from a created one.
    g_FixedFontIsStock = g_FixedFont == nullptr;
    if (g_FixedFontIsStock) g_FixedFont = static_cast<HFONT>(GetStockObject(OEM_FIXED_FONT));
    g_WindowFont = CreateSettingFont(windowFont, ANSI_CHARSET, kWindowPitchAndFamily);
    g_WindowFontIsStock = g_WindowFont == nullptr;
    if (g_WindowFontIsStock) g_WindowFont = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // Texts measured without a device context of their own are drawn in
    // the window font: labels, buttons and columns sized by them fit.
    SetTextMeasureFont(g_WindowFont);
}

// Measures the fixed font first, then leaves the window font selected for all the remaining
// values; the order of the SelectObject calls decides which font a metric describes. The caller's
// font is put back at the end.
void MeasureFontMetrics(HDC dc) {
    UiFontMetrics& metrics = g_FontMetrics;
    HGDIOBJ kept = SelectObject(dc, g_FixedFont);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, "AAAAAAAA", kSampleCopies, &size);
    // Rounded down, unlike the widths from CharWidthIn. Coloured text places its runs by multiples
    // of this value.
    metrics.fixedCharWidth = size.cx / kSampleCopies;
    metrics.fixedCharHeight = size.cy;
    SelectObject(dc, g_WindowFont);
    GetTextExtentPoint32A(dc, "A", 1, &size);
    metrics.lineHeight = size.cy;
    metrics.blankWidth = TextWidthIn(dc, " ", 1);
    metrics.halfLineHeight = metrics.lineHeight / 2;
    metrics.lineHeightPlus4 = metrics.lineHeight + kControlPadding;
    metrics.lineHeightPlus8 = metrics.lineHeight + 2 * kControlPadding;
    metrics.blankWidthPlus8 = metrics.blankWidth + kColumnPadding;
    metrics.checkBoxWidth = kCheckBoxWidth;
    // A line height of 8 gives 12 and is raised to 13; a line height of 16 gives 20.
    metrics.controlHeight = std::max(kSmallestControlHeight, metrics.lineHeightPlus4);
    metrics.lineOrScrollHeight = std::max(metrics.lineHeight, static_cast<int32_t>(GetSystemMetrics(SM_CYHSCROLL)));
    MeasureWidestCharacters(dc, &metrics);
    metrics.archiveTypeWidth = TextWidthIn(dc, "Archive type", 12) + metrics.blankWidthPlus8;
    // The ampersand is measured like any other character, so the width includes it.
    metrics.diskcopyWidth = TextWidthIn(dc, "&Diskcopy", 9) + metrics.blankWidthPlus8;
    SelectObject(dc, kept);
}

// A failed measurement leaves zeros, and a width or height of zero would break divisions and row
// layouts.
bool FontMetricsUsable() {
    const UiFontMetrics& metrics = g_FontMetrics;
    return metrics.fixedCharWidth > 0 && metrics.fixedCharHeight > 0 && metrics.blankWidth > 0 &&
           metrics.lineHeight > 0;
}

void FreeUiFonts() {
    // Comes before the deletes, so that text measuring does not keep a handle to a deleted font.
    SetTextMeasureFont(nullptr);
    if (g_WindowFont && !g_WindowFontIsStock) DeleteObject(g_WindowFont);
    if (g_FixedFont && !g_FixedFontIsStock) DeleteObject(g_FixedFont);
    g_WindowFont = nullptr;
    g_FixedFont = nullptr;
    g_WindowFontIsStock = g_FixedFontIsStock = false;
}

// Every index other than kFontFixed gives the window font.
HFONT FontOfIndex(int32_t index) { return index == kFontFixed ? g_FixedFont : g_WindowFont; }
