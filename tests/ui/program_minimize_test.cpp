// Minimising the main menu window takes the whole program to the hidden main
// window's taskbar button; restoring it brings back the current desktop's
// windows and those on all desktops, while other desktops keep theirs.
#include "tests/ui/ui_test_support.h"

#include "foundation/containers/counted_list.h"
#include "ui/window/desktops/desktops.h"

namespace {

using PlainWindow = DesktopWindow;

struct AppBarCalls {
    int undocks = 0;
    // The expected arguments are 1 and 0, so -1 keeps a call that never came from passing for a
    // correct one.
    intptr_t undockArguments[2] = {-1, -1};
    int docks = 0;
    int clears = 0;
    // Starts at the failing value: it turns false only when DockAppBar runs with no layout
    // pending.
    bool layoutPendingAtDock = true;
    std::vector<int> foreignFlags;
};
AppBarCalls g_Calls;

// Stands in for the main menu window: records the application-bar calls.
class StandInMainMenu : public WindowBase {
public:
    StandInMainMenu() : WindowBase(10, 200, 200, 40, nullptr, kStyleAllDesktops, kIconDialog, kNoHelpContext, 0) {
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
    // Samples the layout state inside the call, because the test looks only after Settle, when the
    // state at the moment of docking can no longer be seen.
    int DockAppBar() override {
        ++g_Calls.docks;
        g_Calls.layoutPendingAtDock = IsLayoutPending();
        return 1;
    }
    void UndockAppBar(intptr_t first, intptr_t second) override {
        ++g_Calls.undocks;
        g_Calls.undockArguments[0] = first;
        g_Calls.undockArguments[1] = second;
    }
};

// Globals rather than fixture members, because the upcalls below are free functions that receive
// no fixture pointer.
WindowBase* g_Menu;
bool g_Docked;
bool g_AppBar;
bool g_Reopened;

WindowBase* MenuForTest() { return g_Menu; }
// The null test covers TearDown, which clears g_Menu before the base class has finished.
bool MenuShownForTest() { return g_Menu && g_Menu->GetShowState() == kShowNormal; }
bool DockedForTest() { return g_Docked; }
bool AppBarForTest() { return g_AppBar; }
bool ReopenedForTest() { return g_Reopened; }
void ForeignForTest(int flag) { g_Calls.foreignFlags.push_back(flag); }
void ClearAppBarForTest() { ++g_Calls.clears; }

class ProgramMinimizeTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_CurrentDesktop = 0;
        g_DesktopCount = kDesktopCount;
        g_Calls = AppBarCalls{};
        g_Docked = true;
        g_AppBar = false;
        g_Reopened = true;
        g_Menu = new StandInMainMenu;
        g_UiUpcalls.mainMenuWindow = MenuForTest;
        g_UiUpcalls.mainMenuWindowShown = MenuShownForTest;
        g_UiUpcalls.mainMenuIsDocked = DockedForTest;
        g_UiUpcalls.mainMenuIsAppBar = AppBarForTest;
        g_UiUpcalls.savedWindowsReopened = ReopenedForTest;
        g_UiUpcalls.hideForeignWindows = ForeignForTest;
        g_UiUpcalls.clearMainMenuAppBar = ClearAppBarForTest;
        current = new PlainWindow(10, 0, 0);
        minimised = new PlainWindow(140, 0, 0);
        // Minimize(0) leaves the window visible as an icon, while Minimize(1), used for the last
        // window below, takes it off the screen.
        minimised->Minimize(0);
        everywhere = new PlainWindow(270, kStyleAllDesktops, 0);
        // The third argument is the desktop: with g_CurrentDesktop at 0, a window on desktop 1 is
        // out of sight from the start.
        elsewhere = new PlainWindow(400, 0, 1);
        hidden = new PlainWindow(530, 0, 0);
        hidden->Minimize(1);
        Settle();
    }
    void TearDown() override {
        // A test can end with the main window still iconic, as the last one does, so it is
        // restored here before the next test.
        ShowWindow(g_MainWindow, SW_RESTORE);
        g_Menu = nullptr;
        WindowTest::TearDown();
        g_CurrentDesktop = 0;
    }
    // Counts all matches instead of stopping at the first, so a window entered twice gives 2 and
    // fails the checks for exactly 1. The desktop must already have its list.
    static int TimesListed(int32_t desktop, HWND window) {
        CountedList* list = g_HiddenWindows[desktop];
        int times = 0;
        for (int32_t i = 0; i < list->Count(); ++i)
            if (static_cast<HiddenWindowEntry*>(list->GetAt(i))->handle == window) ++times;
        return times;
    }
    static bool Listed(int32_t desktop, HWND window) { return TimesListed(desktop, window) > 0; }
    static bool Visible(const WindowBase* window) { return IsWindowVisible(window->GetHandle()) != 0; }
    std::vector<WindowBase*> Everyone() const { return {g_Menu, current, minimised, everywhere, elsewhere, hidden}; }

