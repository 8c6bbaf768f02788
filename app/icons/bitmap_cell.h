#pragma once
#include <windows.h>

#include <cstdint>
// A rectangle of a bitmap strip, drawn on its own: the controls' glyphs and
// the letters of the bitmap font are cells of one strip that owns the
// bitmap; the cells only refer to it.

constexpr int32_t kNoMask = -1;
// Raster operation of BitmapCell::Draw: the mask (when the cell has one)
// with AND, then the image with OR, so that only the shape is drawn.
constexpr intptr_t kDrawMaskAndImage = -1;
// Task error when a bitmap resource cannot be loaded or measured.
constexpr int32_t kErrorBitmapMissing = 11001;

struct BitmapCell {
    HBITMAP bitmap;
    bool ownsBitmap;
    int32_t imageX, imageY;
    int32_t maskX, maskY;  // kNoMask: none
    int32_t width, height;

    // The whole bitmap of a resource, owning it; null with task error 11001
    // when it cannot be loaded or measured.
    static BitmapCell* FromResource(HINSTANCE instance, int32_t resourceId);
    // A cell of another cell's bitmap, sharing it.
    static BitmapCell* FromCell(const BitmapCell& strip, int32_t imageX, int32_t imageY, int32_t width,
                                int32_t height, int32_t maskX = kNoMask, int32_t maskY = kNoMask);
    // A new bitmap compatible with a device context, owned; null with task
    // error 3 when the system has none to give.
    static BitmapCell* NewBitmap(HDC compatibleWith, int32_t width, int32_t height);
    // Frees the cell, and its bitmap when it owns it.
    void Destroy();
    // Draws the image at x, y with a raster operation, or kDrawMaskAndImage;
    // draws nothing when the bitmap cannot be selected.
    void Draw(HDC dc, int32_t x, int32_t y, intptr_t rasterOperation) const;
};

// The memory device context cells are selected into for drawing (the user
// interface's one, set at its start); without one each drawing makes its own.
void SetBitmapCellDrawingDc(HDC memoryDc);
