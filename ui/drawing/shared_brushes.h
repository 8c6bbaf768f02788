#pragma once
#include <windows.h>

#include <cstdint>
// The program-wide brush table: every colour the drawing layer uses is named
// by a small index into it, so that a change of the system colours or of the
// configured colours repaints everything from the same records.

enum ColourIndex : int32_t {
    kColourMarkedBackground = 0,
    kColourCurrentMarkedBackground = 1,
    kColourCurrentBackground = 2,
    kColourDisabledText = 3,
    kColourScrollTrack = 4,
    kColourTreeDots = 5,
    kColourPlusBox = 6,
    kColourMinusBox = 7,
    kColourExclamationBox = 8,
    kColourWindowText = 9,
    kColourButtonFace = 10,
    kColourWindow = 11,
    kColourHighlight = 12,
    kColourButtonHighlight = 13,
    kColourButtonShadow = 14,
    kColour3dLight = 15,
    kColour3dDarkShadow = 16,
    kColourWhite = 17,
    kColourBlack = 18,
};

constexpr int32_t kSharedBrushCount = 19;
// "No colour": a transparent text background, or "keep" in SetColors.
constexpr int32_t kNoColour = -1;

extern HBRUSH g_SharedBrushes[kSharedBrushCount];

// (Re)builds the pattern bitmaps and the brushes of the system colours.
void CreateSharedBrushes();
// The configurable solid colours and the stock brushes; start-up fills them
// before the first drawing, later from the configuration.
void SetConfiguredBrush(int32_t index, COLORREF colour);
void FreeSharedBrushes();

// The colour of an index's brush; false when it cannot be read.
bool GetColourOfIndex(int32_t index, COLORREF* colour);

// Fills the inclusive rectangle; pattern brushes are aligned to its corner
// so that a box glyph closes at any position.
void FillWithBrush(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour);
// Nothing is drawn when the text colour cannot be read.
void TextOutColored(HDC dc, int32_t x, int32_t y, const char* text, int32_t length,
                    int32_t textColour, int32_t backgroundColour);
// An XOR frame: drawing the same frame twice removes it.
void DrawFocusFrame(HDC dc, const RECT& frame);
