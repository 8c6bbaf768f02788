#include "foundation/tasks/tasks.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

// Minimising and restoring a window other than the main menu window, which
// docks and hides the whole program instead.

bool WindowBase::IsOnShownDesktop() const {
    return (style_ & kStyleAllDesktops) || desktop_ == g_CurrentDesktop;
}

void WindowBase::Minimize(int hide) {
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
            if (!(style_ & kStyleAllDesktops)) AppendHiddenWindow(desktop_, handle_, this);
            ShowWindow(handle_, SW_HIDE);
        }
    }
    LeaveNoSwitch();
}

void WindowBase::Restore() {
    if (showState_ == kShowNormal) return;
    layoutPending_ = false;
    EnterNoSwitch();
    showState_ = kShowNormal;
    if (handle_) {
        SetWindowTextA(handle_, title_.CStr());
        if (IsOnShownDesktop() && g_ProgramShown && g_UiUpcalls.mainMenuWindowShown()) {
            ShowWindow(handle_, SW_RESTORE);
        } else {
            if (!(style_ & kStyleAllDesktops)) AppendHiddenWindow(desktop_, handle_, this);
            ShowWindow(handle_, SW_HIDE);
        }
    }
    LeaveNoSwitch();
}
