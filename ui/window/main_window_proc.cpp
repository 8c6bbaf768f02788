#include "ui/window/window_messages.h"

#include "foundation/tasks/tasks.h"
#include "ui/startup/end_sequence.h"
#include "ui/ui_upcalls.h"
#include "ui/input/input_event.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"

namespace {

// Hidden program windows never come on screen.
constexpr int kOffScreenAtLeast = 4096;
constexpr int kLargestSize = 0x7FFF;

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
    if (message == WM_WINDOWPOSCHANGING) {
        *result = DefWindowProcA(handle, message, wParam, lParam);
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        if (position->x < kOffScreenAtLeast) position->x = kOffScreenAtLeast;
        if (position->y < kOffScreenAtLeast) position->y = kOffScreenAtLeast;
        return true;
    }
    return false;
}

constexpr LPARAM kAltHeldBit = 1 << 29;
constexpr LPARAM kRepeatBit = 1 << 30;
constexpr WORD kAcceleratorCommand = 1;
// The low four bits of a system command are the system's own.
constexpr WPARAM kSystemCommandMask = 0xFFF0;

void RecordKey(int32_t code, WindowSerialId window) { RecordPendingInput(kInputKey, code, 0, window); }

WindowSerialId ActiveProgramWindow() {
    HWND active = GetActiveWindow();
    WindowBase* window = active ? FindWindowObject(active) : nullptr;
    return window ? window->GetId() : kNoWindow;
}

// Alt+F4 on the hidden main window opens the system's shut-down dialog, as
// it would on the desktop, instead of ending the program.
LRESULT OnSystemKey(HWND handle, UINT message, WPARAM key, LPARAM flags) {
    if (key != VK_F4 || !(flags & kAltHeldBit)) return DefWindowProcA(handle, message, key, flags);
    if (message == WM_SYSKEYDOWN && !(flags & kRepeatBit)) {
        if (HWND taskbar = FindTaskbarWindow()) PostMessageA(taskbar, WM_CLOSE, 0, 0);
    }
    return 0;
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
        case ExitRequestMessage:
            result = OnExitRequest(lParam);
            break;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            result = OnSystemKey(handle, message, wParam, lParam);
            break;
        case WM_CHAR:
            if (g_HeldButton == kHeldNone && wParam >= 32 && wParam <= 255)
                RecordKey(static_cast<int32_t>(wParam), kNoWindow);
            break;
        case WM_COMMAND:
            if (lParam == 0 && HIWORD(wParam) == kAcceleratorCommand && g_HeldButton == kHeldNone &&
                g_TitleDragState == 0)
                RecordKey(LOWORD(wParam), ActiveProgramWindow());
            else
                result = DefWindowProcA(handle, message, wParam, lParam);
            break;
        case TrayIconMessage:
            if (!g_UserInterfaceEnding) g_UiUpcalls.taskbarIconMouse(int32_t(wParam), int32_t(lParam));
            break;
        case WM_HOTKEY:
            if (!g_UserInterfaceEnding) {
                LastInputWasKeyboard = true;
                g_UiUpcalls.programHotkey(int32_t(wParam));
            }
            break;
        case WM_CLOSE:
            g_UiUpcalls.runExitCommand();
            break;
        case WM_SYSCOMMAND:
            // Closed from its system menu: never destroyed by the system.
            if ((wParam & kSystemCommandMask) == SC_CLOSE)
                g_UiUpcalls.runExitCommand();
            else
                result = DefWindowProcA(handle, message, wParam, lParam);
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
    // Owners of system dialogs are made on the dialogs' own threads, where
    // no task runs that could switch.
    const bool guiThread = GetCurrentThreadId() == GetWindowThreadProcessId(g_MainWindow, nullptr);
    if (guiThread) EnterNoSwitch();
    LRESULT result = 0;
    if (!KeepOffScreen(handle, message, wParam, lParam, &result)) {
        switch (message) {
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
    if (guiThread) LeaveNoSwitchNoYield();
    return result;
}
