/*
 * Makes the shared brushes of the configured colours: RecreateColorBrush asks g_DisplayColourCount
 * about the screen, lets WantedColourOf pick the colour from the settings and passes it to
 * SetConfiguredBrush.
 */
#include "ui/startup/colour_brushes.h"

#include "ui/drawing/shared_brushes.h"
#include "ui/startup/ui_settings.h"

int64_t (*g_DisplayColourCount)(HDC dc) = MeasureDisplayColourCount;

namespace {

constexpr int64_t kSixteenColours = 16;
constexpr COLORREF kSixteenColourMark = RGB(0, 255, 255);

bool IsDefault(int32_t index, const RgbColour& colour) {
    const RgbColour standard = DefaultColour(index);
    return colour.red == standard.red && colour.green == standard.green && colour.blue == standard.blue;
}

}  // namespace

int64_t MeasureDisplayColourCount(HDC dc) {
    const int bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
    // One plane of 32 bits gives 4294967296, too large for 32 bits; from 62 bits on the result is
    // capped instead of shifted towards the sign bit.
    return bits >= 62 ? INT64_MAX : int64_t(1) << bits;
}

COLORREF WantedColourOf(int32_t index, int64_t displayColours) {
    const RgbColour& colour = g_UiSettings.colours[index];
    // Only the unchanged default is replaced; a colour set to anything else is used as it is.
    if (index == kColourMarkedBackground && IsDefault(index, colour) && displayColours == kSixteenColours)
        return kSixteenColourMark;
    return RGB(colour.red, colour.green, colour.blue);
}

bool RecreateColorBrush(int32_t index) {
    if (index < kColourMarkedBackground || index > kColourDisabledText) return false;
    HDC screen = GetDC(nullptr);
    const int64_t displayColours = g_DisplayColourCount(screen);
    ReleaseDC(nullptr, screen);
    SetConfiguredBrush(index, WantedColourOf(index, displayColours));
    return g_SharedBrushes[index] != nullptr;
}
