// Another program for the desktop-switching tests: it shows top-level
// windows of its own, filled with one colour, and can dock one more window
// at the top screen edge as an application bar.
//   desk_neighbour NAME [--windows=N] [--at=X,Y] [--colour=RRGGBB] [--bar]
//                       [--tray]
// The windows are titled "NAME 1" .. "NAME N" (and "NAME bar"), each 160 by
// 120 pixels, placed side by side from X,Y. With --tray it also makes a
// hidden, untitled window of the class DeskNeighbourTray, which a test can
// take for the taskbar. It runs until one of its windows is closed or it is
// ended.
//   desk_neighbour --is-bar TITLE
// answers whether the neighbour's window of that title is registered as an
// application bar: exit 0 when the shell refuses to register it again, 1
// when it accepts (the registration is taken back at once), 2 when there
// is no such window.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kClassName[] = "DeskNeighbour";
constexpr char kTrayClassName[] = "DeskNeighbourTray";
constexpr int kWindowWidth = 160;
constexpr int kWindowHeight = 120;
constexpr int kWindowGap = 20;
constexpr int kBarHeight = 40;
constexpr UINT kBarNotice = WM_APP + 1;

struct Options {
    const char* name = "neighbour";
    int windows = 1;
    int x = 100;
    int y = 100;
    COLORREF colour = RGB(200, 40, 40);
    bool bar = false;
    bool tray = false;
};

LRESULT CALLBACK NeighbourProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        APPBARDATA bar = {};
        bar.cbSize = sizeof(bar);
        bar.hWnd = window;
        SHAppBarMessage(ABM_REMOVE, &bar);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool StartsWith(const char* text, const char* prefix, const char** rest) {
    const size_t length = strlen(prefix);
    if (strncmp(text, prefix, length) != 0) return false;
    *rest = text + length;
    return true;
}

Options ReadOptions() {
    Options options;
    for (int i = 1; i < __argc; ++i) {
        const char* value = nullptr;
        if (StartsWith(__argv[i], "--windows=", &value)) {
            options.windows = atoi(value);
        } else if (StartsWith(__argv[i], "--at=", &value)) {
            sscanf(value, "%d,%d", &options.x, &options.y);
        } else if (StartsWith(__argv[i], "--colour=", &value)) {
            const unsigned long rgb = strtoul(value, nullptr, 16);
            options.colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        } else if (strcmp(__argv[i], "--bar") == 0) {
            options.bar = true;
        } else if (strcmp(__argv[i], "--tray") == 0) {
            options.tray = true;
        } else {
            options.name = __argv[i];
        }
    }
    return options;
}

HWND MakeWindow(const char* title, int x, int y, int width, int height, DWORD extendedStyle, DWORD visible) {
    return CreateWindowExA(extendedStyle, kClassName, title, WS_POPUP | WS_CAPTION | visible, x, y, width, height,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Docked at the top edge where the shell gives room, and only then shown:
// a test that finds it visible finds it registered.
void DockBar(const Options& options) {
    char title[MAX_PATH];
    snprintf(title, sizeof(title), "%s bar", options.name);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    HWND window = MakeWindow(title, 0, 0, width, kBarHeight, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0);
    APPBARDATA bar = {};
    bar.cbSize = sizeof(bar);
    bar.hWnd = window;
    bar.uCallbackMessage = kBarNotice;
    if (!SHAppBarMessage(ABM_NEW, &bar)) return;
    bar.uEdge = ABE_TOP;
    bar.rc = RECT{0, 0, width, kBarHeight};
    SHAppBarMessage(ABM_QUERYPOS, &bar);
    bar.rc.bottom = bar.rc.top + kBarHeight;
    SHAppBarMessage(ABM_SETPOS, &bar);
    MoveWindow(window, bar.rc.left, bar.rc.top, bar.rc.right - bar.rc.left, kBarHeight, TRUE);
    ShowWindow(window, SW_SHOWNOACTIVATE);
}

int IsBar(const char* title) {
    HWND window = FindWindowA(kClassName, title);
    if (!window) return 2;
    APPBARDATA bar = {};
    bar.cbSize = sizeof(bar);
    bar.hWnd = window;
    bar.uCallbackMessage = kBarNotice;
    if (!SHAppBarMessage(ABM_NEW, &bar)) return 0;
    SHAppBarMessage(ABM_REMOVE, &bar);
    return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc == 3 && strcmp(__argv[1], "--is-bar") == 0) return IsBar(__argv[2]);
    const Options options = ReadOptions();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = NeighbourProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(options.colour);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassA(&windowClass)) return 1;
    for (int i = 0; i < options.windows; ++i) {
        char title[MAX_PATH];
        snprintf(title, sizeof(title), "%s %d", options.name, i + 1);
        MakeWindow(title, options.x + i * (kWindowWidth + kWindowGap), options.y, kWindowWidth, kWindowHeight, 0,
                   WS_VISIBLE);
    }
    if (options.bar) DockBar(options);
    if (options.tray) {
        windowClass.lpszClassName = kTrayClassName;
        RegisterClassA(&windowClass);
        CreateWindowExA(0, kTrayClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
