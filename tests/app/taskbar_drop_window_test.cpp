#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/tray/taskbar_drop_window.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

// A stand-in for the taskbar's notification area on a thread of its own:
// icons are 20 pixels wide from its left edge, the first four hold icons,
// the rest of it none. A mouse move reports the icon under it to the drop
// window, as the taskbar does; a hung one stops answering until the test
// lets it go on.
constexpr int kTrayLeft = 100, kTrayTop = 100, kTrayWidth = 200, kTrayHeight = 20;
constexpr int kIconWidth = 20;
constexpr int kIconsInTray = 4;

// Every wait of the tests ends on its event; this only catches a hang.
constexpr DWORD kHangMs = 60000;

volatile LONG g_TrayHung = 0;
volatile LONG g_TrayMoves = 0;
HWND g_Tray = nullptr;
HANDLE g_TrayReady = nullptr;
HANDLE g_TrayGoesOn = nullptr;  // set: a hung stand-in answers again

LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) {
        InterlockedIncrement(&g_TrayMoves);
        if (g_TrayHung) WaitForSingleObject(g_TrayGoesOn, kHangMs);
        const int icon = LOWORD(lParam) / kIconWidth;
        if (icon < kIconsInTray) PostMessageA(DropWindow(), TrayIconMessage, icon, WM_MOUSEMOVE);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI TrayThread(void*) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TrayProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VelTestTray";
    RegisterClassA(&windowClass);
    g_Tray = CreateWindowExA(WS_EX_TOOLWINDOW, "VelTestTray", "", WS_POPUP | WS_VISIBLE, kTrayLeft, kTrayTop,
                             kTrayWidth, kTrayHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
    SetEvent(g_TrayReady);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    DestroyWindow(g_Tray);
    return 0;
}

std::vector<LPARAM> g_Forwarded;
LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TrayIconMessage) {
        g_Forwarded.push_back(MAKELPARAM(wParam, lParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class DropWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        g_TrayReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        g_TrayGoesOn = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        trayThread_ = CreateThread(nullptr, 0, TrayThread, nullptr, 0, &trayThreadId_);
        WaitForSingleObject(g_TrayReady, INFINITE);
    }
    static void TearDownTestSuite() {
        PostThreadMessageA(trayThreadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(trayThread_, INFINITE);
        CloseHandle(trayThread_);
        CloseHandle(g_TrayGoesOn);
    }
    void SetUp() override {
        ASSERT_TRUE(g_Tray);
        g_TrayHung = 0;
        // The handshake's time-out only catches a hang here: on a loaded
        // machine the stand-in and the drop thread may answer late.
        g_TaskbarAnswerMs = kHangMs;
        ASSERT_TRUE(StartDropWindow());
        SetTrayNotifyWindow(g_Tray);
    }
    void TearDown() override {
        StopDropWindow();
        g_TaskbarAnswerMs = kTaskbarAnswerMs;
    }

    static HANDLE trayThread_;
    static DWORD trayThreadId_;
};
HANDLE DropWindowTest::trayThread_ = nullptr;
DWORD DropWindowTest::trayThreadId_ = 0;

struct PointCase {
    const char* name;
    int x, y;
    int32_t icon;
    bool reachesTray;
};

TEST_F(DropWindowTest, TheIconUnderAPointIsTheOneTheAreaReports) {
    const PointCase cases[] = {
        {"first icon", kTrayLeft + 3, kTrayTop + 5, 0, true},
        {"third icon", kTrayLeft + 2 * kIconWidth + 10, kTrayTop + 19, 2, true},
        {"beside the icons", kTrayLeft + 150, kTrayTop + 5, kNoTaskbarIcon, true},
        {"left of the area", kTrayLeft - 1, kTrayTop + 5, kNoTaskbarIcon, false},
        {"below the area", kTrayLeft + 3, kTrayTop + kTrayHeight, kNoTaskbarIcon, false},
        {"right edge is outside", kTrayLeft + kTrayWidth, kTrayTop, kNoTaskbarIcon, false},
    };
    for (const PointCase& c : cases) {
        const LONG movesBefore = g_TrayMoves;
        EXPECT_EQ(c.icon, FindTaskbarIconAt(c.x, c.y)) << c.name;
        EXPECT_EQ(c.reachesTray, g_TrayMoves != movesBefore) << c.name;
    }
}

// Resumes the drop thread a little later, most likely once the handshake
// waits (a stale release would answer that wait at once, with no icon
// handled yet); the handshake's long time-out waits for it however late.
DWORD WINAPI ResumeLater(void* thread) {
    Sleep(200);
    ResumeThread(static_cast<HANDLE>(thread));
    return 0;
}

TEST_F(DropWindowTest, AStaleReleaseDoesNotAnswerTheNextHandshake) {
    // A late answer of an earlier handshake, while the drop thread is slow to
    // handle the icon's report.
    ReleaseSemaphore(DropWindowSemaphore(), 1, nullptr);
    HANDLE dropThread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(DropWindow(), nullptr));
    ASSERT_TRUE(dropThread);
    SuspendThread(dropThread);
    HANDLE resumer = CreateThread(nullptr, 0, ResumeLater, dropThread, 0, nullptr);
    EXPECT_EQ(3, FindTaskbarIconAt(kTrayLeft + 3 * kIconWidth + 1, kTrayTop + 1));
    WaitForSingleObject(resumer, INFINITE);
    CloseHandle(resumer);
    CloseHandle(dropThread);
}

TEST_F(DropWindowTest, AHungTaskbarAndAnEndedDropThreadGiveNoIcon) {
    // The stand-in answers only once the test lets it, so any time-out ends
    // the wait first; a short one keeps the test short.
    g_TaskbarAnswerMs = 100;
    ResetEvent(g_TrayGoesOn);
    g_TrayHung = 1;
    EXPECT_EQ(kNoTaskbarIcon, FindTaskbarIconAt(kTrayLeft + 1, kTrayTop + 1));
    g_TrayHung = 0;
    SetEvent(g_TrayGoesOn);
    g_TaskbarAnswerMs = kHangMs;
    StopDropWindow();
    EXPECT_EQ(kNoTaskbarIcon, FindTaskbarIconAt(kTrayLeft + 1, kTrayTop + 1));
    ASSERT_TRUE(StartDropWindow());
    SetTrayNotifyWindow(g_Tray);
    EXPECT_EQ(1, FindTaskbarIconAt(kTrayLeft + kIconWidth + 1, kTrayTop + 1));
}

TEST_F(DropWindowTest, ClicksArePostedToTheMainWindowAndMovesAreNot) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VelTestMain";
    RegisterClassA(&windowClass);
    g_MainWindow = CreateWindowExA(0, "VelTestMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   windowClass.hInstance, nullptr);
    g_Forwarded.clear();
    const LPARAM sent[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                           WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MOUSEWHEEL};
    for (LPARAM mouse : sent) PostMessageA(DropWindow(), TrayIconMessage, 5, mouse);
    // The drop thread has handled all of them once it answers a handshake.
    PostMessageA(DropWindow(), DropWindowSyncMessage, 0, 0);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(DropWindowSemaphore(), kHangMs));
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    std::vector<LPARAM> expected;
    for (LPARAM mouse = WM_LBUTTONDOWN; mouse <= WM_RBUTTONDBLCLK; ++mouse) expected.push_back(MAKELPARAM(5, mouse));
    EXPECT_EQ(expected, g_Forwarded);
    DestroyWindow(g_MainWindow);
    g_MainWindow = nullptr;
}

}  // namespace
