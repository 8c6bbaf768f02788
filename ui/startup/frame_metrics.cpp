/*
 * Measures real popups that are created at 16000, 16000 without being shown, and keeps the results
 * in g_FrameMetrics. MeasureFrameMetrics runs two probes: a bare captioned window, then one with a
 * two-item menu bar that is narrowed until the bar breaks into a second line. A probe that cannot
 * be created leaves the earlier values standing. The main window must exist first, since it owns
 * the probes, and g_ScreenMetrics must already be read, because its caption button height is
 * overwritten here.
 */
#include "ui/startup/frame_metrics.h"

#include <algorithm>

#include "foundation/text/text_table.h"
#include "ui/startup/screen_metrics.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"

FrameMetrics g_FrameMetrics = {27, 46, 18, 6};

namespace {

constexpr int kOffScreen = 16000;
constexpr int kProbeWidth = 400;
constexpr int kProbeHeight = 100;
constexpr DWORD kProbeStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX;
constexpr UINT kFirstProbeItem = 11111;
constexpr int kTextMenuSample = 340;
// The menu bar is narrowed this much at a time until it breaks.
constexpr int kNarrowingStep = 5;
constexpr int kStartSlack = 150;

HWND CreateProbe(HMENU menu, int width) {
    return CreateWindowExA(0, PopupWindowClassName(), "W", kProbeStyle, kOffScreen, kOffScreen, width, kProbeHeight,
                           g_MainWindow, menu, GetModuleHandleA(nullptr), nullptr);
}

// Client top - window top, in screen coordinates.
int32_t ClientTopOffset(HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    return origin.y - frame.top;
}

int32_t MenuTextWidth(const RcString& text) {
    HDC dc = GetDC(nullptr);
    HFONT menuFont = g_UiUpcalls.menuFont();
    HGDIOBJ old = menuFont ? SelectObject(dc, menuFont) : nullptr;
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text.CStr(), text.GetLength(), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

void MeasurePlainFrame(int32_t frameY) {
    HWND probe = CreateProbe(nullptr, kProbeWidth);
    if (!probe) return;
    const int32_t top = ClientTopOffset(probe);
    // With a frame of 4 and a client top of 23, frameHeight becomes 27 (the top plus the bottom
    // frame) and the caption button 23 - 4 - 1 = 18.
    g_FrameMetrics.frameHeight = frameY + top;
    g_FrameMetrics.captionButtonHeight = top - frameY - 1;
    g_ScreenMetrics.captionButtonHeight = g_FrameMetrics.captionButtonHeight;
    DestroyWindow(probe);
}

void MeasureMenuFrame(int32_t frameX, int32_t frameY) {
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, kFirstProbeItem, "A");
    AppendMenuA(menu, MF_STRING, kFirstProbeItem + 1, "A");
    const int32_t sampleWidth = MenuTextWidth(GetText(kTextMenuSample));
    const int32_t base = 3 * frameX + 2 * sampleWidth;
    // oneLineTop is taken at this width, so the slack has to be enough for both items to stand on
    // one line.
    int32_t width = base + kStartSlack;
    HWND probe = CreateProbe(menu, width);
    if (!probe) {
        // No window took the menu over, so it has to be destroyed here.
        DestroyMenu(menu);
        return;
    }
    const int32_t oneLineTop = ClientTopOffset(probe);
    g_FrameMetrics.frameHeightWithMenu = frameY + oneLineTop;
    // Wine breaks the bar later than the narrowing rule assumes, which then
    // answers a spacing too small for bars to hold their items: the padding
    // the system really gives an item is the least spacing taken.
    RECT item = {0, 0, 0, 0};
    GetMenuItemRect(probe, menu, 0, &item);
    const int32_t itemPadding = (item.right - item.left - sampleWidth) / 2;
    // A bar that wraps pushes the client area down, so a changed offset marks the break. When no
    // width breaks it, the earlier spacing stays.
    for (; width > 0; width -= kNarrowingStep) {
        SetWindowPos(probe, nullptr, 0, 0, width, kProbeHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (ClientTopOffset(probe) != oneLineTop) {
            // If the bar breaks at base + 20, the last width that held was base + 25 and the rule
            // gives 25 / 5 = 5; an item padding of 7 would win over it.
            g_FrameMetrics.menuBarItemSpacing = std::max((width - base + kNarrowingStep) / kNarrowingStep, itemPadding);
            break;
        }
    }
    DestroyWindow(probe);  // destroys the menu with it
}

}  // namespace

void MeasureFrameMetrics() {
    const int32_t frameX = GetSystemMetrics(SM_CXFRAME);
    const int32_t frameY = GetSystemMetrics(SM_CYFRAME);
    MeasurePlainFrame(frameY);
    MeasureMenuFrame(frameX, frameY);
}
