#include <windows.h>
#include <shellapi.h>

#include "foundation/text/rc_string.h"
#include "foundation/text/text_table.h"
#include "menus/main_menu/docking/app_bar_geometry.h"
#include "menus/main_menu/docking/app_bar_shell.h"
#include "menus/main_menu/docking/main_menu_docking.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "ui/boxes/error_box.h"

// Docking at the top or bottom screen edge as an application bar of the
// shell: the docked form replaces the normal form, the shell is told where
// the bar stands, and (only always on top) the bar's space is reserved.

namespace {

constexpr int kTextAutoHideTaken = 1670;
constexpr int kTextEdgeBottom = 1671;
constexpr int kTextEdgeTop = 1672;
constexpr int kTextDockedWithoutAutoHide = 1673;
constexpr int kTextOk = 1;

constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

UINT EdgeOf(const MainMenuWindow& window) { return DockedAtBottom(window) ? ABE_BOTTOM : ABE_TOP; }
HWND ZOrderOf(const MainMenuWindow& window) {
    return (window.options_ & kMainMenuAlwaysOnTop) ? HWND_TOPMOST : HWND_NOTOPMOST;
}

// Another bar already hides itself at this edge: the user is told, and the
// window docks without auto-hide.
void ShowAutoHideTaken(bool bottom) {
    AutoString text(ConcatStr(GetText(kTextAutoHideTaken), GetText(bottom ? kTextEdgeBottom : kTextEdgeTop)));
    AppendStr(text.Get(), GetText(kTextDockedWithoutAutoHide));
    const int buttons[] = {kTextOk};
    ShowComposedErrorBox(kTextAutoHideTaken, text.CStr(), buttons, 1);
}

// The frame's rectangle from the docked form's client band.
RECT FramedRect(HWND docked, const BarRect& band) {
    RECT rect = ToRect(band);
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(docked, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(docked, GWL_EXSTYLE)));
    return rect;
}

// The system has sized the docked form: it is laid out at its new client
// size without a size task of its own.
void LayOutAtClientSize(MainMenuWindow& window, HWND docked) {
    RECT client;
    GetClientRect(docked, &client);
    window.Resize(client.right, client.bottom, kResizeKeepFrame);
}

}  // namespace

RECT DockedFrameRect(const MainMenuWindow& window) {
    const BarRect band = WantedBandRect(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                        window.BandHeight(), DockedAtBottom(window));
    return FramedRect(window.forms_[kFormDocked], band);
}

void MoveOwnForm(MainMenuWindow& window, HWND form, HWND after, const RECT& rect, UINT flags) {
    window.ownMove_ = true;
    window.internalResize_ = true;
    SetWindowPos(form, after, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 flags | SWP_NOACTIVATE);
    window.internalResize_ = false;
    window.ownMove_ = false;
}

