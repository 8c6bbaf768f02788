#include <windows.h>

#include <algorithm>

#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/ticks.h"
#include "menus/main_menu/docking/auto_hide_step.h"
#include "menus/main_menu/docking/main_menu_docking.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "ui/menus/popup_menu.h"
#include "ui/ui_upcalls.h"
#include "ui/window/desktops/desktops.h"

// Auto-hide of the docked bar: pushed off its edge but for a thin line, it
// comes in while the cursor touches it and goes out when the cursor leaves.
// The steps run inside window procedures on whatever fiber is current: they
// never yield or take a lock, they only read the cursor and move the bar.

namespace {

constexpr int32_t kOptionsWord = 8;

bool AutoHides(const MainMenuWindow& window) {
    return window.docked_ && (window.options_ & kMainMenuAutoHide) && window.forms_[kFormDocked];
}

// Fully hidden: all of the band and its frame but a thin line.
int32_t MaxOffsetOf(const MainMenuWindow& window, const RECT& docked) {
    const int32_t band = window.BandHeight();
    const int32_t border = ((docked.bottom - docked.top) - band) / 2;
    return AutoHideMaxOffset(band, border);
}

bool IsTopmost(HWND form) { return (GetWindowLongA(form, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace

void MainMenuWindow::StepAutoHide() {
    HWND form = forms_[kFormDocked];
    if (!AutoHides(*this)) {
        if (autoHideTimer_ && form) KillTimer(form, kAutoHideTimerId);
        autoHideTimer_ = false;
        return;
    }
    const bool bottom = DockedAtBottom(*this);
    const RECT dockedRect = DockedFrameRect(*this);
    const int32_t maxOffset = MaxOffsetOf(*this, dockedRect);
    // Where the bar stands now by its own state (a bar never shown yet may
    // stand anywhere).
    const int32_t standing = autoHideTimer_ ? std::min(autoHideOffset_, maxOffset) : maxOffset;
    const BarRect now = SlideBarRect(ToBar(dockedRect), bottom, standing);
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    const bool fullyShown = autoHideTimer_ && autoHideOffset_ == 0;
    const int32_t word = g_NumericSettings[kOptionsWord];
    const AutoHideInput input = {CurrentTicks(),
                                 InAutoHideSensitiveRect(now, bottom, fullyShown, cursor.x, cursor.y),
                                 g_PopupMenuActive,
                                 (word & kAutoHideDelayBit) != 0,
                                 (word & kAutoHideSlidingBit) != 0,
                                 maxOffset};
    const AutoHideOutcome outcome =
        StepAutoHideOffset(AutoHideState{autoHideOffset_, lastAutoHideStep_, autoHideTimer_}, input);
    autoHideOffset_ = outcome.state.offset;
    lastAutoHideStep_ = outcome.state.lastStep;
    autoHideTimer_ = outcome.state.timerRunning;
    if (outcome.startTimer) SetTimer(form, kAutoHideTimerId, kAutoHideTimerMs, nullptr);
    if (outcome.killTimer) KillTimer(form, kAutoHideTimerId);
    if (outcome.postMouseMove) {
        POINT client = cursor;
        ScreenToClient(form, &client);
        PostMessageA(form, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    }
    const bool topmost = (options_ & kMainMenuAlwaysOnTop) || autoHideTimer_;
    const RECT target = ToRect(SlideBarRect(ToBar(dockedRect), bottom, outcome.shownOffset));
    RECT current;
    if (!GetWindowRect(form, &current) || !EqualRect(&current, &target))
        MoveOwnForm(*this, form, topmost ? HWND_TOPMOST : nullptr, target, topmost ? 0 : SWP_NOZORDER);
    // Hidden and not always on top: back below the topmost windows.
    if (!topmost && IsTopmost(form))
        SetWindowPos(form, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!autoHideTimer_) ActivateNextWindow();
}

void MainMenuWindow::OnCursorMove(int32_t screenX, int32_t screenY) {
    ShowCaptionFor(screenX, screenY);
    // Over another program window a shown bar goes out (its own moves step
    // it already).
    if (!AutoHides(*this) || !autoHideTimer_) return;
    RECT bar;
    const POINT point = {screenX, screenY};
    if (!GetWindowRect(forms_[kFormDocked], &bar) || !PtInRect(&bar, point)) StepAutoHide();
}

bool MainMenuWindow::IsSlidAway() const {
    return docked_ && (options_ & kMainMenuAutoHide) && !(autoHideTimer_ && autoHideOffset_ == 0);
}

namespace {

MainMenuWindow* DockedMenu() {
    MainMenuWindow* window = g_MainMenuWindow;
    return window && window->GetHandle() ? window : nullptr;
}

void StepMenuAutoHide() {
    if (MainMenuWindow* window = DockedMenu()) window->StepAutoHide();
}
void MenuCursorMove(int32_t x, int32_t y) {
    if (MainMenuWindow* window = DockedMenu()) window->OnCursorMove(x, y);
}
void MenuAppBarNotice(WPARAM notice, LPARAM value) {
    if (MainMenuWindow* window = DockedMenu()) window->OnAppBarNotice(notice, value);
}
bool MenuSlidAway() {
    MainMenuWindow* window = DockedMenu();
    return window && window->IsSlidAway();
}
bool MenuAtBottom() {
    MainMenuWindow* window = DockedMenu();
    return window && DockedAtBottom(*window);
}
HBRUSH MenuStripBrush() {
    MainMenuWindow* window = DockedMenu();
    return window ? window->stripBrush_ : nullptr;
}

}  // namespace

void InstallMainMenuDocking() {
    g_UiUpcalls.mainMenuStepAutoHide = StepMenuAutoHide;
    g_UiUpcalls.mainMenuCursorMove = MenuCursorMove;
    g_UiUpcalls.mainMenuAppBarNotice = MenuAppBarNotice;
    g_UiUpcalls.mainMenuSlidAway = MenuSlidAway;
    g_UiUpcalls.mainMenuEdgeBottom = MenuAtBottom;
    g_UiUpcalls.mainMenuStripBrush = MenuStripBrush;
}
