/*
 * Holds the table of GDI brushes that drawing code addresses by colour index, and the fill, text
 * and focus-frame helpers that use it. CreateSharedBrushes draws small bitmaps, makes pattern
 * brushes from them and adds the system and stock brushes; SetConfiguredBrush fills the first four
 * entries. The helpers read the table at each call, so a rebuilt brush takes effect with the next
 * drawing. Indexes 0 to 8 are owned here and deleted, while the later ones belong to the system.
 */
#include "ui/drawing/shared_brushes.h"

HBRUSH g_SharedBrushes[kSharedBrushCount];

namespace {

constexpr int32_t kPatternSize = 8;
constexpr int32_t kFirstPatternBrush = kColourScrollTrack;
constexpr int32_t kPatternCount = 5;
constexpr int32_t kFirstSystemBrush = kColourWindowText;

// Kept beside the brushes made from them, so that a rebuild or FreeSharedBrushes can delete them.
HBITMAP g_PatternBitmaps[kPatternCount];

enum GlyphMark { kGlyphPlus = 1, kGlyphMinus = 2, kGlyphExclamation = 3 };

void DrawChecker8x8(HBITMAP bitmap, HDC dc, COLORREF a, COLORREF b) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < kPatternSize; ++y)
        for (int x = 0; x < kPatternSize; ++x) SetPixel(dc, x, y, (x + y) % 2 ? a : b);
    // A bitmap can be selected into only one device context and cannot be deleted while selected,
    // so it is released before the next use.
    SelectObject(dc, old);
}

// Only row 0 and column 0 carry the border. The pattern repeats every 8 pixels, so a 9 by 9 fill
// shows them again at row 8 and column 8, which closes the box. The marks span 2 to 6 and are
// centred on 4, the middle of those 9 pixels.
void DrawGlyph8x8(HBITMAP bitmap, HDC dc, COLORREF fill, COLORREF border, COLORREF mark, GlyphMark type) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < kPatternSize; ++y)
        for (int x = 0; x < kPatternSize; ++x) SetPixel(dc, x, y, x == 0 || y == 0 ? border : fill);
    if (type == kGlyphPlus || type == kGlyphMinus)
        for (int i = 2; i <= 6; ++i) SetPixel(dc, i, 4, mark);
    if (type == kGlyphPlus)
        for (int i = 2; i <= 6; ++i) SetPixel(dc, 4, i, mark);
    if (type == kGlyphExclamation) {
        // Rows 2 to 4 form the stroke, row 5 stays empty and row 6 is the dot.
        static const int kRows[] = {2, 3, 4, 6};
        for (int y : kRows) SetPixel(dc, 4, y, mark);
    }
    SelectObject(dc, old);
}

// The scroll track also has a pattern brush but is left out: its checker stays anchored at the
// origin, so neighbouring fills join without a seam.
bool IsPatternBrush(int32_t index) { return index >= kColourTreeDots && index <= kColourExclamationBox; }
bool IsStockBrush(int32_t index) { return index == kColourWhite || index == kColourBlack; }

}  // namespace

