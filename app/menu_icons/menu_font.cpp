/*
 * Keeps one font and the menu line height in shared variables, both set by CreateMenuFont. Either
 * getter calls it when no font is held, so callers need no set-up step. A handle from MenuFont
 * should not be kept across CreateMenuFont or FreeMenuFont, which may delete it.
 */
#include "app/menu_icons/menu_font.h"

#include <cstddef>

namespace {

static_assert(offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA) == kNonClientMetricsSize,
              "the metrics read end with the message font");

HFONT g_MenuFont;
bool g_OwnMenuFont;
int32_t g_MenuHeight;

}  // namespace

void FreeMenuFont() {
    if (g_OwnMenuFont && g_MenuFont) DeleteObject(g_MenuFont);
    g_MenuFont = nullptr;
    g_OwnMenuFont = false;
}

void CreateMenuFont() {
    FreeMenuFont();
    // The headers' structure may be longer than the size passed: the system
    // fills only what the size covers.
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = kNonClientMetricsSize;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0))
        g_MenuFont = CreateFontIndirectA(&metrics.lfMenuFont);
    // Set before the fallback: only a font created here may be deleted, never the stock one.
    g_OwnMenuFont = g_MenuFont != nullptr;
    if (!g_MenuFont) g_MenuFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    g_MenuHeight = GetSystemMetrics(SM_CYMENU);
}

HFONT MenuFont() {
    if (!g_MenuFont) CreateMenuFont();
    return g_MenuFont;
}

int32_t MenuItemHeight() {
    if (!g_MenuFont) CreateMenuFont();
    return g_MenuHeight;
}
