/*
 * Lets the user pick the window font or the fixed font, starting from the one in use, and hands
 * back face, height and weight. The two public choosers differ only in font and flags and meet in
 * ChooseFont, which fills the request, has ChooseFontWithParent run on the dialog's thread and
 * copies the answer out. Sizes are bounded twice, by points in the dialog and in pixels
 * afterwards.
 */
#include "ui/boxes/font_chooser.h"

#include <algorithm>
#include <cstring>

#include "ui/boxes/system_dialog_thread.h"
#include "ui/drawing/ui_fonts.h"

namespace {

constexpr int32_t kSmallestPoints = 8;
constexpr DWORD kWindowFontFlags =
    CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_ANSIONLY | CF_LIMITSIZE | CF_FORCEFONTEXIST;
constexpr DWORD kFixedFontFlags =
    CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FIXEDPITCHONLY | CF_LIMITSIZE | CF_FORCEFONTEXIST;

BOOL CallChooseFont(CHOOSEFONTA* choice) { return ChooseFontA(choice); }

ChooseFontFunction g_ChooseFont = CallChooseFont;

BOOL ChooseFontWithParent(HWND parent, void* job) {
    CHOOSEFONTA& choice = *static_cast<CHOOSEFONTA*>(job);
    choice.hwndOwner = parent;
    return g_ChooseFont(&choice);
}

// MulDiv rounds to the nearest number: 14 points at 96 dots per inch give 19 pixels.
int32_t BoundPixels() {
    HDC screen = GetDC(nullptr);
    const int32_t pixels =
        MulDiv(FontSizeBoundPoints(GetSystemMetrics(SM_CXSCREEN)), GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return pixels;
}

int ChooseFont(HFONT current, DWORD flags, WindowBase* owner, ChosenFont* chosen) {
    CHOOSEFONTA choice = {};
    LOGFONTA font = {};
    // This record is both the dialog's first selection and the place its answer is written to, so
    // it has to be read before the dialog runs.
    if (!current || GetObjectA(current, sizeof(font), &font) == 0) return 0;
    // The whole record: the old 60-byte size makes the dialog answer as if
    // cancelled on 64-bit systems, without ever showing.
    choice.lStructSize = sizeof(choice);
    choice.lpLogFont = &font;
    choice.Flags = flags;
    choice.nFontType = REGULAR_FONTTYPE;
    choice.nSizeMin = kSmallestPoints;
    choice.nSizeMax = FontSizeBoundPoints(GetSystemMetrics(SM_CXSCREEN));
    if (!RunSystemDialogOnOwnThread(owner, kFontParentTitle, kTextFontDialogActivity, ChooseFontWithParent, &choice))
        return 0;
    // strncpy writes no terminator when the name fills the count, so the last byte is set by hand.
    strncpy(chosen->face, font.lfFaceName, LF_FACESIZE - 1);
    chosen->face[LF_FACESIZE - 1] = 0;
    chosen->height = LimitFontHeight(font.lfHeight, BoundPixels());
    chosen->weight = font.lfWeight;
    return 1;
}

}  // namespace

int32_t FontSizeBoundPoints(int32_t screenWidth) {
    if (screenWidth < 800) return 9;
    return screenWidth < 1024 ? 11 : 14;
}

// With a bound of 19, -30 becomes -19 and a cell height of 40 becomes 28 (19 * 3 / 2 in whole
// numbers).
int32_t LimitFontHeight(int32_t height, int32_t boundPixels) {
    if (height < 0) return std::max(height, -boundPixels);
    return std::min(height, boundPixels * 3 / 2);
}

int ChooseWindowFont(WindowBase* owner, ChosenFont* chosen) {
    return ChooseFont(g_WindowFont, kWindowFontFlags, owner, chosen);
}

int ChooseFixedFont(WindowBase* owner, ChosenFont* chosen) {
    return ChooseFont(g_FixedFont, kFixedFontFlags, owner, chosen);
}

void SetChooseFontFunctionForTesting(ChooseFontFunction choose) { g_ChooseFont = choose ? choose : CallChooseFont; }