void CreateSharedBrushes() {
    // Covers indexes 4 to 16. The configured brushes 0 to 3 survive a rebuild, and the stock
    // brushes are simply fetched again below.
    for (int i = kFirstPatternBrush; i <= kColour3dDarkShadow; ++i) {
        // System-colour brushes belong to the system and are never deleted.
        if (i < kFirstSystemBrush && g_SharedBrushes[i]) DeleteObject(g_SharedBrushes[i]);
        g_SharedBrushes[i] = nullptr;
    }
    for (HBITMAP& bitmap : g_PatternBitmaps) {
        if (bitmap) DeleteObject(bitmap);
        bitmap = nullptr;
    }
    HDC screen = GetDC(nullptr);
    // Made from the screen's context: a new memory context holds a monochrome bitmap, and bitmaps
    // compatible with it would lose their colours.
    for (HBITMAP& bitmap : g_PatternBitmaps) bitmap = CreateCompatibleBitmap(screen, kPatternSize, kPatternSize);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    DrawChecker8x8(g_PatternBitmaps[0], memory, GetSysColor(COLOR_SCROLLBAR), GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawChecker8x8(g_PatternBitmaps[1], memory, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW));
    const COLORREF fill = GetSysColor(COLOR_WINDOW);
    const COLORREF border = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    DrawGlyph8x8(g_PatternBitmaps[2], memory, fill, border, text, kGlyphPlus);
    DrawGlyph8x8(g_PatternBitmaps[3], memory, fill, border, text, kGlyphMinus);
    DrawGlyph8x8(g_PatternBitmaps[4], memory, fill, border, RGB(255, 0, 0), kGlyphExclamation);
    // The bitmap order must follow ColourIndex: bitmap 2, the plus box, lands at index 4 + 2 = 6,
    // kColourPlusBox.
    for (int i = 0; i < kPatternCount; ++i) g_SharedBrushes[kFirstPatternBrush + i] = CreatePatternBrush(g_PatternBitmaps[i]);
    DeleteDC(memory);
    // In the order of ColourIndex from kColourWindowText to kColour3dDarkShadow; the two lists
    // must change together.
    static const int kSystemColours[] = {COLOR_WINDOWTEXT, COLOR_BTNFACE,    COLOR_WINDOW,     COLOR_HIGHLIGHT,
                                         COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    for (int i = 0; i < 8; ++i) g_SharedBrushes[kFirstSystemBrush + i] = GetSysColorBrush(kSystemColours[i]);
    g_SharedBrushes[kColourWhite] = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    g_SharedBrushes[kColourBlack] = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

void SetConfiguredBrush(int32_t index, COLORREF colour) {
    // Other indexes are ignored, since the delete below must not reach a system or stock brush.
    if (index < kColourMarkedBackground || index > kColourDisabledText) return;
    if (g_SharedBrushes[index]) DeleteObject(g_SharedBrushes[index]);
    HDC screen = GetDC(nullptr);
    g_SharedBrushes[index] = CreateSolidBrush(GetNearestColor(screen, colour));
    ReleaseDC(nullptr, screen);
}

void FreeSharedBrushes() {
    for (int i = 0; i < kSharedBrushCount; ++i) {
        // System and stock entries are only cleared, not deleted.
        if (g_SharedBrushes[i] && i < kFirstSystemBrush) DeleteObject(g_SharedBrushes[i]);
        g_SharedBrushes[i] = nullptr;
    }
    for (HBITMAP& bitmap : g_PatternBitmaps) {
        if (bitmap) DeleteObject(bitmap);
        bitmap = nullptr;
    }
}

// Gives a useful colour for solid brushes only, because a pattern brush has no single colour. On
// failure *colour is left as it was.
bool GetColourOfIndex(int32_t index, COLORREF* colour) {
    if (index < 0 || index >= kSharedBrushCount || !g_SharedBrushes[index]) return false;
    LOGBRUSH brush;
    if (GetObjectA(g_SharedBrushes[index], sizeof(brush), &brush) != sizeof(brush)) return false;
    *colour = brush.lbColor;
    return true;
}

void FillWithBrush(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour) {
    if (colour < 0 || colour >= kSharedBrushCount || !g_SharedBrushes[colour]) return;
    HBRUSH brush = g_SharedBrushes[colour];
    // Makes GDI take up the new origin when the brush is selected next, so this and SetBrushOrgEx
    // must come before SelectObject. Stock brushes must not be unrealized.
    if (!IsStockBrush(colour)) UnrealizeObject(brush);
    if (IsPatternBrush(colour))
        SetBrushOrgEx(dc, left, top, nullptr);
    else
        SetBrushOrgEx(dc, 0, 0, nullptr);
    HGDIOBJ old = SelectObject(dc, brush);
    // The edges are inclusive: left 10 and right 18 fill 9 pixels.
    PatBlt(dc, left, top, right - left + 1, bottom - top + 1, PATCOPY);
    SelectObject(dc, old);
}

void TextOutColored(HDC dc, int32_t x, int32_t y, const char* text, int32_t length, int32_t textColour,
                    int32_t backgroundColour) {
    COLORREF foreground;
    if (!GetColourOfIndex(textColour, &foreground)) return;
    SetTextColor(dc, foreground);
    COLORREF background;
    // An unreadable background falls back to transparent, while an unreadable text colour has
    // already ended the call. Colours and mode stay set on the device context.
    if (backgroundColour == kNoColour || !GetColourOfIndex(backgroundColour, &background)) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, background);
    }
    TextOutA(dc, x, y, text, length);
}

// The focus rectangle depends on the text and background colours of the device context. Both are
// set on each call, so that the second drawing inverts the same pixels as the first.
void DrawFocusFrame(HDC dc, const RECT& frame) {
    COLORREF face = 0, black = 0;
    GetColourOfIndex(kColourButtonFace, &face);
    GetColourOfIndex(kColourBlack, &black);
    SetTextColor(dc, face);
    SetBkColor(dc, black);
    SetBkMode(dc, OPAQUE);
    DrawFocusRect(dc, &frame);
}
