/*
 * Copies a window's pixels through a memory DC into a DIB section and sends its bits to disk
 * behind the two BMP headers; when the file can't be opened, nothing is written and nothing is
 * reported.
 */
#pragma once
#include <windows.h>

#include <cstdio>

#include "ui/window/window_base.h"
// The screenshots the copy windows' tests keep in their build folder.

// Writes the window's client area as a 24-bit BMP into the test's folder.
inline void KeepScreenshot(WindowBase* window, const char* name) {
    const int32_t width = window->GetClientWidth();
    const int32_t height = window->GetClientHeight();
    HDC memory = CreateCompatibleDC(window->GetDc());
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // Positive, so the rows lie bottom-up, the order a BMP file takes.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, window->GetDc(), 0, 0, SRCCOPY);
    // The blit may still be batched; it must be finished before bits is read directly.
    GdiFlush();
    // Rows are padded to four bytes: width 5 gives 15, stored as 16.
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4d42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + imageBytes;
    if (FILE* out = std::fopen(name, "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
        std::fwrite(bits, 1, imageBytes, out);
        std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
}