    WindowBase* current = nullptr;
    WindowBase* minimised = nullptr;
    WindowBase* everywhere = nullptr;
    WindowBase* elsewhere = nullptr;
    WindowBase* hidden = nullptr;
};

TEST_F(ProgramMinimizeTest, MinimisingTheMainMenuHidesEveryWindowAndMinimisesTheMainWindow) {
    ASSERT_TRUE(Visible(current) && Visible(minimised) && Visible(everywhere) && Visible(g_Menu));
    ASSERT_FALSE(Visible(elsewhere));
    g_Menu->Minimize(0);
    Settle();
    // The windows elsewhere and hidden were out of sight before; they are included to show that
    // minimising does not bring them up.
    for (const WindowBase* window : Everyone()) EXPECT_FALSE(Visible(window));
    EXPECT_EQ(g_Menu->GetShowState(), kShowMinimized);
    EXPECT_TRUE(IsIconic(g_MainWindow)) << "the program sits on the main window's taskbar button";
    EXPECT_NE(GetActiveWindow(), g_MainWindow) << "minimised without activation";
    // Comparing the whole vector checks the flag and also that the call came exactly once.
    EXPECT_EQ(g_Calls.foreignFlags, std::vector<int>{1}) << "other programs' windows collected";
    EXPECT_EQ(TimesListed(0, current->GetHandle()), 1);
    EXPECT_EQ(TimesListed(0, minimised->GetHandle()), 1);
    EXPECT_FALSE(Listed(0, everywhere->GetHandle())) << "windows on all desktops come back by their state";
    EXPECT_FALSE(Listed(0, g_Menu->GetHandle()));
    EXPECT_FALSE(Listed(0, hidden->GetHandle())) << "a hidden window stays hidden";
    EXPECT_TRUE(Listed(1, elsewhere->GetHandle()));
}

TEST_F(ProgramMinimizeTest, RestoringShowsTheCurrentDesktopAndAllDesktopWindows) {
    g_Menu->Minimize(0);
    Settle();
    ASSERT_FALSE(Visible(current) || Visible(everywhere)) << "the program is minimised";
    g_Menu->Restore();
    Settle();
    EXPECT_EQ(g_Menu->GetShowState(), kShowNormal);
    EXPECT_FALSE(IsIconic(g_MainWindow));
    EXPECT_TRUE(Visible(g_Menu));
    EXPECT_TRUE(Visible(current));
    EXPECT_FALSE(IsIconic(current->GetHandle()));
    EXPECT_TRUE(Visible(minimised));
    EXPECT_TRUE(IsIconic(minimised->GetHandle())) << "shown again by its own show state";
    EXPECT_TRUE(Visible(everywhere));
    EXPECT_FALSE(Visible(hidden));
    EXPECT_FALSE(Visible(elsewhere)) << "another desktop's window stays hidden";
    EXPECT_TRUE(Listed(1, elsewhere->GetHandle()));
    // While the program was minimised this list held current and minimised; both entries must be
    // gone once the windows are back.
    EXPECT_EQ(HiddenWindowCount(0), 0);
    EXPECT_TRUE(g_ProgramShown);
}

