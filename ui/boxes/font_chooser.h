#pragma once
#include <windows.h>

#include <cstdint>
// Choosing the program's two fonts with the system font dialog. The dialog
// runs on a thread of its own, owned by a hidden window made there, while
// the calling task yields and a hidden info window keeps input away from
// the owner.

class WindowBase;

// What the user chose: the face, the LOGFONT height limited to the size
// bound, and the weight. The caller stores it and re-creates the fonts.
struct ChosenFont {
    char face[LF_FACESIZE];
    int32_t height;
    int32_t weight;
};

// 1 when a font was chosen (then *chosen is filled), 0 when the dialog was
// cancelled or the current font cannot be read.
int ChooseWindowFont(WindowBase* owner, ChosenFont* chosen);
int ChooseFixedFont(WindowBase* owner, ChosenFont* chosen);

// The font dialog as the chooser thread reaches it (tests answer it).
typedef BOOL (*ChooseFontFunction)(CHOOSEFONTA* choice);
void SetChooseFontFunctionForTesting(ChooseFontFunction choose);

// The largest size offered, by screen width: 9, 11 or 14 points.
int32_t FontSizeBoundPoints(int32_t screenWidth);
// A LOGFONT height kept within the bound of pixel height boundPixels: a
// character height (negative) at least -boundPixels, a cell height at most
// 1.5 times it.
int32_t LimitFontHeight(int32_t height, int32_t boundPixels);

constexpr int kTextFontDialogActivity = 166;
constexpr const char* kFontParentTitle = "FontParent";
