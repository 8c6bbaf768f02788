#include "hook/taskbar/desktop_capture.h"

#include <shellapi.h>
#include <windowsx.h>

#include "hook/shared_section.h"
#include "hook/taskbar/shell_cursors.h"
#include "hook/requests/shell_requests.h"

namespace {

// Callback message of the application-bar probe.
constexpr UINT kAppBarProbeMessage = 0x500;

// The probe registers and removes a bar, and every removal notifies the
// other bars: the answer is kept until the pointer reaches another window.
struct ProbeMemory {
    HWND window;
    bool isBar;
};
ProbeMemory g_LastProbe;

HWND CaptureWindow() { return FromShared<HWND>(g_ShellHookShared.taskbar); }

bool IsSkipWindow(HWND window) {
    const int32_t count = ClampSkipCount(g_ShellHookShared.skipCount);
    for (int32_t i = 0; i < count; ++i)
        if (FromShared<HWND>(g_ShellHookShared.skipWindows[i]) == window) return true;
    return false;
}

// A window that is no application bar can be registered as one; the probe
// undoes that at once.
bool IsApplicationBar(HWND window) {
    if (g_LastProbe.window == window) return g_LastProbe.isBar;
    APPBARDATA bar = {};
    bar.cbSize = sizeof(bar);
    bar.hWnd = window;
    bar.uCallbackMessage = kAppBarProbeMessage;
    const bool registered = SHAppBarMessage(ABM_NEW, &bar) != 0;
    if (registered) SHAppBarMessage(ABM_REMOVE, &bar);
    g_LastProbe = {window, !registered};
    return !registered;
}

POINT ScreenPointOf(const MSG& message) {
    POINT point = {GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    ClientToScreen(message.hwnd, &point);
    return point;
}

bool TaskbarHoldsCapture() { return GetCapture() == CaptureWindow(); }

void EndCaptureAt(MSG* message) {
    ReleaseCapture();
    const POINT point = ScreenPointOf(*message);
    const WPARAM packed = WPARAM((uint32_t(point.x) & 0xFFFF) | (uint32_t(point.y) << 16));
    PostMessageA(FromShared<HWND>(g_ShellHookShared.notifyWindow), kDesktopDropMessage, packed,
                 LPARAM(g_ShellHookShared.notifyValue));
    message->message = WM_MOUSEMOVE;
}

}  // namespace

HWND TopLevelOf(HWND window) {
    while (window && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    return window;
}

void StartDesktopCapture() {
    g_LastProbe = {};
    SetCapture(CaptureWindow());
    ShowShellCursor(kCursorNoDrop);
    g_ShellHookShared.captureActive = 1;
}

void OnCaptureMouseMessage(MSG* message) {
    switch (message->message) {
    case WM_RBUTTONDOWN:
        g_ShellHookShared.captureActive = 0;
        break;
    case WM_MOUSEMOVE:
        if (g_ShellHookShared.captureActive && TaskbarHoldsCapture())
            SetCaptureCursor(WindowFromPoint(ScreenPointOf(*message)));
        break;
    case WM_RBUTTONUP:
        if (!g_ShellHookShared.captureActive) break;
        if (TaskbarHoldsCapture()) EndCaptureAt(message);
        g_ShellHookShared.captureActive = 0;
        break;
    }
}

void SetCaptureCursor(HWND windowUnderPoint) {
    HWND top = TopLevelOf(windowUnderPoint);
    const bool target = top && !IsSkipWindow(top) && !IsApplicationBar(top);
    ShowShellCursor(target ? kCursorCaptureTarget : kCursorNoDrop);
}

namespace {

struct TopWindowWalk {
    HWND* windows;
    int32_t wanted;
    int32_t found;
    int32_t screenWidth;
    int32_t screenHeight;
};

BOOL CALLBACK TakeTopWindow(HWND window, LPARAM parameter) {
    auto* walk = reinterpret_cast<TopWindowWalk*>(parameter);
    if (!IsWindowVisible(window) || (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST)) return TRUE;
    RECT rect;
    if (!GetWindowRect(window, &rect)) return TRUE;
    if (rect.left >= walk->screenWidth || rect.top >= walk->screenHeight || rect.right <= 0 || rect.bottom <= 0)
        return TRUE;
    walk->windows[walk->found++] = window;
    return walk->found < walk->wanted;
}

}  // namespace

int32_t ListTopWindows(HWND* windows, int32_t count) {
    if (count <= 0) return 0;
    for (int32_t i = 0; i < count; ++i) windows[i] = nullptr;
    TopWindowWalk walk = {windows, count, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EnumWindows(TakeTopWindow, reinterpret_cast<LPARAM>(&walk));
    return walk.found;
}
