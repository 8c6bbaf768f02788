#pragma once
#include <windows.h>

#include <cstdint>
// The brushes of the four configured colours (entries 0 to 3 of the brush
// table), made from the colour settings. On a 16-colour display the default
// light-blue mark colour would dither to grey, so it becomes cyan there.

// 2 to the power planes x bits per pixel of a device context. Tests replace
// it to stand for a display the test machine does not have.
extern int64_t (*g_DisplayColourCount)(HDC dc);
int64_t MeasureDisplayColourCount(HDC dc);

// The colour asked of the display for configured colour index on a display
// of that many colours (the display then gives its nearest).
COLORREF WantedColourOf(int32_t index, int64_t displayColours);
// Deletes and recreates the brush of colour index 0 to 3 from the colour
// settings (also after a colour setting changed); false when the system
// gives no brush.
bool RecreateColorBrush(int32_t index);
