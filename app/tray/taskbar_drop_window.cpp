/*
 * Runs a hidden window on its own thread, which receives the taskbar icons' callbacks and posts
 * clicks on to the main window. The GUI thread finds the icon under a point with
 * FindTaskbarIconAt: it sends the notification area a mouse move, lets the resulting callback
 * store an icon id in g_Drop, and waits for a sync message to pass through the same queue. One
 * semaphore serves both the start and this handshake. StartDropWindow has to succeed before a
 * lookup can find anything.
 */
#include "app/tray/taskbar_drop_window.h"

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

constexpr int kDropWindowPosition = 16000;
constexpr int kDropWindowSize = 200;
constexpr const char* kDropWindowTitle = "V.E.L.";
constexpr int kQuitExitCode = 1;
constexpr UINT_PTR kBackgroundBrush = 13;

// Used by both threads: the drop thread sets the window, and StartDropWindow reads it after the
// semaphore's release.
struct DropWindowState {
    HWND window;
    HANDLE thread;
    HANDLE semaphore;
    HWND trayNotifyWindow;
    volatile LONG hitIconId;
};
DropWindowState g_Drop = {nullptr, nullptr, nullptr, nullptr, kNoTaskbarIcon};

bool IsForwardedClick(LPARAM mouseMessage) {
    // Covers press, release and double click of the left and right buttons. WM_MOUSEMOVE lies just
    // below the range and the middle button just above it.
    return mouseMessage >= WM_LBUTTONDOWN && mouseMessage <= WM_RBUTTONDBLCLK;
}

LRESULT CALLBACK DropWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TrayIconMessage:
        // A move just leaves its icon id for FindTaskbarIconAt. Clicks are posted, not sent, so a
        // busy GUI thread does not hold up this one.
        if (lParam == WM_MOUSEMOVE)
            InterlockedExchange(&g_Drop.hitIconId, LONG(wParam));
        else if (IsForwardedClick(lParam))
            PostMessageA(g_MainWindow, TrayIconMessage, wParam, lParam);
        return 0;
    case DropWindowQuitMessage:
        PostQuitMessage(kQuitExitCode);
        return 0;
    case DropWindowSyncMessage:
        ReleaseSemaphore(g_Drop.semaphore, 1, nullptr);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

DWORD WINAPI DropWindowThread(void*) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = DropWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(kBackgroundBrush);
    windowClass.lpszClassName = kDropWindowClass;
    const bool registered = RegisterClassA(&windowClass) != 0;
    if (registered)
        g_Drop.window = CreateWindowExA(0, kDropWindowClass, kDropWindowTitle, WS_POPUP | WS_CAPTION | WS_THICKFRAME,
                                        kDropWindowPosition, kDropWindowPosition, kDropWindowSize, kDropWindowSize,
                                        nullptr, nullptr, instance, nullptr);
    // Released whether or not the window was made: StartDropWindow waits without a time limit and
    // then looks at g_Drop.window.
    ReleaseSemaphore(g_Drop.semaphore, 1, nullptr);
    if (!g_Drop.window) {
        if (registered) UnregisterClassA(kDropWindowClass, instance);
        return 0;
    }
    MSG message;
    // Above 0 also ends the loop on the error result -1, not just on WM_QUIT.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // Done here because a window can be destroyed only by the thread that made it, and its class
    // can be unregistered only once the window is gone.
    DestroyWindow(g_Drop.window);
    g_Drop.window = nullptr;
    UnregisterClassA(kDropWindowClass, instance);
    return DWORD(message.wParam);
}

// A release left over from a handshake that timed out must not answer the
// next one.
void DrainSemaphore() {
    // A timeout of 0 takes a waiting release without blocking.
    while (WaitForSingleObject(g_Drop.semaphore, 0) == WAIT_OBJECT_0) {
    }
}

// Changes the point to client coordinates in place, which the caller then sends on. Right and
// bottom are exclusive: a client area 100 wide accepts x from 0 to 99.
bool InsideClient(HWND window, POINT* point) {
    RECT client;
    if (!ScreenToClient(window, point) || !GetClientRect(window, &client)) return false;
    return point->x >= client.left && point->x < client.right && point->y >= client.top && point->y < client.bottom;
}

}  // namespace

DWORD g_TaskbarAnswerMs = kTaskbarAnswerMs;

bool StartDropWindow() {
    // Starts empty, so the first wait blocks until the thread reports.
    g_Drop.semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    DWORD threadId;  // Windows 95 makes no thread without a place for its id
    if (g_Drop.semaphore)
        g_Drop.thread = CreateThread(nullptr, 0, DropWindowThread, nullptr, 0, &threadId);
    if (g_Drop.thread) WaitForSingleObject(g_Drop.semaphore, INFINITE);
    g_Drop.trayNotifyWindow = FindTrayNotifyWindow();
    if (g_Drop.window) return true;
    // Copes with a half-made start: whichever of the thread and semaphore exist are closed.
    StopDropWindow();
    SetTaskError(kErrSystemResource);
    return false;
}

void StopDropWindow() {
    if (g_Drop.thread) {
        // Without a window the thread ends by itself, so there is nothing to post to.
        if (g_Drop.window) PostMessageA(g_Drop.window, DropWindowQuitMessage, 0, 0);
        // The thread must be gone before the semaphore is closed, since its window procedure
        // releases that semaphore.
        WaitForSingleObject(g_Drop.thread, INFINITE);
        CloseHandle(g_Drop.thread);
    }
    if (g_Drop.semaphore) CloseHandle(g_Drop.semaphore);
    g_Drop.thread = g_Drop.semaphore = nullptr;
    g_Drop.window = nullptr;
}

HWND DropWindow() { return g_Drop.window; }

HWND FindTrayNotifyWindow() {
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    if (!taskbar) return nullptr;
    HWND area = FindWindowExA(taskbar, nullptr, "TrayNotifyWnd", nullptr);
    return area ? area : taskbar;
}

void SetTrayNotifyWindow(HWND window) { g_Drop.trayNotifyWindow = window; }

HANDLE DropWindowSemaphore() { return g_Drop.semaphore; }

int32_t FindTaskbarIconAt(int32_t x, int32_t y) {
    // Cleared first, so that an earlier move's icon is not reported for this point.
    InterlockedExchange(&g_Drop.hitIconId, kNoTaskbarIcon);
    HWND area = g_Drop.trayNotifyWindow;
    POINT point = {x, y};
    if (!area || !g_Drop.window || !InsideClient(area, &point)) return kNoTaskbarIcon;
    DrainSemaphore();
    DWORD_PTR ignored = 0;
    // The taskbar lives in another process; a hung one must not hang us.
    if (!SendMessageTimeoutA(area, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                             g_TaskbarAnswerMs, &ignored))
        return kNoTaskbarIcon;
    // The icon's callback was posted before this, so it is handled first.
    if (!PostMessageA(g_Drop.window, DropWindowSyncMessage, 0, 0)) return kNoTaskbarIcon;
    // This wait has its own time limit, so a lookup can take up to twice g_TaskbarAnswerMs.
    if (WaitForSingleObject(g_Drop.semaphore, g_TaskbarAnswerMs) != WAIT_OBJECT_0) return kNoTaskbarIcon;
    // Exchanging 0 for 0 changes nothing; it serves as an atomic read.
    return int32_t(InterlockedCompareExchange(&g_Drop.hitIconId, 0, 0));
}
