// A right press on another desktop's taskbar icon hands the capture to the
// shell-hook library: the main window gets the result, the desktop is the
// value, and the windows desktop switching leaves alone, the program's
// windows on all desktops among them, are no targets. Fewer desktops show
// the windows of those that go.
#include "tests/ui/ui_test_support.h"

#include <algorithm>

#include "app/tray/taskbar_actions.h"
#include "app/tray/taskbar_icons.h"
#include "ui/startup/shell_hook_library.h"
#include "ui/startup/window_services.h"
#include "ui/window/desktops/desktops.h"

namespace {

// The cursor table must have at least this many entries, since RecordCapture reads index 11.
constexpr int32_t kDragCursorCount = 12;

// What the latest call of RecordCapture received. The value starts at -1, which is no desktop
// index, so an untouched record can be told from a request for desktop 0.
struct CaptureRequest {
    int requests = 0;
    HWND notifyWindow = nullptr;
    int32_t value = -1;
    bool cursorTable = false;
    std::vector<HWND> skipWindows;
};
CaptureRequest g_Request;

// Takes the place of the hook library's function and starts no capture. The window list is copied,
// so the test can look at it after the caller's array is gone.
void WINAPI RecordCapture(HWND notifyWindow, int32_t value, const HCURSOR* cursors, const HWND* skipWindows,
                          int32_t skipCount) {
    ++g_Request.requests;
    g_Request.notifyWindow = notifyWindow;
    g_Request.value = value;
    // The library reads the whole table.
    g_Request.cursorTable = cursors != nullptr;
    if (cursors) {
        // volatile keeps the compiler from dropping a read whose result is not used.
        volatile HCURSOR last = cursors[kDragCursorCount - 1];
        (void)last;
    }
    g_Request.skipWindows.assign(skipWindows, skipWindows + skipCount);
}

// Puts the recorder into the hook table and starts each test with three desktops, the first one
// current. TearDown puts the table and the count back before the base class cleans up.
class DesktopCaptureTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ResetTaskbarActionServices();
        ResetTaskbarPress();
        g_ShellHookLibrary.desktopDragDrop = RecordCapture;
        g_Request = CaptureRequest{};
        g_DesktopCount = 3;
        g_CurrentDesktop = 0;
    }
    void TearDown() override {
        ResetShellHookLibrary();
        g_DesktopCount = kDesktopCount;
        WindowTest::TearDown();
    }
    static bool Skipped(HWND window) {
        return std::find(g_Request.skipWindows.begin(), g_Request.skipWindows.end(), window) !=
               g_Request.skipWindows.end();
    }
};

// The icon's offset from the first desktop icon is the desktop index the library should get:
// offset 2 gives value 2. Desktop 0 is current, so its icon must ask for nothing.
TEST_F(DesktopCaptureTest, ARightPressOnAnotherDesktopsIconStartsTheCaptureWithTheExemptWindows) {
    auto* everywhere = new DesktopWindow(10, kStyleAllDesktops, 0);
    auto* plain = new DesktopWindow(140, 0, 0);
    Settle();
    const struct {
        const char* what;
        int32_t icon;
        int requests;
        int32_t value;
    } cases[] = {
        {"the current desktop's icon", kFirstDesktopTaskbarIcon, 0, -1},
        {"the third desktop's icon", kFirstDesktopTaskbarIcon + 2, 1, 2},
        {"the second desktop's icon", kFirstDesktopTaskbarIcon + 1, 1, 1},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so requests counts one press and not the sum of them.
        g_Request = CaptureRequest{};
        OnTaskbarIconMouse(c.icon, WM_RBUTTONDOWN);
        EXPECT_EQ(g_Request.requests, c.requests) << c.what;
        if (!c.requests) continue;
        EXPECT_EQ(g_Request.value, c.value) << c.what;
        EXPECT_EQ(g_Request.notifyWindow, g_MainWindow) << c.what;
        EXPECT_TRUE(g_Request.cursorTable) << c.what;
        EXPECT_LE(g_Request.skipWindows.size(), size_t(kDesktopExemptMax)) << c.what;
        EXPECT_TRUE(Skipped(g_MainWindow)) << c.what;
        EXPECT_TRUE(Skipped(everywhere->GetHandle())) << c.what << ": a window on all desktops";
        EXPECT_FALSE(Skipped(plain->GetHandle())) << c.what << ": a window of the current desktop";
        // The release that ends the press reaches the library, not the icon.
        OnTaskbarIconMouse(c.icon, WM_RBUTTONUP);
    }
}

// Reports success without touching the shell, so the test adds no real taskbar icons.
BOOL AcceptNotify(DWORD, NOTIFYICONDATAA*) { return TRUE; }

// With windows on desktops 0, 2 and 3 and desktop 2 current, the count drops from 4 to 2. Desktops
// 2 and 3 go, index 1 becomes current, and their windows move there and show, while the window on
// desktop 0 stays hidden.
TEST_F(DesktopCaptureTest, FewerDesktopsShowTheWindowsOfThoseThatGo) {
    g_TaskbarIconServices.notify = AcceptNotify;
    g_DesktopCount = 4;
    auto* onFirst = new DesktopWindow(10, 0, 0);
    auto* onThird = new DesktopWindow(140, 0, 2);
    auto* onFourth = new DesktopWindow(270, 0, 3);
    Settle();
    // Makes one of the two windows that will move visible and leaves the other hidden, so both
    // starting states are covered.
    SwitchDesktop(2);
    ASSERT_TRUE(IsWindowVisible(onThird->GetHandle()));
    ASSERT_FALSE(IsWindowVisible(onFourth->GetHandle()));

    SetDesktopCount(2);
    EXPECT_EQ(g_CurrentDesktop, 1) << "the current desktop went: the new last one";
    for (WindowBase* window : {onThird, onFourth}) {
        EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
        EXPECT_EQ(window->GetDesktop(), 1);
    }
    EXPECT_FALSE(IsWindowVisible(onFirst->GetHandle())) << "the first desktop stays";
    // Counts are not negative, so a sum of zero means both lists are empty.
    EXPECT_EQ(HiddenWindowCount(2) + HiddenWindowCount(3), 0);
    // Done while AcceptNotify is still in place, so that icon notifications caused by this change
    // go to it as well.
    SetDesktopCount(1);
    ResetTaskbarIconServices();
}

}  // namespace
