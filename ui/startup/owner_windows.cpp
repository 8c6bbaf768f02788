/*
 * Creates, attaches and removes the two optional owner windows. g_HiddenParentWindow also serves
 * as the mark that they exist, so once it is set, further calls of UpdateOwnerWindows with an
 * unchanged setting do nothing. The main window must exist before the first call.
 */
#include "ui/startup/owner_windows.h"

#include "foundation/config/numeric_settings.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"

HWND g_HiddenParentWindow;

namespace {

constexpr int kOffScreen = 16000;
constexpr int kOwnerSize = 200;
constexpr DWORD kOwnerStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME;

HWND CreateOwner(HWND owner) {
    const UiOutsideNames& names = CurrentOutsideNames();
    return CreateWindowExA(0, names.mainClass, names.mainTitle, kOwnerStyle, kOffScreen, kOffScreen, kOwnerSize,
                           kOwnerSize, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

void UpdateOwnerWindows() {
    const bool wanted = (g_NumericSettings[0] & kOwnerWindowsBit) != 0;
    if (wanted && !g_HiddenParentWindow) {
        g_HiddenParentWindow = CreateOwner(nullptr);
        if (g_HiddenParentWindow) SetParent(g_MainWindow, g_HiddenParentWindow);
        g_TopmostGuardWindow = CreateOwner(g_MainWindow);
        if (g_TopmostGuardWindow) {
            ShowWindow(g_TopmostGuardWindow, SW_SHOWNA);
            SetWindowPos(g_TopmostGuardWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    } else if (!wanted && g_HiddenParentWindow) {
        // Detached first, because destroying a parent window destroys its children, and the main
        // window would go with it.
        SetParent(g_MainWindow, nullptr);
        DestroyOwnerWindows();
    }
}

void DestroyOwnerWindows() {
    if (g_TopmostGuardWindow) DestroyWindow(g_TopmostGuardWindow);
    if (g_HiddenParentWindow) DestroyWindow(g_HiddenParentWindow);
    // Both are nulled so that a later update can create them again and a second destroy does
    // nothing.
    g_TopmostGuardWindow = g_HiddenParentWindow = nullptr;
}
