/*
 * Makes drawable rectangles of GDI bitmaps and copies them to a device context. A cell from a
 * resource or NewBitmap owns its bitmap, while FromCell borrows the strip's handle, so the strip
 * must outlive those cells. Draw uses the shared memory context if one is set.
 */
#include "app/icons/bitmap_cell.h"

#include "foundation/tasks/task_error.h"

namespace {

constexpr int32_t kErrorResources = 3;
HDC g_DrawingDc;

BitmapCell* NewCell(HBITMAP bitmap, bool owns, int32_t x, int32_t y, int32_t width, int32_t height, int32_t maskX,
                    int32_t maskY) {
    return new BitmapCell{bitmap, owns, x, y, maskX, maskY, width, height};
}

}  // namespace

void SetBitmapCellDrawingDc(HDC memoryDc) { g_DrawingDc = memoryDc; }

BitmapCell* BitmapCell::FromResource(HINSTANCE instance, int32_t resourceId) {
    HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(resourceId));
    BITMAP size = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof size, &size)) {
        // A bitmap that loaded but could not be measured is freed here, as no cell will own it.
        if (bitmap) DeleteObject(bitmap);
        SetTaskError(kErrorBitmapMissing);
        return nullptr;
    }
    return NewCell(bitmap, true, 0, 0, size.bmWidth, size.bmHeight, kNoMask, kNoMask);
}

BitmapCell* BitmapCell::FromCell(const BitmapCell& strip, int32_t imageX, int32_t imageY, int32_t width,
                                 int32_t height, int32_t maskX, int32_t maskY) {
    return NewCell(strip.bitmap, false, imageX, imageY, width, height, maskX, maskY);
}

BitmapCell* BitmapCell::NewBitmap(HDC compatibleWith, int32_t width, int32_t height) {
    HBITMAP bitmap = CreateCompatibleBitmap(compatibleWith, width, height);
    if (!bitmap) {
        SetTaskError(kErrorResources);
        return nullptr;
    }
    return NewCell(bitmap, true, 0, 0, width, height, kNoMask, kNoMask);
}

void BitmapCell::Destroy() {
    if (ownsBitmap && bitmap) DeleteObject(bitmap);
    // The cell must come from new, as NewCell makes it, and must not be used afterwards.
    delete this;
}

void BitmapCell::Draw(HDC dc, int32_t x, int32_t y, intptr_t rasterOperation) const {
    HDC source = g_DrawingDc ? g_DrawingDc : CreateCompatibleDC(dc);
    HGDIOBJ previous = source ? SelectObject(source, bitmap) : nullptr;
    if (previous && previous != HGDI_ERROR) {
        if (rasterOperation != kDrawMaskAndImage) {
            BitBlt(dc, x, y, width, height, source, imageX, imageY, DWORD(rasterOperation));
        } else if (maskX != kNoMask) {
            // AND with the mask clears the shape's pixels, then OR puts the image in. For a target
            // byte 0x55, mask 0xFF and image 0 leave 0x55, while mask 0 and image 0xC0 give 0xC0;
            // the image must therefore be black outside the shape.
            BitBlt(dc, x, y, width, height, source, maskX, maskY, SRCAND);
            BitBlt(dc, x, y, width, height, source, imageX, imageY, SRCPAINT);
        } else {
            BitBlt(dc, x, y, width, height, source, imageX, imageY, SRCAND);
        }
        // GDI lets a bitmap be selected into one context at a time, so it is taken out again for
        // the next drawing.
        SelectObject(source, previous);
    }
    // The shared context stays alive; one made for this call is deleted, even if selecting failed.
    if (source && source != g_DrawingDc) DeleteDC(source);
}
