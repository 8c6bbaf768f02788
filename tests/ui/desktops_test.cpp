// Desktops on real windows of the program: switching hides the current
// desktop's windows and shows the new one's, leaves windows on all desktops,
// windows of other classes and exempt ones alone; windows move between
// desktops; and the next window below the docked main menu window is
// activated by the z-order. Other programs' windows: desktop_parking_test.
#include "tests/ui/ui_test_support.h"

#include "foundation/containers/counted_list.h"
#include "ui/window/desktops/desktops.h"

namespace {

using DeskWindow = DesktopWindow;

// The single window a test marks exempt; null while no test window is. ExemptForTest reads it at
// each call, so it can be set after the upcall is installed.
HWND g_Exempt;
// Exempts g_MainWindow in each test besides the chosen window, so switching and moving desktops
// leave it alone.
bool ExemptForTest(HWND window) { return window == g_Exempt || window == g_MainWindow; }
WindowBase* g_MenuWindow;
WindowBase* MenuWindowForTest() { return g_MenuWindow; }
bool g_Docked;
bool DockedForTest() { return g_Docked; }

class DesktopsTest : public WindowTest {
protected:
    // The upcalls are plain functions with no context argument, so the state they answer from sits
    // in globals. Those outlive a fixture and are reset here, or one test's exempt or menu window
    // would carry over to the next as a stale pointer.
    void SetUp() override {
        WindowTest::SetUp();
        g_CurrentDesktop = 0;
        g_DesktopCount = kDesktopCount;
        g_Exempt = nullptr;
        g_MenuWindow = nullptr;
        g_Docked = true;
        g_UiUpcalls.isDesktopExempt = ExemptForTest;
        g_UiUpcalls.mainMenuWindow = MenuWindowForTest;
        g_UiUpcalls.mainMenuIsAppBar = DockedForTest;
    }
    // Foreign windows belong to the fixture and are destroyed before the base class tears down.
    // The current desktop goes back to 0 because a test may end on another one.
    void TearDown() override {
        for (HWND window : foreign) DestroyWindow(window);
        foreign.clear();
        WindowTest::TearDown();
        g_CurrentDesktop = 0;
    }
    // A plain window of the test's process, of a class not the program's.
    HWND Foreign(int32_t x) {
        // STATIC is a system class, which is what makes the window foreign although this process
        // owns it. It starts visible, so a later hidden state can come only from the code under
        // test.
        HWND window = CreateWindowExA(0, "STATIC", "foreign", WS_POPUP | WS_VISIBLE | WS_BORDER, x, 300, 80, 60,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        foreign.push_back(window);
        return window;
    }
    // Searches one desktop's list of hidden windows by handle. The desktop indexes g_HiddenWindows
    // unchecked, so it must be from 0 to kDesktopCount - 1.
    static bool Listed(int32_t desktop, HWND window) {
        CountedList* list = g_HiddenWindows[desktop];
        for (int32_t i = 0; i < list->Count(); ++i)
            if (static_cast<HiddenWindowEntry*>(list->GetAt(i))->handle == window) return true;
        return false;
    }
    // Gives the lowest desktop whose list holds the window, or -1 when none does. A second entry
    // on a higher desktop would go unnoticed, so a test that cares must also check
    // HiddenWindowCount.
    static int32_t ListedOn(HWND window) {
        for (int32_t desktop = 0; desktop < kDesktopCount; ++desktop)
            if (Listed(desktop, window)) return desktop;
        return -1;
    }
    std::vector<HWND> foreign;
};

TEST_F(DesktopsTest, SwitchingHidesTheCurrentDesktopAndShowsTheNewOne) {
    auto* normal = new DeskWindow(10, 0, 0);
    auto* minimised = new DeskWindow(140, 0, 0);
    minimised->Minimize(0);
    auto* everywhere = new DeskWindow(270, kStyleAllDesktops, 0);
    auto* onSecond = new DeskWindow(400, 0, 1);
    HWND other = Foreign(10);
    g_Exempt = Foreign(120);
    Settle();
    // The table below takes it for granted that this window starts hidden and listed on desktop 1,
    // so the test stops here if it does not.
    ASSERT_FALSE(IsWindowVisible(onSecond->GetHandle())) << "made on a desktop not shown";
    ASSERT_EQ(ListedOn(onSecond->GetHandle()), 1);

    // Expected state after switching from desktop 0 to 1. A window hidden by the switch is listed
    // under the desktop it belongs to, here 0, and a visible window is in no list, hence -1.
    const struct {
        const char* what;
        HWND window;
        bool visibleOnSecond;
        int32_t listedOnSecond;
    } cases[] = {
        {"own window", normal->GetHandle(), false, 0},
        {"own minimised window", minimised->GetHandle(), false, 0},
        {"window on all desktops", everywhere->GetHandle(), true, -1},
        {"window of the second desktop", onSecond->GetHandle(), true, -1},
        {"a window of another class", other, true, -1},
        {"exempt window", g_Exempt, true, -1},
    };
    SwitchDesktop(1);
    EXPECT_EQ(g_CurrentDesktop, 1);
    for (const auto& c : cases) {
        EXPECT_EQ(IsWindowVisible(c.window) != 0, c.visibleOnSecond) << c.what;
        EXPECT_EQ(ListedOn(c.window), c.listedOnSecond) << c.what;
    }
    SwitchDesktop(0);
    EXPECT_EQ(g_CurrentDesktop, 0);
    for (const auto& c : cases) {
        // Back on desktop 0 the picture is reversed: just the second desktop's window is hidden,
        // listed under 1, and the others have left the lists.
        const bool visible = c.window != onSecond->GetHandle();
        EXPECT_EQ(IsWindowVisible(c.window) != 0, visible) << c.what << " back on the first";
        EXPECT_EQ(ListedOn(c.window), visible ? -1 : 1) << c.what << " back on the first";
    }
    // A window minimised before the switch must come back minimised. Showing it with a plain
    // restore would pass the visibility checks above but fail here.
    EXPECT_TRUE(IsIconic(minimised->GetHandle())) << "shown by its show state";
    EXPECT_FALSE(IsIconic(normal->GetHandle()));
    EXPECT_EQ(minimised->GetShowState(), kShowMinimized);
}

TEST_F(DesktopsTest, ADesktopBeyondThoseInUseMeansTheLastOne) {
    // Desktops count from 0, so with 4 in use a request for 9 ends on 3, and with 1 in use a
    // request for 2 ends on 0. The last case, 2 of 4, is in range and is taken as asked.
    const struct {
        int32_t count, asked, current;
    } cases[] = {{4, 9, 3}, {2, 3, 1}, {1, 2, 0}, {4, 2, 2}};
    for (const auto& c : cases) {
        g_DesktopCount = c.count;
        SwitchDesktop(c.asked);
        EXPECT_EQ(g_CurrentDesktop, c.current) << c.count << " in use, " << c.asked << " asked";
        // Desktop 0 exists for each count, so the next case starts from a valid desktop. Staying
        // on 1 after the second case would leave the third, with one desktop in use, starting
        // beyond its range.
        SwitchDesktop(0);
    }
}

TEST_F(DesktopsTest, WindowsMoveToAnotherDesktopUnlessExempt) {
    auto* window = new DeskWindow(10, 0, 0);
    HWND other = Foreign(10);
    g_Exempt = Foreign(120);
    Settle();
    // Desktop 0 is current, so moving a program window to 3 has to hide it at once and list it
    // there.
    MoveWindowToDesktop(window->GetHandle(), 3);
    MoveWindowToDesktop(other, 3);
    MoveWindowToDesktop(g_Exempt, 2);
    EXPECT_FALSE(IsWindowVisible(window->GetHandle()));
    EXPECT_EQ(ListedOn(window->GetHandle()), 3);
    EXPECT_EQ(window->GetDesktop(), 3);
    EXPECT_TRUE(IsWindowVisible(other)) << "not a program window";
    EXPECT_EQ(ListedOn(other), -1);
    EXPECT_TRUE(IsWindowVisible(g_Exempt)) << "exempt";
    EXPECT_EQ(ListedOn(g_Exempt), -1);
    // Moves a window that is already hidden. The entry must leave list 3 as well as enter list 2,
    // which the count of list 3 proves; a leftover there would show the window on the wrong
    // desktop.
    MoveWindowToDesktop(window->GetHandle(), 2);
    EXPECT_EQ(ListedOn(window->GetHandle()), 2) << "in one list only";
    EXPECT_EQ(HiddenWindowCount(3), 0);

    SwitchDesktop(2);
    EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
    EXPECT_EQ(window->GetDesktop(), 2);
}

TEST_F(DesktopsTest, ShowAllShowsWindowsOnAllDesktopsByTheirShowState) {
    auto* menu = new DeskWindow(10, kStyleAllDesktops, 0);
    auto* normal = new DeskWindow(140, kStyleAllDesktops, 0);
    auto* minimised = new DeskWindow(270, kStyleAllDesktops, 0);
    auto* current = new DeskWindow(400, 0, 0);
    g_MenuWindow = menu;
    minimised->Minimize(0);
    Settle();
    for (const bool withMenu : {false, true}) {
        for (const bool shown : {false, true}) {
            // The previous pass left these windows visible. Without hiding them again, the checks
            // below would pass even if the call did nothing.
            for (WindowBase* window : {menu, normal, minimised}) ShowWindow(window->GetHandle(), SW_HIDE);
            // As the minimised program left it.
            ShowWindow(current->GetHandle(), SW_HIDE);
            // The entry is made by hand, without a desktop switch. ShowAllDesktopWindows must show
            // the window and also empty the list, or the entry would outlive the hiding.
            AppendHiddenWindow(0, current->GetHandle(), current);
            // Both values must give the same result, as no expectation below depends on it.
            g_ProgramShown = shown;
            ShowAllDesktopWindows(withMenu);
            EXPECT_EQ(IsWindowVisible(menu->GetHandle()) != 0, withMenu) << "the main menu window only when asked";
            EXPECT_TRUE(IsWindowVisible(normal->GetHandle()));
            EXPECT_FALSE(IsIconic(normal->GetHandle()));
            // Windows counts a minimised window as visible, so being shown and being iconic are
            // checked separately.
            EXPECT_TRUE(IsWindowVisible(minimised->GetHandle()));
            EXPECT_TRUE(IsIconic(minimised->GetHandle()));
            EXPECT_TRUE(IsWindowVisible(current->GetHandle())) << "the current desktop's hidden windows";
            EXPECT_EQ(HiddenWindowCount(0), 0);
        }
    }
    g_ProgramShown = true;
}

TEST_F(DesktopsTest, ActivatingAWindowOfAnotherDesktopSwitchesToIt) {
    auto* first = new DeskWindow(10, 0, 0);
    auto* second = new DeskWindow(140, 0, 2);
    Settle();
    // The second window is hidden on desktop 2 at this point. Activating it has to make its
    // desktop current first, which in turn hides the first window and lists it under 0.
    ActivateWindowBySerial(second->GetId(), false);
    Settle();
    EXPECT_EQ(g_CurrentDesktop, 2);
    EXPECT_TRUE(IsWindowVisible(second->GetHandle()));
    EXPECT_EQ(GetActiveWindow(), second->GetHandle());
    EXPECT_FALSE(IsWindowVisible(first->GetHandle()));
    EXPECT_EQ(ListedOn(first->GetHandle()), 0);
}

TEST_F(DesktopsTest, ActivateNextWindowTakesTheFirstProgramWindowBelowTheMainMenu) {
    enum Below { kPlain, kTopHidden, kTopMinimised, kForeignBelow, kNotDocked, kMenuInactive };
    const struct {
        const char* what;
        Below setup;
        int activeAfter;  // index into {menu, w1, w2, w3}; w3 is right below the menu
        bool topIconic;
    } cases[] = {
        {"the window right below", kPlain, 3, false},
        {"hidden windows are passed over", kTopHidden, 2, false},
        {"a minimised one is shown, and the walk ends there", kTopMinimised, 0, true},
        {"another program's window ends the walk", kForeignBelow, 0, false},
        {"only while docked", kNotDocked, 0, false},
        {"only while the main menu window is active", kMenuInactive, 1, false},
    };
    for (const auto& c : cases) {
        WindowBase* windows[4];
        for (int i = 0; i < 4; ++i) windows[i] = new DeskWindow(10 + 100 * i, 0, 0);
        g_MenuWindow = windows[0];
        g_Docked = c.setup != kNotDocked;
        Settle();
        HWND menu = windows[0]->GetHandle();
        HWND other = c.setup == kForeignBelow ? Foreign(300) : nullptr;
        SetActiveWindow(menu);
        // Each call puts a window directly below the menu and pushes the earlier ones down, so the
        // order from the top becomes menu, w3, w2, w1. SWP_NOACTIVATE keeps the menu active, which
        // the walk depends on.
        for (int i = 1; i < 4; ++i) SetWindowPos(windows[i]->GetHandle(), menu, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        HWND top = windows[3]->GetHandle();
        if (c.setup == kTopHidden) ShowWindow(top, SW_HIDE);
        if (c.setup == kTopMinimised) ShowWindow(top, SW_SHOWMINNOACTIVE);
        // Goes between the menu and w3, so the walk meets the foreign window first and must stop
        // although program windows follow.
        if (other) SetWindowPos(other, menu, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (c.setup == kMenuInactive) SetActiveWindow(windows[1]->GetHandle());
        // GetWindow also returns hidden and minimised windows, so w3 is expected here in those
        // cases too. A wrong starting order would make the result below meaningless.
        ASSERT_EQ(GetWindow(menu, GW_HWNDNEXT), other ? other : top) << c.what;
        ActivateNextWindow();
        EXPECT_EQ(GetActiveWindow(), windows[c.activeAfter]->GetHandle()) << c.what;
        EXPECT_EQ(IsIconic(top) != 0, c.topIconic) << c.what;
        // The windows of one case must be gone before the next, or they would still stand in the
        // z-order that it sets up.
        for (WindowBase* window : windows) window->Delete(1);
        for (HWND window : foreign) DestroyWindow(window);
        foreign.clear();
    }
}

}  // namespace
