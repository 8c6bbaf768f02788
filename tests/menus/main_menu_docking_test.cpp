// The main menu window's docking and auto-hide: the auto-hide steps as a
// pure function of offset, time, cursor and settings; the docked band's
// rectangle and how the shell's answer is taken; what the window framework
// hands the main menu window (timer, mouse moves, the shell's notices) and
// what it asks of it (the frame of a slid-away bar).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/main_menu/docking/app_bar_geometry.h"
#include "menus/main_menu/docking/auto_hide_step.h"
#include "tests/ui/ui_test_support.h"
#include "ui/window/window_messages.h"

namespace {

constexpr int32_t kMax = 30;  // fully hidden offset of the tests' band

// Drives StepAutoHideOffset like the window does: one call per event, the
// state carried over.
struct AutoHideRun {
    AutoHideState state = {0, 0, false};
    bool delay = false;
    bool sliding = false;
    uint32_t now = 0x7FFFFF00u;  // near 2^31, as Wine's counter may be
    AutoHideOutcome last = {};

    AutoHideOutcome Step(bool inside, uint32_t elapsed, bool popup = false) {
        now += elapsed;
        last = StepAutoHideOffset(state, AutoHideInput{now, inside, popup, delay, sliding, kMax});
        state = last.state;
        return last;
    }
    // Steps kAutoHideStepMs apart until the offset stops changing, recording
    // each shown offset.
    std::vector<int32_t> StepsUntilStill(bool inside) {
        std::vector<int32_t> shown;
        for (int guard = 0; guard < 200; ++guard) {
            const int32_t before = state.offset;
            const bool wasRunning = state.timerRunning;
            Step(inside, kAutoHideStepMs);
            shown.push_back(last.shownOffset);
            if (state.offset == before && state.timerRunning == wasRunning) break;
        }
        return shown;
    }
};

TEST(AutoHideStep, WithoutSlidingTheBarJumpsInAndOutAndTheTimerStopsWhenHidden) {
    AutoHideRun run;
    AutoHideOutcome out = run.Step(false, 0);
    EXPECT_EQ(kMax, out.shownOffset) << "a bar never shown starts hidden";
    EXPECT_FALSE(out.startTimer);

    out = run.Step(true, 1);
    EXPECT_EQ(0, out.shownOffset);
    EXPECT_TRUE(out.startTimer);
    EXPECT_TRUE(run.state.timerRunning);
    EXPECT_FALSE(out.postMouseMove);

    out = run.Step(true, 1);
    EXPECT_FALSE(out.startTimer) << "a running timer is not started again";

    out = run.Step(false, 1);
    EXPECT_EQ(kMax, out.shownOffset);
    EXPECT_TRUE(out.killTimer);
    EXPECT_FALSE(run.state.timerRunning);
}

TEST(AutoHideStep, SlidingComesInByOnePixelAndGoesOutByTwoPerStep) {
    AutoHideRun run;
    run.sliding = true;
    std::vector<int32_t> in = run.StepsUntilStill(true);
    ASSERT_GE(in.size(), size_t(kMax));
    for (int32_t i = 0; i < kMax; ++i) EXPECT_EQ(kMax - 1 - i, in[i]) << "step " << i;
    EXPECT_TRUE(run.state.timerRunning);

    std::vector<int32_t> out = run.StepsUntilStill(false);
    for (size_t i = 0; i + 1 < out.size() && out[i] < kMax; ++i) EXPECT_EQ(int32_t(2 * (i + 1)), out[i]);
    EXPECT_EQ(kMax, out.back());
    EXPECT_FALSE(run.state.timerRunning) << "the timer is killed once the bar is fully out";
}

TEST(AutoHideStep, StepsWaitFifteenMillisecondsAndAskToBeCalledAgainMeanwhile) {
    struct Case {
        const char* name;
        bool inside;
        int32_t offset;
        uint32_t elapsed;
        int32_t wantOffset;
        bool wantPost;
    };
    const Case cases[] = {
        {"in, due", true, 10, 15, 9, false},
        {"in, too early", true, 10, 14, 10, true},
        {"out, due", false, 10, 15, 12, false},
        {"out, too early", false, 10, 14, 10, true},
        {"out, too early but almost hidden", false, kMax, 3, kMax, false},
    };
    for (const Case& c : cases) {
        AutoHideRun run;
        run.sliding = true;
        run.state = {c.offset, run.now, true};
        const AutoHideOutcome out = run.Step(c.inside, c.elapsed);
        EXPECT_EQ(c.wantOffset, out.state.offset) << c.name;
        EXPECT_EQ(c.wantPost, out.postMouseMove) << c.name;
    }
}

TEST(AutoHideStep, WithTheDelayTheBarWaitsTwelveStepsThenComesAtOnceOrSlides) {
    AutoHideRun jump;
    jump.delay = true;
    std::vector<int32_t> shown = jump.StepsUntilStill(true);
    ASSERT_GE(shown.size(), size_t(kAutoHideDelaySteps + 1));
    for (int i = 0; i < kAutoHideDelaySteps; ++i) EXPECT_EQ(kMax, shown[i]) << "still waiting at step " << i;
    EXPECT_EQ(0, shown[kAutoHideDelaySteps]) << "then all at once";

    AutoHideRun slide;
    slide.delay = true;
    slide.sliding = true;
    shown = slide.StepsUntilStill(true);
    ASSERT_GE(shown.size(), size_t(kAutoHideDelaySteps + kMax));
    EXPECT_EQ(kMax, shown[kAutoHideDelaySteps - 1]);
    EXPECT_EQ(kMax - 1, shown[kAutoHideDelaySteps]) << "then one pixel per step";
    EXPECT_EQ(0, shown[kAutoHideDelaySteps + kMax - 1]);
}

TEST(AutoHideStep, LeavingDuringTheDelayHidesAgainAndTheNextTouchWaitsAgain) {
    AutoHideRun run;
    run.delay = true;
    run.Step(true, 0);
    run.Step(true, kAutoHideStepMs);
    AutoHideOutcome out = run.Step(false, kAutoHideStepMs);
    EXPECT_EQ(kMax, out.shownOffset);
    EXPECT_TRUE(out.killTimer);
    out = run.Step(true, kAutoHideStepMs);
    EXPECT_EQ(kMax + kAutoHideDelaySteps - 1, out.state.offset);
}

TEST(AutoHideStep, AnOpenPopupMenuFreezesAShownBarButNotAHiddenOne) {
    AutoHideRun run;
    run.sliding = true;
    run.state = {5, run.now, true};
    AutoHideOutcome out = run.Step(false, 100, true);
    EXPECT_EQ(5, out.state.offset);
    EXPECT_FALSE(out.killTimer || out.startTimer || out.postMouseMove);
    out = run.Step(false, 100, false);
    EXPECT_EQ(7, out.state.offset) << "moves on once the menu closed";

    AutoHideRun hidden;
    out = hidden.Step(true, 0, true);
    EXPECT_EQ(0, out.shownOffset) << "a hidden bar is not held by a popup menu";
    EXPECT_TRUE(out.startTimer);
}

TEST(AutoHideStep, TicksAreComparedAcrossTheWrap) {
    AutoHideRun run;
    run.sliding = true;
    run.now = 0xFFFFFFF8u;
    run.state = {10, run.now, true};
    AutoHideOutcome out = run.Step(true, 10);  // now 2 after the wrap: 10 ms
    EXPECT_EQ(10, out.state.offset);
    out = run.Step(true, 5);
    EXPECT_EQ(9, out.state.offset);
    EXPECT_EQ(7u, out.state.lastStep);
}

TEST(AutoHideStep, AHiddenBarLeavesTwoPixelsAtTheTopAndOneAtTheBottom) {
    const int32_t band = 27, border = 3;
    const int32_t max = AutoHideMaxOffset(band, border);
    const BarRect docked = {-3, -3, 1028, band + border};
    EXPECT_EQ(2, SlideBarRect(docked, false, max).bottom);
    const BarRect dockedBottom = {-3, 768 - band - border + 1, 1028, 768 + border + 1};
    EXPECT_EQ(767, SlideBarRect(dockedBottom, true, max).top) << "the band reaches one pixel below the screen";
}

TEST(AutoHideStep, TheSensitiveRectangleReachesEightPixelsFurtherWhileNotFullyShown) {
    struct Case {
        const char* name;
        BarRect bar;
        bool bottom;
        bool fullyShown;
        int32_t x, y;
        bool inside;
    };
    const BarRect hiddenTop = {-3, -28, 1028, 2};
    const BarRect shownTop = {-3, -3, 1028, 27};
    const BarRect hiddenBottom = {-3, 767, 1028, 800};
    const Case cases[] = {
        {"hidden top, at the edge", hiddenTop, false, false, 500, 0, true},
        {"hidden top, in the margin", hiddenTop, false, false, 500, 9, true},
        {"hidden top, below the margin", hiddenTop, false, false, 500, 10, false},
        {"shown top, just below", shownTop, false, true, 500, 27, false},
        {"shown top, inside", shownTop, false, true, 0, 26, true},
        {"hidden bottom, at the edge", hiddenBottom, true, false, 500, 767, true},
        {"hidden bottom, in the margin", hiddenBottom, true, false, 500, 759, true},
        {"hidden bottom, above the margin", hiddenBottom, true, false, 500, 758, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, InAutoHideSensitiveRect(c.bar, c.bottom, c.fullyShown, c.x, c.y)) << c.name;
}

TEST(AppBarGeometry, TheBandSpansTheScreenAtItsEdge) {
    const BarRect top = WantedBandRect(1024, 768, 27, false);
    EXPECT_EQ(0, top.left);
    EXPECT_EQ(1025, top.right);
    EXPECT_EQ(0, top.top);
    EXPECT_EQ(27, top.bottom);
    const BarRect bottom = WantedBandRect(1024, 768, 27, true);
    EXPECT_EQ(768 - 26, bottom.top);
    EXPECT_EQ(769, bottom.bottom);
}

TEST(AppBarGeometry, TheShellsAnswerIsTakenWithTheAskedHeight) {
    struct Case {
        const char* name;
        BarRect asked, answered;
        bool bottom;
        BarRect taken;
    };
    const Case cases[] = {
        {"top, unchanged", {0, -3, 1025, 30}, {0, -3, 1025, 30}, false, {0, -3, 1025, 30}},
        // A second bar at the top is answered below the first, its bottom
        // left where it was: height 0.
        {"top, below another bar", {0, -3, 1025, 30}, {0, 40, 1025, 30}, false, {0, 40, 1025, 73}},
        {"bottom, above another bar", {0, 740, 1025, 772}, {0, 740, 1025, 720}, true, {0, 688, 1025, 720}},
    };
    for (const Case& c : cases) {
        const BarRect taken = KeepHeightOfAnswer(c.asked, c.answered, c.bottom);
        EXPECT_EQ(c.taken.left, taken.left) << c.name;
        EXPECT_EQ(c.taken.top, taken.top) << c.name;
        EXPECT_EQ(c.taken.right, taken.right) << c.name;
        EXPECT_EQ(c.taken.bottom, taken.bottom) << c.name;
    }
}

// The framework's side: a probe window stands in for the main menu window.
struct HookRecord {
    int steps = 0;
    std::vector<POINT> moves;
    std::vector<std::pair<WPARAM, LPARAM>> notices;
    bool slidAway = false;
    bool bottom = false;
    HBRUSH brush = nullptr;
};
HookRecord g_Hooks;
WindowBase* g_MenuStandIn;

WindowBase* MenuStandIn() { return g_MenuStandIn; }
bool Yes() { return true; }
void CountStep() { ++g_Hooks.steps; }
void RecordMove(int32_t x, int32_t y) { g_Hooks.moves.push_back({x, y}); }
void RecordNotice(WPARAM notice, LPARAM value) { g_Hooks.notices.push_back({notice, value}); }
bool HookSlidAway() { return g_Hooks.slidAway; }
bool HookBottom() { return g_Hooks.bottom; }
HBRUSH HookBrush() { return g_Hooks.brush; }

class DockingHooks : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_Hooks = HookRecord{};
        // The pointer away from both windows: the system's own moves stay off them.
        SetCursorPos(1000, 700);
        menu = new ProbeWindow(100, 200, 300, 40, 0, "Menu");
        other = new ProbeWindow(500, 300, 200, 100, 0, "Other");
        g_MenuStandIn = menu;
        g_UiUpcalls.mainMenuWindow = MenuStandIn;
        g_UiUpcalls.mainMenuIsAppBar = Yes;
        g_UiUpcalls.mainMenuStepAutoHide = CountStep;
        g_UiUpcalls.mainMenuCursorMove = RecordMove;
        g_UiUpcalls.mainMenuAppBarNotice = RecordNotice;
        g_UiUpcalls.mainMenuSlidAway = HookSlidAway;
        g_UiUpcalls.mainMenuEdgeBottom = HookBottom;
        g_UiUpcalls.mainMenuStripBrush = HookBrush;
        Settle();
    }
    void TearDown() override {
        g_MenuStandIn = nullptr;
        if (g_Hooks.brush) DeleteObject(g_Hooks.brush);
        WindowTest::TearDown();
    }
    static POINT ScreenOf(WindowBase* window, int32_t x, int32_t y) {
        POINT point = {x, y};
        ClientToScreen(window->GetHandle(), &point);
        return point;
    }
    ProbeWindow* menu = nullptr;
    ProbeWindow* other = nullptr;
};

