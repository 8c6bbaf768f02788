#include "ui/boxes/font_chooser.h"

#include <algorithm>
#include <cstring>

#include "foundation/tasks/tasks.h"
#include "foundation/tasks/worker_threads.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/info_window.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kSmallestPoints = 8;
constexpr int32_t kOffScreen = 16000;
constexpr int32_t kFontParentSize = 200;
constexpr DWORD kFontParentStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX;
constexpr DWORD kWindowFontFlags =
    CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_ANSIONLY | CF_LIMITSIZE | CF_FORCEFONTEXIST;
constexpr DWORD kFixedFontFlags =
    CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FIXEDPITCHONLY | CF_LIMITSIZE | CF_FORCEFONTEXIST;

BOOL CallChooseFont(CHOOSEFONTA* choice) { return ChooseFontA(choice); }

ChooseFontFunction g_ChooseFont = CallChooseFont;

struct FontJob {
    CHOOSEFONTA choice;
    BOOL chosen;
};

// On its own thread: the dialog needs an owner of that thread, kept off the
// screen, so that it stays in front and the program's windows stay usable.
void ChooseFontThreadProc(void* argument) {
    FontJob& job = *static_cast<FontJob*>(argument);
    HWND parent = CreateWindowExA(0, PopupWindowClassName(), kFontParentTitle, kFontParentStyle, kOffScreen,
                                  kOffScreen, kFontParentSize, kFontParentSize, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (parent) SetForegroundWindow(parent);
    job.choice.hwndOwner = parent;
    job.chosen = g_ChooseFont(&job.choice);
    if (parent) DestroyWindow(parent);
    if (g_MainWindow) SetForegroundWindow(g_MainWindow);
}

int32_t BoundPixels() {
    HDC screen = GetDC(nullptr);
    const int32_t pixels =
        MulDiv(FontSizeBoundPoints(GetSystemMetrics(SM_CXSCREEN)), GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return pixels;
}

int ChooseFont(HFONT current, DWORD flags, WindowBase* owner, ChosenFont* chosen) {
    FontJob job = {};
    LOGFONTA font = {};
    if (!current || GetObjectA(current, sizeof(font), &font) == 0) return 0;
    AutoString empty(RcString{});
    empty->InitCStr("");
    auto* blocker = new InfoWindow(empty, owner, false);
    const WindowSerialId blockerId = blocker->GetId();
    // The whole record: the old 60-byte size makes the dialog answer as if
    // cancelled on 64-bit systems, without ever showing.
    job.choice.lStructSize = sizeof(job.choice);
    job.choice.lpLogFont = &font;
    job.choice.Flags = flags;
    job.choice.nFontType = REGULAR_FONTTYPE;
    job.choice.nSizeMin = kSmallestPoints;
    job.choice.nSizeMax = FontSizeBoundPoints(GetSystemMetrics(SM_CXSCREEN));
    AddModalActivity(blockerId, &GetText(kTextFontDialogActivity));
    RunOnOwnThread(ChooseFontThreadProc, &job);
    RemoveModalActivity(blockerId, &GetText(kTextFontDialogActivity));
    if (WindowBase* still = LockWindowBySerial(blockerId)) still->Delete(1);
    if (!job.chosen) return 0;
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
