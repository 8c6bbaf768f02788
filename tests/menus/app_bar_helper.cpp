// A second application bar for the docking check: a window of 40 pixels
// across the top of the screen, registered with the shell and standing
// where the shell puts it. It removes itself and ends once the file named
// by its argument exists (checked every 100 ms).
//
// app_bar_helper.exe STOP_FILE
#include <windows.h>
#include <shellapi.h>

namespace {

constexpr int kBarHeight = 40;
constexpr UINT kNoticeMessage = WM_APP + 1;
constexpr UINT_PTR kStopTimer = 1;
constexpr UINT kStopPollMs = 100;
constexpr const char* kClass = "VelAppBarHelper";
constexpr const char* kTitle = "App Bar Helper";

char g_StopFile[MAX_PATH];

APPBARDATA BarData(HWND window) {
    APPBARDATA data = {};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uCallbackMessage = kNoticeMessage;
    data.uEdge = ABE_TOP;
    return data;
}

void TakeTopEdge(HWND window) {
    APPBARDATA data = BarData(window);
    data.rc = {0, 0, GetSystemMetrics(SM_CXSCREEN), kBarHeight};
    SHAppBarMessage(ABM_QUERYPOS, &data);
    data.rc.bottom = data.rc.top + kBarHeight;
    SHAppBarMessage(ABM_SETPOS, &data);
    MoveWindow(window, data.rc.left, data.rc.top, data.rc.right - data.rc.left, kBarHeight, TRUE);
}

LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (GetFileAttributesA(g_StopFile) != INVALID_FILE_ATTRIBUTES) {
            KillTimer(window, kStopTimer);
            APPBARDATA data = BarData(window);
            SHAppBarMessage(ABM_REMOVE, &data);
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    lstrcpynA(g_StopFile, commandLine, MAX_PATH);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BarProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = CreateSolidBrush(RGB(0, 128, 0));
    windowClass.lpszClassName = kClass;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, kTitle, WS_POPUP, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), kBarHeight, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    APPBARDATA data = BarData(window);
    if (!SHAppBarMessage(ABM_NEW, &data)) return 2;
    TakeTopEdge(window);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetTimer(window, kStopTimer, kStopPollMs, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
