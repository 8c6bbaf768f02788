/*
 * Window procedures for two kinds of window that are held off the screen. Both first offer each
 * message to KeepOffScreen, which settles the size and position messages, then answer a few others
 * themselves and leave the rest to DefWindowProcA. The handling runs between EnterNoSwitch and
 * LeaveNoSwitchNoYield, so the result is held in a local and each procedure has a single exit.
 */
#include "ui/window_messages.h"

#include "foundation/tasks.h"

namespace {

// Hidden program windows never come on screen.
constexpr int kOffScreenAtLeast = 4096;
constexpr int kLargestSize = 0x7FFF;

// Returns true when the message is settled and *result holds the answer; on false *result is
// untouched and the caller goes on.
bool KeepOffScreen(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMaxSize.x = info->ptMaxSize.y = kLargestSize;
        info->ptMaxPosition.x = info->ptMaxPosition.y = kOffScreenAtLeast;
        info->ptMinTrackSize.x = info->ptMinTrackSize.y = 0;
        info->ptMaxTrackSize.x = info->ptMaxTrackSize.y = kLargestSize;
        *result = 0;
        return true;
    }
    // The default handling runs first because it may itself adjust the proposed placement, which
    // would undo an earlier clamp. A proposed x of 100 becomes 4096, while 5000 stays.
    if (message == WM_WINDOWPOSCHANGING) {
        *result = DefWindowProcA(handle, message, wParam, lParam);
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        if (position->x < kOffScreenAtLeast) position->x = kOffScreenAtLeast;
        if (position->y < kOffScreenAtLeast) position->y = kOffScreenAtLeast;
        return true;
    }
    return false;
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    EnterNoSwitch();
    LRESULT result = 0;
    if (!KeepOffScreen(handle, message, wParam, lParam, &result)) {
        switch (message) {
        case WakeMessage:
            result = 0;
            break;
        case WM_QUERYENDSESSION:
            // The end-session window answers the real query.
            result = 1;
            break;
        default:
            result = DefWindowProcA(handle, message, wParam, lParam);
            break;
        }
    }
    LeaveNoSwitchNoYield();
    return result;
}

LRESULT CALLBACK PopupWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    EnterNoSwitch();
    LRESULT result = 0;
    if (!KeepOffScreen(handle, message, wParam, lParam, &result)) {
        switch (message) {
        // A nonzero answer says the background is done, so Windows does not fill it with the class
        // brush.
        case WM_ERASEBKGND:
            result = 1;
            break;
        case WM_PAINT:
            result = 0;
            break;
        default:
            result = DefWindowProcA(handle, message, wParam, lParam);
            break;
        }
    }
    LeaveNoSwitchNoYield();
    return result;
}
