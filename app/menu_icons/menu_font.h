#pragma once
#include <windows.h>

#include <cstdint>
// The font owner-drawn menu items are measured and drawn with, and the
// height the system gives a menu line.

// Deletes the previous font and makes the menu font of the system's
// non-client metrics, or takes the stock GUI font when they cannot be read;
// reads the menu line height again.
void CreateMenuFont();
// The menu font (made on first use).
HFONT MenuFont();
// The system's menu line height as read by the last CreateMenuFont.
int32_t MenuItemHeight();
// Deletes the font made here (the next use makes it again).
void FreeMenuFont();

// The size of the non-client metrics structure the font is read with: the
// one every system since Windows 95 takes, without the padded border the
// newer headers add.
constexpr UINT kNonClientMetricsSize = 340;
