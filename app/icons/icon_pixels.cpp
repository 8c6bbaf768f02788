/*
 * Converts between Windows icons and the pixel bytes of a cache block. RenderIconPixels draws an
 * icon twice into one bitmap, over black and over white, and gets the mask by comparing the two.
 * IconFromPixels goes the other way: it fills a colour bitmap and a monochrome mask and has
 * Windows make an icon of them. Both work on top-down bitmaps while the cache layout starts with
 * the bottom row, so each turns the row round before calling CachePixel.
 */
#include "app/icons/icon_pixels.h"

#include <cstring>

#include "app/icons/icon_cache_records.h"
#include "foundation/memory/memory_manager.h"

namespace {

constexpr int32_t kColourBytes = 3;
constexpr int32_t kDibBytesPerPixel = 4;
constexpr uint8_t kTransparent = 1;

// A top-down 32-bit section the caller frees; its bits through *bits.
HBITMAP NewSection(HDC dc, int32_t width, int32_t height, uint8_t** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // The minus sign makes the first row in memory the top one, so callers index the bits by y
    // directly.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* section = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &section, nullptr, 0);
    *bits = static_cast<uint8_t*>(section);
    return bitmap;
}

// Index of the pixel at (x, row from the bottom) in the cache layout.
size_t CachePixel(int32_t width, int32_t x, int32_t rowFromBottom) { return size_t(rowFromBottom) * width + x; }

}  // namespace

bool RenderIconPixels(HICON icon, int32_t width, int32_t height, uint8_t* pixels) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    uint8_t* bits = nullptr;
    // The upper half over black gives the colours, the lower half over white
    // tells the transparent pixels: they differ between the two.
    HBITMAP section = NewSection(dc, width, 2 * height, &bits);
    bool drawn = false;
    if (section) {
        HGDIOBJ old = SelectObject(dc, section);
        const size_t half = size_t(width) * height * kDibBytesPerPixel;
        memset(bits, 0, half);
        memset(bits + half, 0xFF, half);
        drawn = DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL) &&
                DrawIconEx(dc, 0, height, icon, width, height, 0, nullptr, DI_NORMAL);
        // GDI may batch drawing calls; without the flush the bits could be read before the icons
        // are in them.
        GdiFlush();
        if (drawn) {
            uint8_t* colour = pixels;
            uint8_t* mask = pixels + size_t(width) * height * kColourBytes;
            for (int32_t y = 0; y < height; ++y) {
                const uint8_t* overBlack = bits + size_t(y) * width * kDibBytesPerPixel;
                const uint8_t* overWhite = overBlack + half;
                for (int32_t x = 0; x < width; ++x) {
                    // In a 16 by 16 icon the pixel at x 3, y 0 goes to 15 * 16 + 3 = 243, in the
                    // last row of the layout.
                    const size_t at = CachePixel(width, x, height - 1 - y);
                    const uint8_t* black = overBlack + size_t(x) * kDibBytesPerPixel;
                    const uint8_t* white = overWhite + size_t(x) * kDibBytesPerPixel;
                    memcpy(colour + at * kColourBytes, black, kColourBytes);
                    // An opaque pixel covers both backgrounds and comes out equal. One that lets
                    // the background through, even partly, differs and counts as wholly
                    // transparent.
                    mask[at] = memcmp(black, white, kColourBytes) != 0 ? kTransparent : 0;
                }
            }
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(section);
    }
    DeleteDC(dc);
    return drawn;
}

HICON IconFromPixels(const uint8_t* pixels, int32_t pixelWidth, int32_t pixelHeight, int32_t width,
                     int32_t height) {
    HDC screen = GetDC(nullptr);
    uint8_t* colourBits = nullptr;
    HBITMAP colour = NewSection(screen, width, height, &colourBits);
    ReleaseDC(nullptr, screen);
    // Monochrome rows are padded to 16 bits; set bits are transparent.
    const int32_t maskStride = ((width + 15) / 16) * 2;
    // A width of 20 gives a stride of ((20 + 15) / 16) * 2 = 4 bytes.
    uint8_t* maskBits = static_cast<uint8_t*>(MemAlloc(ptrdiff_t(maskStride) * height));
    HICON icon = nullptr;
    if (colour && maskBits) {
        memset(colourBits, 0, size_t(width) * height * kDibBytesPerPixel);
        // Everything starts transparent and black, so the margin round a smaller picture needs no
        // work. The colour must stay black there: Windows would combine another one with the
        // screen behind it.
        memset(maskBits, 0xFF, size_t(maskStride) * height);
        const uint8_t* mask = pixels + size_t(pixelWidth) * pixelHeight * kColourBytes;
        // Negative when the picture is wider than the icon: 48 pixels in 32 give (32 - 48) / 2 =
        // -8, and the loop skips 8 columns on each side.
        const int32_t left = (width - pixelWidth) / 2;
        const int32_t top = (height - pixelHeight) / 2;
        for (int32_t y = 0; y < pixelHeight; ++y) {
            const int32_t row = top + y;
            if (row < 0 || row >= height) continue;
            for (int32_t x = 0; x < pixelWidth; ++x) {
                const int32_t column = left + x;
                if (column < 0 || column >= width) continue;
                const size_t at = CachePixel(pixelWidth, x, pixelHeight - 1 - y);
                if (mask[at] == kTransparent) continue;
                memcpy(colourBits + (size_t(row) * width + column) * kDibBytesPerPixel, pixels + at * kColourBytes,
                       kColourBytes);
                // The leftmost pixel is the highest bit of its byte: column 10 clears 0x80 >> 2 =
                // 0x20 in byte 1.
                maskBits[size_t(row) * maskStride + column / 8] &= uint8_t(~(0x80 >> (column % 8)));
            }
        }
        HBITMAP maskBitmap = CreateBitmap(width, height, 1, 1, maskBits);
        if (maskBitmap) {
            ICONINFO info = {TRUE, 0, 0, maskBitmap, colour};
            // Windows copies both bitmaps into the icon, so they are deleted here whether or not
            // it was made.
            icon = CreateIconIndirect(&info);
            DeleteObject(maskBitmap);
        }
    }
    MemFree(maskBits);
    if (colour) DeleteObject(colour);
    return icon;
}
