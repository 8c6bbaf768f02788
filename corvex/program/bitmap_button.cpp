/*
 * Paints an owner-drawn button from a bitmap resource: background, centred picture, optional
 * frame, then the focus rectangle, each over the one before. It keeps nothing between calls; the
 * bitmap is loaded and deleted on every draw.
 */
#include "corvex/program/bitmap_button.h"

namespace {

// A pressed button's picture moves one pixel down and right.
constexpr int kPressedShift = 1;
// The focus rectangle stands inside the frame.
constexpr int kFocusInset = 2;

// A one-pixel black frame just inside the area.
void DrawFrame(HDC dc, const RECT& area) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // FillRect leaves out the right and bottom edges of a rectangle, so the last column is right -
    // 1 and the last row bottom - 1.
    const RECT edges[] = {{area.left, area.top, area.right, area.top + 1},
                          {area.left, area.bottom - 1, area.right, area.bottom},
                          {area.left, area.top, area.left + 1, area.bottom},
                          {area.right - 1, area.top, area.right, area.bottom}};
    for (const RECT& edge : edges) FillRect(dc, &edge, black);
}

}  // namespace

bool DrawBitmapButton(HINSTANCE instance, const DRAWITEMSTRUCT& item, bool framed) {
    // The control's id doubles as the resource id of its bitmap. Without one, false is returned
    // before anything is drawn.
    HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(item.CtlID));
    if (!bitmap) return false;
    HDC dc = item.hDC;
    RECT area = item.rcItem;
    // The whole area is cleared so that no pixels remain from the picture's shifted position or an
    // earlier focus rectangle.
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    BITMAP size = {};
    GetObjectA(bitmap, sizeof size, &size);
    int shift = (item.itemState & ODS_SELECTED) ? kPressedShift : 0;
    // A 24-pixel picture in a 75-pixel button starts 25 pixels in, or 26 when pressed.
    int x = area.left + (area.right - area.left - size.bmWidth) / 2 + shift;
    int y = area.top + (area.bottom - area.top - size.bmHeight) / 2 + shift;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(dc, x, y, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
    // GDI can't delete a bitmap that is still selected into a device context, so the old one goes
    // back first.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
    if (framed) DrawFrame(dc, area);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = {area.left + kFocusInset, area.top + kFocusInset, area.right - kFocusInset,
                      area.bottom - kFocusInset};
        DrawFocusRect(dc, &focus);
    }
    return true;
}