TEST_F(ProgramMinimizeTest, AnApplicationBarIsUndockedAndDockedAgain) {
    // Docking alone is not enough: only the row with docked and appBar both set expects calls. The
    // rows share the same windows, and the Restore of one row provides the starting state of the
    // next.
    const struct {
        const char* what;
        bool docked, appBar;
        int undocks, docks, clears;
    } cases[] = {
        {"registered application bar", true, true, 1, 1, 1},
        {"docked without an application bar", true, false, 0, 0, 0},
        {"floating", false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh counts per row also put layoutPendingAtDock back to true, so an earlier row cannot
        // satisfy the check.
        g_Calls = AppBarCalls{};
        g_Docked = c.docked;
        g_AppBar = c.appBar;
        g_Menu->Minimize(0);
        Settle();
        EXPECT_EQ(g_Calls.undocks, c.undocks);
        EXPECT_EQ(g_Calls.docks, 0) << "not docked again while minimised";
        if (c.undocks) {
            EXPECT_EQ(g_Calls.undockArguments[0], 1);
            EXPECT_EQ(g_Calls.undockArguments[1], 0);
        }
        g_Menu->Restore();
        Settle();
        EXPECT_EQ(g_Calls.docks, c.docks);
        EXPECT_EQ(g_Calls.clears, c.clears) << "the flag cleared so docking registers it again";
        if (c.docks) {
            EXPECT_FALSE(g_Calls.layoutPendingAtDock);
        }
        EXPECT_TRUE(Visible(current));
        EXPECT_TRUE(Visible(everywhere));
        EXPECT_FALSE(Visible(elsewhere));
    }
}

TEST_F(ProgramMinimizeTest, RestoringWaitsUntilTheSavedWindowsAreReopened) {
    g_Menu->Minimize(0);
    Settle();
    // Has to be set before Restore: the menu itself then returns to normal, but the main window
    // stays iconic and the desktop's windows stay hidden.
    g_Reopened = false;
    g_Menu->Restore();
    Settle();
    EXPECT_EQ(g_Menu->GetShowState(), kShowNormal);
    EXPECT_TRUE(IsIconic(g_MainWindow));
    EXPECT_FALSE(Visible(current));
    g_Reopened = true;
    // The menu is already normal after the first Restore, so this one has no show state to change;
    // it is the cleared g_ProgramShown that still lets it bring the program back.
    g_ProgramShown = false;
    g_Menu->Restore();
    Settle();
    EXPECT_FALSE(IsIconic(g_MainWindow)) << "a normal main menu window restores while the program is not shown";
    EXPECT_TRUE(Visible(current));
    EXPECT_TRUE(g_ProgramShown);
}

TEST_F(ProgramMinimizeTest, WindowsMinimisedWhileTheProgramIsMinimisedGoToTheirDesktopsList) {
    g_Menu->Minimize(0);
    Settle();
    // The two new windows are built in this initialiser, after the program was minimised, so they
    // are created in that state. The window elsewhere was on list 1 already, so its count of 1
    // also shows that minimising adds no second entry.
    const struct {
        const char* what;
        WindowBase* window;
        int32_t desktop;
    } cases[] = {
        {"another desktop's window made before", elsewhere, 1},
        {"another desktop's window made meanwhile", new PlainWindow(10, 0, 2), 2},
        {"the current desktop's window made meanwhile", new PlainWindow(140, 0, 0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.window->Minimize(0);
        Settle();
        EXPECT_FALSE(Visible(c.window));
        EXPECT_EQ(TimesListed(c.desktop, c.window->GetHandle()), 1);
    }
}

}  // namespace