int MainMenuWindow::DockAppBar() {
    if (docked_) return 1;
    HWND docked = forms_[kFormDocked];
    if (!docked) return 0;
    HWND current = forms_[currentForm_];
    RECT frame;
    if (currentForm_ != kFormDocked && current && GetWindowRect(current, &frame))
        rememberedRect_ = {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
    APPBARDATA data = MakeAppBarData(docked, EdgeOf(*this));
    if (options_ & kMainMenuAutoHide) {
        data.lParam = TRUE;
        if (!g_AppBarMessage(ABM_SETAUTOHIDEBAR, &data)) {
            ShowAutoHideTaken(DockedAtBottom(*this));
            options_ &= ~static_cast<uint32_t>(kMainMenuAutoHide);
        }
    }
    if (!(options_ & kMainMenuAutoHide)) {
        data.lParam = 0;
        if (!g_AppBarMessage(ABM_NEW, &data)) return 0;
    }
    if (currentForm_ != kFormDocked) {
        if (current) ShowWindow(current, SW_HIDE);
        SwitchForm(kFormDocked);
    }
    docked_ = true;
    dockingPending_ = false;
    autoHideTimer_ = false;
    UpdateAppBar();
    if (!IsWindowVisible(docked)) ShowWindow(docked, SW_SHOWNOACTIVATE);
    SetWindowPos(docked, ZOrderOf(*this), 0, 0, 0, 0, kKeepPlace);
    return 1;
}

void MainMenuWindow::UndockAppBar(intptr_t, intptr_t keepHidden) {
    HWND docked = forms_[kFormDocked];
    if (docked_) {
        ShowWindow(docked, SW_HIDE);
        if (autoHideTimer_) KillTimer(docked, kAutoHideTimerId);
        autoHideTimer_ = false;
        APPBARDATA data = MakeAppBarData(docked, EdgeOf(*this));
        if (options_ & kMainMenuAutoHide) {
            data.lParam = FALSE;
            g_AppBarMessage(ABM_SETAUTOHIDEBAR, &data);
        } else {
            g_AppBarMessage(ABM_REMOVE, &data);
        }
        docked_ = false;
        // Undocked while its options still dock it (the program minimises
        // itself): it stays an application bar to be docked again.
        dockingPending_ = !keepHidden && MainMenuIsDockedBy(options_);
    }
    RECT frame;
    HWND current = forms_[currentForm_];
    if (currentForm_ != kFormDocked && current) {
        if (GetWindowRect(current, &frame))
            rememberedRect_ = {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
        ShowWindow(current, SW_HIDE);
    }
    SwitchForm((options_ & kMainMenuNoMenuBar) ? kFormWithoutMenuBar : kFormWithMenuBar);
    if (keepHidden) return;
    HWND form = forms_[currentForm_];
    if (rememberedRect_.right != 0) {
        const RECT& r = rememberedRect_;
        MoveOwnForm(*this, form, ZOrderOf(*this), {r.left, r.top, r.left + r.right, r.top + r.bottom}, 0);
        rememberedRect_.right = 0;
    } else {
        SetWindowPos(form, ZOrderOf(*this), 0, 0, 0, 0, kKeepPlace);
    }
    int32_t width = GetSystemMetrics(SM_CXSCREEN);
    int32_t height = GetSystemMetrics(SM_CYSCREEN);
    GetPreferredSize(&width, &height);
    if (width > 0 && height > 0) Resize(width, height, kResizeMoveTo | kResizeEvenUnchanged);
    if (options_ & kMainMenuFloating) ShowWindow(form, SW_SHOWNOACTIVATE);
    // The hidden docked form stands off its place, so the next docking finds
    // it moved and tells the shell again.
    if (docked && GetWindowRect(docked, &frame))
        SetWindowPos(docked, nullptr, frame.left + 1, frame.top + 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainMenuWindow::UpdateAppBar() {
    if (!docked_) return;
    HWND docked = forms_[kFormDocked];
    if (options_ & kMainMenuAutoHide) {
        StepAutoHide();
        LayOutAtClientSize(*this, docked);
        if (!IsWindowVisible(docked)) ShowWindow(docked, SW_SHOWNOACTIVATE);
        return;
    }
    const bool bottom = DockedAtBottom(*this);
    const RECT asked = DockedFrameRect(*this);
    APPBARDATA data = MakeAppBarData(docked, EdgeOf(*this));
    data.rc = asked;
    g_AppBarMessage(ABM_QUERYPOS, &data);
    const RECT wanted = ToRect(KeepHeightOfAnswer(ToBar(asked), ToBar(data.rc), bottom));
    RECT current;
    if (GetWindowRect(docked, &current) && EqualRect(&current, &wanted)) {
        // Nothing moved: another bar's notice must not start a round of
        // notices by a new position.
        if (!behindFullScreen_) SetWindowPos(docked, ZOrderOf(*this), 0, 0, 0, 0, kKeepPlace);
        return;
    }
    if (options_ & kMainMenuAlwaysOnTop) {
        data.rc = wanted;
        g_AppBarMessage(ABM_SETPOS, &data);
    }
    MoveOwnForm(*this, docked, behindFullScreen_ ? nullptr : ZOrderOf(*this), wanted,
                behindFullScreen_ ? SWP_NOZORDER : 0);
    LayOutAtClientSize(*this, docked);
    ShowWindow(docked, SW_SHOWNOACTIVATE);
}

void MainMenuWindow::OnAppBarNotice(WPARAM notice, LPARAM flag) {
    if (!docked_) return;
    HWND docked = forms_[kFormDocked];
    switch (notice) {
    case ABN_STATECHANGE:
    case ABN_POSCHANGED:
        UpdateAppBar();
        break;
    case ABN_FULLSCREENAPP:
        if (flag) {
            behindFullScreen_ = true;
            SetWindowPos(docked, HWND_BOTTOM, 0, 0, 0, 0, kKeepPlace);
        } else {
            behindFullScreen_ = false;
            UpdateAppBar();
        }
        break;
    case ABN_WINDOWARRANGE:
        ShowWindow(docked, flag ? SW_HIDE : SW_SHOWNOACTIVATE);
        break;
    default:
        break;
    }
}
