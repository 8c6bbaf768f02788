#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/drawing/shared_brushes.h"
// A colour index as the RRGGBB value the demo logs and the checks compare
// with screenshot pixels.
inline unsigned long RgbOf(int32_t colour) {
    COLORREF value = 0;
    GetColourOfIndex(colour, &value);
    return (GetRValue(value) << 16) | (GetGValue(value) << 8) | GetBValue(value);
}
