/*
 * Copies the window's rectangle from the screen into a bitmap, reads that back as 24-bit rows and
 * writes two headers and the pixels to the file. Because the source is the screen, a window lying
 * on top appears in the picture too.
 */
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

// Writes what the screen shows of a window (its frame included) as a
// 24-bit BMP file, for looking at a test's window afterwards. False when
// the picture could not be taken or written.
inline bool SaveWindowPicture(HWND window, const std::string& path) {
    RECT frame;
    if (!GetWindowRect(window, &frame)) return false;
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0) return false;
    // Lets a pending repaint happen first, so that the copy does not show stale content.
    UpdateWindow(window);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, old);
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    // A positive height means rows from the bottom up.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // BMP rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(size_t(stride) * size_t(height));
    const int lines = GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // Checked after the handles are released, so a failed read leaks none.
    if (lines != height) return false;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = DWORD(file.bfOffBits + pixels.size());
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = fwrite(&file, sizeof(file), 1, out) == 1 && fwrite(&info, sizeof(info), 1, out) == 1 &&
                         fwrite(pixels.data(), pixels.size(), 1, out) == 1;
    // fclose comes first so that the file is closed even after a failed write.
    return fclose(out) == 0 && written;
}
