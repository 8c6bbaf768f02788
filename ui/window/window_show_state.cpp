#include "foundation/tasks/tasks.h"
#include "ui/ui_upcalls.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

// Minimising and restoring a window. The main menu window stands for the
// whole program: minimising it hides every program window behind the
// taskbar button of the hidden main window.

namespace {

// Hides every program window. Those the current desktop shows are
// remembered in its hidden-window list so restoring brings them back; the
// other desktops' windows are in their lists already, and windows on all
// desktops come back by their show state.
void HideProgramWindows(const WindowBase* mainMenu) {
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = WindowFromLink(link);
        const HWND handle = window->GetHandle();
        if (!handle) continue;
        if (window != mainMenu && IsWindowVisible(handle) && DesktopManagesWindow(handle))
            AppendHiddenWindow(g_CurrentDesktop, handle, window);
        ShowWindow(handle, SW_HIDE);
    }
}

// Puts a window into its desktop's hidden-window list once: it may be there
// already since its creation or an earlier minimise.
void RememberOnDesktop(WindowBase* window) {
    RemoveHiddenWindow(window);
    AppendHiddenWindow(window->GetDesktop(), window->GetHandle(), window);
}

}  // namespace

void WindowBase::MinimizeProgram() {
    // The flag that it is an application bar stays, so restoring docks it again.
    if (g_UiUpcalls.mainMenuIsAppBar()) UndockAppBar(1, 0);
    EnterNoSwitch();
    g_UiUpcalls.hideForeignWindows(1);
    HideProgramWindows(this);
    showState_ = kShowMinimized;
    ShowWindow(g_MainWindow, SW_SHOWMINNOACTIVE);
    LeaveNoSwitch();
}

void WindowBase::RestoreProgram() {
    showState_ = kShowNormal;
    if (!g_UiUpcalls.savedWindowsReopened()) return;
    EnterNoSwitch();
    ShowWindow(g_MainWindow, SW_RESTORE);
    if (!g_UiUpcalls.mainMenuIsDocked()) {
        ShowAllDesktopWindows(false);
    } else if (g_UiUpcalls.mainMenuIsAppBar()) {
        ShowAllDesktopWindows(false);
        g_UiUpcalls.clearMainMenuAppBar();
        layoutPending_ = false;
        DockAppBar();
    } else if (g_ProgramShown) {
        ShowAllDesktopWindows(false);
        if (handle_) {
            ShowWindow(handle_, SW_SHOW);
            SetActiveWindow(handle_);
        }
    } else {
        ShowAllDesktopWindows(true);
    }
    g_ProgramShown = true;
    LeaveNoSwitch();
}

bool WindowBase::IsOnShownDesktop() const {
    return (style_ & kStyleAllDesktops) || desktop_ == g_CurrentDesktop;
}

void WindowBase::Minimize(int hide) {
    if (IsMainMenuWindow()) {
        MinimizeProgram();
        return;
    }
    const int32_t wanted = hide ? kShowHidden : kShowMinimized;
    if (showState_ == wanted || !handle_) return;
    EnterNoSwitch();
    const int32_t from = showState_;
    showState_ = wanted;
    const bool mainMenuShown = g_UiUpcalls.mainMenuWindowShown();
    if (wanted == kShowHidden) {
        ShowWindow(handle_, SW_HIDE);
        if (from == kShowMinimized) SetWindowTextA(handle_, title_.CStr());
    } else {
        if (from == kShowNormal && caret_) {
            DestroyCaret();
            caret_ = false;
        }
        SetWindowTextA(handle_, shortTitle_.CStr());
        if (IsOnShownDesktop() && (mainMenuShown || (style_ & kStyleAllDesktops))) {
            ShowWindow(handle_, mainMenuShown ? SW_SHOWMINNOACTIVE : SW_HIDE);
        } else {
            if (!(style_ & kStyleAllDesktops)) RememberOnDesktop(this);
            ShowWindow(handle_, SW_HIDE);
        }
    }
    LeaveNoSwitch();
}

void WindowBase::Restore() {
    const bool mainMenu = IsMainMenuWindow();
    if (showState_ == kShowNormal && !(mainMenu && !g_ProgramShown)) return;
    layoutPending_ = false;
    if (mainMenu) {
        RestoreProgram();
        return;
    }
    EnterNoSwitch();
    showState_ = kShowNormal;
    if (handle_) {
        SetWindowTextA(handle_, title_.CStr());
        if (IsOnShownDesktop() && g_ProgramShown && g_UiUpcalls.mainMenuWindowShown()) {
            ShowWindow(handle_, SW_RESTORE);
        } else {
            if (!(style_ & kStyleAllDesktops)) RememberOnDesktop(this);
            ShowWindow(handle_, SW_HIDE);
        }
    }
    LeaveNoSwitch();
}
