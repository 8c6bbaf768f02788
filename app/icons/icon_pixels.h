#pragma once
#include <windows.h>

#include <cstdint>
// An icon's pixels in the layout of an icon cache block: w·h colour bytes of
// three (blue, green, red, drawn over black, bottom row first, no row
// padding), then w·h mask bytes (1 transparent, 0 opaque). Equal pictures
// give equal bytes, which is how equal file icons are found.

// Renders an icon of width × height into pixels (IconPixelBytes of the size);
// false when the system gives no bitmap.
bool RenderIconPixels(HICON icon, int32_t width, int32_t height, uint8_t* pixels);
// An icon of the given size with the pixels centred in it (cut when larger);
// null when the system cannot make it.
HICON IconFromPixels(const uint8_t* pixels, int32_t pixelWidth, int32_t pixelHeight, int32_t width,
                     int32_t height);
