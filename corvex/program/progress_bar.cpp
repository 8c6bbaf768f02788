/*
 * Implements a progress bar as a window class that keeps its state in the window itself: range and
 * position in two extra words, the font in a window property. The bar's messages change the words
 * through SetWord, and Paint derives both the filled width and the percentage from them. The class
 * has to be registered before a bar, or a dialog that contains one, is created.
 */
#include "corvex/program/progress_bar.h"

#include <cstdio>

namespace {

// The window's two extra words.
constexpr int kRangeWord = 0;
constexpr int kPositionWord = 2;
constexpr int kExtraBytes = 4;
constexpr WORD kDefaultRange = 100;
constexpr char kFontProperty[] = "ProgFont";
constexpr COLORREF kFillColour = RGB(0, 0, 255);
constexpr COLORREF kEmptyColour = RGB(255, 255, 255);

// An unchanged value returns early and costs no repaint. A changed one invalidates without
// erasing, because Paint covers the whole client area itself.
void SetWord(HWND bar, int offset, WORD value) {
    if (static_cast<WORD>(GetWindowWord(bar, offset)) == value) return;
    SetWindowWord(bar, offset, value);
    InvalidateRect(bar, nullptr, FALSE);
}

// One side of the bar: its part of the rectangle in its background with the
// text in the other colour, clipped to that part.
void PaintSide(HDC dc, const RECT& side, POINT origin, const char* text, int length, COLORREF back, COLORREF ink) {
    if (side.right <= side.left) return;
    SetBkColor(dc, back);
    SetTextColor(dc, ink);
    ExtTextOutA(dc, origin.x, origin.y, ETO_OPAQUE | ETO_CLIPPED, &side, text, length, nullptr);
}

void Paint(HWND bar) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    RECT client;
    GetClientRect(bar, &client);
    long range = static_cast<WORD>(GetWindowWord(bar, kRangeWord));
    if (range == 0) range = 1;
    long position = static_cast<WORD>(GetWindowWord(bar, kPositionWord));
    if (position > range) position = range;
    // The added pixel leaves a sliver of blue even at position 0. With width 300, range 200 and
    // position 50 this gives 300 * 50 / 200 + 1 = 76, and the text shows 25%. At the full position
    // it is one past the width, which the left rectangle cuts off.
    long filled = client.right * position / range + 1;
    char text[16];
    int length = snprintf(text, sizeof text, "%3d%%", static_cast<int>(position * 100 / range));
    HFONT font = static_cast<HFONT>(GetPropA(bar, kFontProperty));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SIZE size;
    GetTextExtentPoint32A(dc, text, length, &size);
    POINT origin = {(client.right - size.cx) / 2, (client.bottom - size.cy) / 2};
    RECT left = {0, 0, filled < client.right ? filled : client.right, client.bottom};
    RECT right = {left.right, 0, client.right, client.bottom};
    // Both sides draw the same text from the same origin, so a digit that straddles the edge is
    // split cleanly between the two colours.
    PaintSide(dc, left, origin, text, length, kFillColour, kEmptyColour);
    PaintSide(dc, right, origin, text, length, kEmptyColour, kFillColour);
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(bar, &paint);
}

LRESULT CALLBACK BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SetWindowWord(bar, kRangeWord, kDefaultRange);
        SetWindowWord(bar, kPositionWord, 0);
        return 0;
    case kBarSetRange:
        SetWord(bar, kRangeWord, static_cast<WORD>(wParam));
        return 0;
    case kBarSetPosition:
        SetWord(bar, kPositionWord, static_cast<WORD>(wParam));
        return 0;
    case kBarAddPosition:
        SetWord(bar, kPositionWord, static_cast<WORD>(GetWindowWord(bar, kPositionWord) + wParam));
        return 0;
    case WM_SETFONT:
        SetPropA(bar, kFontProperty, reinterpret_cast<HANDLE>(wParam));
        if (LOWORD(lParam)) InvalidateRect(bar, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(GetPropA(bar, kFontProperty));
    case WM_PAINT:
        Paint(bar);
        return 0;
    case WM_DESTROY:
        // Only the property is removed; the font stays the property of whoever sent WM_SETFONT.
        RemovePropA(bar, kFontProperty);
        return 0;
    default:
        return DefWindowProcA(bar, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterProgressBarClass(HINSTANCE instance) {
    WNDCLASSA existing;
    // A repeated call succeeds here, where registering the same class again would fail.
    if (GetClassInfoA(instance, kProgressBarClass, &existing)) return true;
    WNDCLASSA bar = {};
    bar.style = CS_HREDRAW | CS_VREDRAW;
    bar.lpfnWndProc = BarProc;
    bar.cbWndExtra = kExtraBytes;
    bar.hInstance = instance;
    bar.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    bar.lpszClassName = kProgressBarClass;
    return RegisterClassA(&bar) != 0;
}
