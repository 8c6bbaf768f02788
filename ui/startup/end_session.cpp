/*
 * Keeps a separate thread with an off-screen window that receives the system's end-session query
 * and holds back the answer until the program has decided. ForwardAndWait posts the request to the
 * main window and waits in two stages: g_EndSessionSemaphore says that a decision was made,
 * g_EndSessionReleaseSemaphore that the program has reached its last step. g_UserInterfaceEnding
 * tells in between which way the decision went. StartEndSessionThread sets all this up, and
 * FinishEndSession lets the waiter go and stops the thread.
 */
#include "ui/startup/end_session.h"

#include <windows.h>

#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

constexpr char kEndSessionTitle[] = "V.E.L.";
constexpr int kOffScreen = 16000;
constexpr int kWindowSize = 200;
constexpr DWORD kPumpSliceMs = 20;
constexpr DWORD kThreadStartMs = 30000;
constexpr DWORD kThreadEndMs = 30000;
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
constexpr int kBackgroundColour = COLOR_BTNFACE;

// Released once per decision of the end sequence.
HANDLE g_EndSessionSemaphore;
// Released by the program's last step.
HANDLE g_EndSessionReleaseSemaphore;
HANDLE g_EndSessionThread;
DWORD g_EndSessionThreadId;
HANDLE g_EndSessionReady;
// Written by the thread before it sets g_EndSessionReady and read by the starter after that event;
// null then means that the window could not be made.
HWND g_EndSessionWindow;
const char* g_EndSessionClass;

// The volatile read fetches the flag from memory at each poll, since another thread changes it.
bool UserInterfaceEnding() { return *static_cast<volatile bool*>(&g_UserInterfaceEnding); }

// A cancelled end or a second exit request releases the semaphore with no
// one waiting; that count must not answer the next query at once.
void DrainStaleDecisions() {
    while (WaitForSingleObject(g_EndSessionSemaphore, 0) == WAIT_OBJECT_0) {
    }
}

// The end goes ahead: wait for the program's last step, pumping this
// thread's messages. A window that would not close takes the end back.
bool WaitForProgramEnd() {
    for (;;) {
        // The timeout is also the polling interval: every 20 ms without a release the flag is
        // checked and waiting messages are handled.
        if (WaitForSingleObject(g_EndSessionReleaseSemaphore, kPumpSliceMs) == WAIT_OBJECT_0) return true;
        if (!UserInterfaceEnding()) return false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // PeekMessageA has removed the quit message, so it is posted again for the loop in
                // EndSessionThread. The break leaves only the inner loop; the wait goes on.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            DispatchMessageA(&message);
        }
    }
}

LRESULT ForwardAndWait(WPARAM wParam, LPARAM lParam) {
    if (UserInterfaceEnding()) return TRUE;
    // Must come before the post: afterwards it could swallow the decision on this very request.
    DrainStaleDecisions();
    if (!g_MainWindow || !PostMessageA(g_MainWindow, ExitRequestMessage, wParam, lParam)) return FALSE;
    // No time limit, because the user may be sitting in front of the save question. The semaphore
    // only says that a decision exists; the flag read next says which.
    WaitForSingleObject(g_EndSessionSemaphore, INFINITE);
    if (!UserInterfaceEnding()) return FALSE;
    if (!WaitForProgramEnd()) return FALSE;
    PostQuitMessage(0);
    return TRUE;
}

LRESULT CALLBACK EndSessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_QUERYENDSESSION:
        // The query passes 0 for lParam, so it asks for neither saving nor a restart.
        return ForwardAndWait(wParam, 0);
    case ExitRequestMessage:
        return ForwardAndWait(wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

DWORD WINAPI EndSessionThread(void*) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.style = kClassStyle;
    windowClass.lpfnWndProc = EndSessionWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(kBackgroundColour);
    windowClass.lpszClassName = g_EndSessionClass;
    const bool registered = RegisterClassA(&windowClass) != 0;
    if (registered) {
        g_EndSessionWindow = CreateWindowExA(0, g_EndSessionClass, kEndSessionTitle,
                                             WS_POPUP | WS_CAPTION | WS_THICKFRAME, kOffScreen, kOffScreen,
                                             kWindowSize, kWindowSize, nullptr, nullptr, instance, nullptr);
    }
    // Set even when the class or window failed, so that the starter need not sit out its 30
    // seconds.
    SetEvent(g_EndSessionReady);
    if (g_EndSessionWindow) {
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // A window must be destroyed by its own thread, and before its class is unregistered,
        // which fails while a window of the class exists.
        DestroyWindow(g_EndSessionWindow);
    }
    if (registered) UnregisterClassA(g_EndSessionClass, instance);
    return 0;
}

// Clearing the handle lets CloseAll run again, or after a partial start, without closing anything
// twice.
void CloseHandleOnce(HANDLE* handle) {
    if (*handle) CloseHandle(*handle);
    *handle = nullptr;
}

void CloseAll() {
    CloseHandleOnce(&g_EndSessionThread);
    CloseHandleOnce(&g_EndSessionReady);
    CloseHandleOnce(&g_EndSessionSemaphore);
    CloseHandleOnce(&g_EndSessionReleaseSemaphore);
    g_EndSessionWindow = nullptr;
}

}  // namespace

bool StartEndSessionThread(const UiOutsideNames& names) {
    g_EndSessionClass = names.endSessionClass;
    // A maximum of 1 keeps repeated releases from piling up: at most one stale decision is left to
    // drain.
    g_EndSessionSemaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    g_EndSessionReleaseSemaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    g_EndSessionReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (g_EndSessionSemaphore && g_EndSessionReleaseSemaphore && g_EndSessionReady)
        g_EndSessionThread = CreateThread(nullptr, 0, EndSessionThread, nullptr, 0, &g_EndSessionThreadId);
    if (g_EndSessionThread && WaitForSingleObject(g_EndSessionReady, kThreadStartMs) == WAIT_OBJECT_0 &&
        g_EndSessionWindow)
        return true;
    // The ordinary stop also serves a failed start, as it skips whatever was not created.
    StopEndSessionThread();
    return false;
}

void StopEndSessionThread() {
    if (g_EndSessionThread) {
        // A query still waiting answers by the state it finds.
        ReleaseEndSessionWaiter();
        if (g_EndSessionReleaseSemaphore) ReleaseSemaphore(g_EndSessionReleaseSemaphore, 1, nullptr);
        // Both releases come first, since a thread blocked in ForwardAndWait has to get back to
        // its message loop before WM_QUIT can end it.
        PostThreadMessageA(g_EndSessionThreadId, WM_QUIT, 0, 0);
        WaitForSingleObject(g_EndSessionThread, kThreadEndMs);
    }
    CloseAll();
}

void ReleaseEndSessionWaiter() {
    if (g_EndSessionSemaphore) ReleaseSemaphore(g_EndSessionSemaphore, 1, nullptr);
}

void FinishEndSession() {
    // A waiter in WaitForProgramEnd now answers yes; the stop that follows gives the thread up to
    // 30 seconds to finish.
    if (g_EndSessionReleaseSemaphore) ReleaseSemaphore(g_EndSessionReleaseSemaphore, 1, nullptr);
    StopEndSessionThread();
}
