#pragma once
#include <windows.h>

#include <cstdint>
// How an owner-drawn menu item with an icon is measured and drawn: the
// small icon 2 pixels in from the left, the text after the icon's width
// and 6 pixels, the accelerator character underlined.

constexpr int32_t kMenuIconLeft = 2;
constexpr int32_t kMenuTextAfterIcon = 6;
constexpr int32_t kMenuLineGrowth = 2;
// Settings word 0 bit 10: menus show no icons (their room stays).
constexpr int32_t kMenuIconsHiddenBit = 0x400;

struct MenuItemMetrics {
    int32_t textWidth, textHeight;   // of the item text in the menu font
    int32_t iconWidth, iconHeight;   // the small icon size
    int32_t menuHeight;              // the system's menu line height
};

struct MenuItemSize {
    int32_t width, height;
};

// The width is the text's, the icon's and the gap; the height the larger
// of the icon and the menu line, plus 2, or the text's when that is more.
MenuItemSize OwnerDrawItemSize(const MenuItemMetrics& metrics);

// The answers to WM_MEASUREITEM and WM_DRAWITEM for an item of a menu; an
// item without a record measures 0 by 0 and draws nothing.
void MeasureMenuItem(MEASUREITEMSTRUCT* measure);
void DrawMenuItem(const DRAWITEMSTRUCT* draw);