TEST_F(DockingHooks, TheMainMenuWindowsTimerAndOwnMouseMovesStepItsAutoHide) {
    SendMessageA(other->GetHandle(), WM_TIMER, 1, 0);
    EXPECT_EQ(0, g_Hooks.steps) << "another window's timer";
    SendMessageA(menu->GetHandle(), WM_TIMER, 1, 0);
    EXPECT_EQ(1, g_Hooks.steps);

    SendMessageA(menu->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(2, g_Hooks.steps);
    SendMessageA(other->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(7, 8));
    SendMessageA(other->GetHandle(), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(510, 305));
    EXPECT_EQ(2, g_Hooks.steps) << "moves over other windows only reach the cursor tracking";
    SendMessageA(menu->GetHandle(), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(110, 202));
    EXPECT_EQ(3, g_Hooks.steps);

    // In this order; the system may add moves of its own (a window shown
    // under the pointer).
    const POINT expected[] = {ScreenOf(menu, 5, 6), ScreenOf(other, 7, 8), {510, 305}, {110, 202}};
    size_t found = 0;
    for (const POINT& move : g_Hooks.moves) {
        if (found < 4 && move.x == expected[found].x && move.y == expected[found].y) ++found;
    }
    EXPECT_EQ(4u, found) << "screen points of the moves, in order";
}

TEST_F(DockingHooks, TheShellsNoticeReachesTheMainMenuWindowThroughATask) {
    SendMessageA(menu->GetHandle(), AppBarNoticeMessage, ABN_FULLSCREENAPP, 1);
    EXPECT_TRUE(g_Hooks.notices.empty()) << "not inside the window procedure";
    SendMessageA(other->GetHandle(), AppBarNoticeMessage, ABN_POSCHANGED, 0);
    Settle();
    ASSERT_EQ(1u, g_Hooks.notices.size());
    EXPECT_EQ(WPARAM(ABN_FULLSCREENAPP), g_Hooks.notices[0].first);
    EXPECT_EQ(1, g_Hooks.notices[0].second);
}

TEST_F(DockingHooks, ASlidAwayBarsFrameIsWhereItStandsWhenShown) {
    const int32_t border = GetSystemMetrics(SM_CYDLGFRAME);
    const int32_t screen = GetSystemMetrics(SM_CYSCREEN);
    RECT window;
    GetWindowRect(menu->GetHandle(), &window);
    const int32_t height = window.bottom - window.top;
    struct Case {
        const char* name;
        bool slidAway, bottom;
        int32_t top;
    };
    const Case cases[] = {
        {"shown", false, false, window.top},
        {"slid away at the top", true, false, -border},
        {"slid away at the bottom", true, true, screen + border + 1 - height},
    };
    for (const Case& c : cases) {
        g_Hooks.slidAway = c.slidAway;
        g_Hooks.bottom = c.bottom;
        RECT frame;
        menu->GetFrameRect(&frame);
        EXPECT_EQ(c.top, frame.top) << c.name;
        EXPECT_EQ(height, frame.bottom - frame.top) << c.name;
        EXPECT_EQ(window.left, frame.left) << c.name;
    }
    g_Hooks.slidAway = true;
    RECT frame;
    other->GetFrameRect(&frame);
    GetWindowRect(other->GetHandle(), &window);
    EXPECT_EQ(window.top, frame.top) << "other windows keep their normal rectangle";
}

TEST_F(DockingHooks, ASlidAwayBarIsPaintedWithItsStripBrushWhole) {
    const COLORREF strip = RGB(200, 30, 40);
    g_Hooks.brush = CreateSolidBrush(strip);
    ShowWindow(menu->GetHandle(), SW_SHOWNOACTIVATE);
    Settle();
    g_Hooks.slidAway = true;
    SendMessageA(menu->GetHandle(), WM_NCPAINT, 1, 0);
    HDC dc = GetWindowDC(menu->GetHandle());
    EXPECT_EQ(strip, GetPixel(dc, 1, 1)) << "the frame's corner";
    ReleaseDC(menu->GetHandle(), dc);

    g_Hooks.slidAway = false;
    SendMessageA(menu->GetHandle(), WM_NCPAINT, 1, 0);
    dc = GetWindowDC(menu->GetHandle());
    EXPECT_NE(strip, GetPixel(dc, 1, 1)) << "shown, the system draws the frame";
    ReleaseDC(menu->GetHandle(), dc);
}

}  // namespace
