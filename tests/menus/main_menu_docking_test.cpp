// The main menu window's docking and auto-hide: the auto-hide steps as a
// pure function of offset, time, cursor and settings; the docked band's
// rectangle and how the shell's answer is taken; what the window framework
// hands the main menu window (timer, mouse moves, the shell's notices) and
// what it asks of it (the frame of a slid-away bar).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/ticks.h"
#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "menus/main_menu/docking/app_bar_geometry.h"
#include "menus/main_menu/docking/app_bar_shell.h"
#include "menus/main_menu/docking/auto_hide_step.h"
#include "menus/main_menu/docking/main_menu_docking.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "tests/ui/ui_test_support.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_messages.h"

namespace {

constexpr int32_t kMax = 30;  // fully hidden offset of the tests' band

// Drives StepAutoHideOffset like the window does: one call per event, the
// state carried over.
struct AutoHideRun {
    // An offset of 0 with the timer not running means a hidden bar that has not been shown yet,
    // not a fully shown one. The first step of a fresh run therefore starts from kMax whichever
    // side the cursor is on.
    AutoHideState state = {0, 0, false};
    bool delay = false;
    bool sliding = false;
    uint32_t now = 0x7FFFFF00u;  // near 2^31, as Wine's counter may be
    AutoHideOutcome last = {};

    // The clock moves before the step is taken, so elapsed is the time between the previous event
    // and this one. delay and sliding are read afresh on each call, so a test may set them at any
    // point before stepping.
    AutoHideOutcome Step(bool inside, uint32_t elapsed, bool popup = false) {
        now += elapsed;
        last = StepAutoHideOffset(state, AutoHideInput{now, inside, popup, delay, sliding, kMax});
        state = last.state;
        return last;
    }
    // Steps kAutoHideStepMs apart until the offset stops changing, recording
    // each shown offset.
    std::vector<int32_t> StepsUntilStill(bool inside) {
        // The last entry repeats the one before it, because the loop stops only after a step that
        // changed neither the offset nor the timer. A slide in from 30 records 29 down to 0 and
        // then one more 0, which is why the tests check for a minimum size and not an exact one.
        std::vector<int32_t> shown;
        // The bound ends the loop should the offset never settle. It leaves ample room for the
        // longest run here, the delay steps followed by 30 single-pixel steps.
        for (int guard = 0; guard < 200; ++guard) {
            const int32_t before = state.offset;
            // The offset alone is not enough to tell that the bar is still: a step may leave the
            // offset as it was and yet start or kill the timer.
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

    // Only 1 ms passes between these calls, far less than kAutoHideStepMs. Without sliding the bar
    // goes from 30 to 0 and back in one call each, without waiting for a step to fall due and
    // without asking for a further mouse move.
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
    // The first step already moves the bar, so entry i is 29 - i: 29 at step 0 and 0 at step 29.
    for (int32_t i = 0; i < kMax; ++i) EXPECT_EQ(kMax - 1 - i, in[i]) << "step " << i;
    EXPECT_TRUE(run.state.timerRunning);

    // The way out starts from 0 and shows 2, 4, 6 and so on. As kMax is even, the fifteenth step
    // lands on 30 exactly. The loop below stops at the first 30, since the entries after it no
    // longer grow.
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
        // The last step is set to the present tick, so the elapsed time of the case is exactly
        // what the function measures: 15 ms moves the bar by one step and 14 ms leaves it at 10. A
        // call that comes too early asks for another mouse move so that the slide goes on, except
        // at kMax, where there is nothing left to slide.
        run.state = {c.offset, run.now, true};
        const AutoHideOutcome out = run.Step(c.inside, c.elapsed);
        EXPECT_EQ(c.wantOffset, out.state.offset) << c.name;
        EXPECT_EQ(c.wantPost, out.postMouseMove) << c.name;
    }
}

// The wait is counted in the offset itself. It starts above kMax and falls by one per step, while
// the shown offset is held at kMax until the count has come down to it. Waiting and sliding thus
// share one number, and the real movement begins at index kAutoHideDelaySteps.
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
    // The slide takes kMax steps after the wait, the first of them at index kAutoHideDelaySteps,
    // so the bar is fully in at that index plus 29.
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
    // The state's offset is checked here and not the shown one, which is 30 at any point of the
    // wait. One step into a fresh wait the count stands one below its start of kMax +
    // kAutoHideDelaySteps. Had the earlier wait been carried on, it would be lower.
    EXPECT_EQ(kMax + kAutoHideDelaySteps - 1, out.state.offset);
}

TEST(AutoHideStep, AnOpenPopupMenuFreezesAShownBarButNotAHiddenOne) {
    AutoHideRun run;
    run.sliding = true;
    // An offset of 5 with the timer running is a bar caught in mid-slide, which counts as shown
    // for the popup rule.
    run.state = {5, run.now, true};
    AutoHideOutcome out = run.Step(false, 100, true);
    EXPECT_EQ(5, out.state.offset);
    EXPECT_FALSE(out.killTimer || out.startTimer || out.postMouseMove);
    // 100 ms is more than six step times, yet the bar moves from 5 to 7 only: one call takes at
    // most one step, however late it comes.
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
    // Eight ticks before the counter returns to 0. Adding 10 gives 2, and the unsigned difference
    // 2 - 0xFFFFFFF8 is still 10. Comparing the two ticks directly would put the present before
    // the last step.
    run.now = 0xFFFFFFF8u;
    run.state = {10, run.now, true};
    AutoHideOutcome out = run.Step(true, 10);  // now 2 after the wrap: 10 ms
    EXPECT_EQ(10, out.state.offset);
    // The early call must leave lastStep alone. Measured from the old value, 10 + 5 ms makes a
    // full step and the bar moves to 9; had the early call stored its own tick, only 5 ms would
    // have passed here.
    out = run.Step(true, 5);
    EXPECT_EQ(9, out.state.offset);
    EXPECT_EQ(7u, out.state.lastStep);
}

TEST(AutoHideStep, AHiddenBarLeavesTwoPixelsAtTheTopAndOneAtTheBottom) {
    const int32_t band = 27, border = 3;
    // The offset is measured on the whole frame, border included. Here it comes to 27 + 3 - 2 =
    // 28, which takes the bottom of the docked rectangle from 30 to 2.
    const int32_t max = AutoHideMaxOffset(band, border);
    const BarRect docked = {-3, -3, 1028, band + border};
    EXPECT_EQ(2, SlideBarRect(docked, false, max).bottom);
    // The band's last row lies one past the screen, hence the + 1 on both edges. The top is 768 -
    // 27 - 3 + 1 = 739, and sliding down by the same 28 gives 767, the last row of the screen.
    // This is why one pixel stays here and two stay at the top.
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
    // The far edges are exclusive, as in a Windows RECT. The hidden bar at the top ends at 2, so
    // with the margin of 8 the row y = 9 is the last one inside and 10 is out. The bar at the
    // bottom begins at 767, and its margin reaches up to 759 inclusive.
    const BarRect hiddenTop = {-3, -28, 1028, 2};
    // Fully shown, the bar has no margin: y = 26 is its last row and 27 is already outside, so the
    // bar leaves as soon as the cursor does.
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
    // The band runs one pixel past the screen on the right, and at the bottom edge one pixel below
    // it as well. Its height stays 27 there too: 769 - 742.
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
    // The side at the docked edge is taken from the answer and the other is worked out from the
    // asked height. At the top the height is 30 - (-3) = 33, so an answered top of 40 gives a
    // bottom of 73. At the bottom it is 772 - 740 = 32, so an answered bottom of 720 gives a top
    // of 688.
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
// The upcalls are plain functions without a context argument, so what they record and what they
// answer has to be global. SetUp resets it for each test.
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
        // Reset before the windows exist and the upcalls are set, so that nothing recorded by an
        // earlier test is counted and the bar starts as shown, at the top and without a brush.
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
        // Cleared before the base class tears down, so that from here on the upcall no longer
        // names a window that may be going away.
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
    // SendMessage returns only after the window procedure has run, so each count can be checked
    // right after its message. The counter is cumulative: 1 after the menu's timer, 2 after its
    // client move and 3 after its frame move.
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
        // Matches the expected points as a subsequence, passing over moves in between. The bound
        // on found is tested first, so the array is not read past its fourth entry.
        if (found < 4 && move.x == expected[found].x && move.y == expected[found].y) ++found;
    }
    EXPECT_EQ(4u, found) << "screen points of the moves, in order";
}

TEST_F(DockingHooks, TheShellsNoticeReachesTheMainMenuWindowThroughATask) {
    SendMessageA(menu->GetHandle(), AppBarNoticeMessage, ABN_FULLSCREENAPP, 1);
    EXPECT_TRUE(g_Hooks.notices.empty()) << "not inside the window procedure";
    // The same message to another window has to be dropped, so once the tasks have run exactly one
    // notice may be recorded, the one sent to the menu.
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
    // The probe window itself is never moved. Only the upcalls claim that it has slid away, so the
    // frame's top must come from the screen edge while its height and left side still come from
    // the window.
    const int32_t height = window.bottom - window.top;
    struct Case {
        const char* name;
        bool slidAway, bottom;
        int32_t top;
    };
    // Shown at an edge, the frame overlaps it by the border. At the top that is -border. At the
    // bottom the frame ends at screen + border + 1, so with a screen of 768, a border of 3 and a
    // height of 33 its top is 739.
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
    // bottom is still true from the last case, so both answers describe a slid-away bar when the
    // other window is asked.
    g_Hooks.slidAway = true;
    RECT frame;
    other->GetFrameRect(&frame);
    GetWindowRect(other->GetHandle(), &window);
    EXPECT_EQ(window.top, frame.top) << "other windows keep their normal rectangle";
}

TEST_F(DockingHooks, ASlidAwayBarIsPaintedWithItsStripBrushWhole) {
    const COLORREF strip = RGB(200, 30, 40);
    g_Hooks.brush = CreateSolidBrush(strip);
    // The window has to be visible, as GetPixel can read nothing from the clipped-out area of a
    // hidden one.
    ShowWindow(menu->GetHandle(), SW_SHOWNOACTIVATE);
    Settle();
    g_Hooks.slidAway = true;
    // A WPARAM of 1 asks for the whole frame to be painted instead of a region. The window DC then
    // counts from the frame's outer corner, so pixel (1, 1) lies in the frame and not in the
    // client area.
    SendMessageA(menu->GetHandle(), WM_NCPAINT, 1, 0);
    HDC dc = GetWindowDC(menu->GetHandle());
    EXPECT_EQ(strip, GetPixel(dc, 1, 1)) << "the frame's corner";
    ReleaseDC(menu->GetHandle(), dc);

    // The brush is still offered by its upcall, so it is the slid-away state alone that decides
    // between the strip colour and the normal frame.
    g_Hooks.slidAway = false;
    SendMessageA(menu->GetHandle(), WM_NCPAINT, 1, 0);
    dc = GetWindowDC(menu->GetHandle());
    EXPECT_NE(strip, GetPixel(dc, 1, 1)) << "shown, the system draws the frame";
    ReleaseDC(menu->GetHandle(), dc);
}

// The docking of a real main menu window against a scripted shell: every
// call is recorded with its record's size, the answers are the test's.
struct ShellCall {
    DWORD message;
    DWORD size;
    HWND window;
    UINT callback;
    UINT edge;
    LPARAM lParam;
    RECT rect;
};
std::vector<ShellCall> g_ShellCalls;
UINT_PTR g_AutoHideAnswer;
// Another bar holds this many pixels of the edge (0: none).
int32_t g_OtherBar;

UINT_PTR ScriptedShell(DWORD message, APPBARDATA* data) {
    // Recorded before the answer is written into the record, so a call's rect is what the window
    // asked for and not what it was given.
    g_ShellCalls.push_back({message, data->cbSize, data->hWnd, data->uCallbackMessage, data->uEdge, data->lParam,
                            data->rc});
    switch (message) {
    case ABM_SETAUTOHIDEBAR:
        // A non-zero lParam claims the edge for auto-hide and gets the test's answer, 0 being a
        // refusal. Giving the edge up succeeds in any case.
        return data->lParam ? g_AutoHideAnswer : 1;
    case ABM_QUERYPOS:
        // As the shell under test answers a second bar: moved off the other
        // bar, its far side left where it was.
        if (g_OtherBar && data->uEdge == ABE_TOP) data->rc.top = g_OtherBar;
        // Only the side at the docked edge is changed. With another bar of 40 on a screen of 768,
        // the bottom becomes 728 and the asked top stays, so the window has to restore its height
        // itself.
        if (g_OtherBar && data->uEdge == ABE_BOTTOM) data->rc.bottom = GetSystemMetrics(SM_CYSCREEN) - g_OtherBar;
        return 1;
    default:
        return 1;
    }
}

std::string ShellMessages() {
    std::string names;
    for (const ShellCall& call : g_ShellCalls) {
        // Indexed by the ABM_ value, so the order has to follow the Windows constants, from
        // ABM_NEW at 0 to ABM_WINDOWPOSCHANGED at 9. Higher values come out as "?".
        static const char* const kNames[] = {"NEW",      "REMOVE",        "QUERYPOS",      "SETPOS",     "GETSTATE",
                                             "GETTASKBARPOS", "ACTIVATE", "GETAUTOHIDEBAR", "SETAUTOHIDEBAR",
                                             "WINDOWPOSCHANGED"};
        if (!names.empty()) names += ' ';
        names += call.message < 10 ? kNames[call.message] : "?";
        if (call.message == ABM_SETAUTOHIDEBAR) names += call.lParam ? "(1)" : "(0)";
    }
    return names;
}

struct AskedQuestion {
    int textId;
    std::string text;
};
std::vector<AskedQuestion> g_Questions;
// Takes the place of a message box: the question is kept for the test and answered with 1 at once,
// so no test waits for a user.
int RecordQuestion(const UserQuestion& question, void*) {
    g_Questions.push_back({question.textId, question.text});
    return 1;
}

std::string TextOf(int id) { return std::string(GetText(id).CStr(), size_t(GetText(id).GetLength())); }

// Docked forms the test made for a window that has none of its own.
std::vector<HWND> g_StandInForms;

uint32_t g_Ticks;
// The clock stands still unless a test advances g_Ticks, so the number of steps does not depend on
// how fast the test runs.
uint32_t Ticks() { return g_Ticks; }

class Docking : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InstallMainMenuWindow();
        InstallMainMenuDocking();
        g_ShellCalls.clear();
        g_Questions.clear();
        g_AutoHideAnswer = 1;
        g_OtherBar = 0;
        // From here on the docking talks to ScriptedShell. This has to be in place before Open,
        // which may dock at once, and it keeps the desktop's real bars out of the results.
        g_AppBarMessage = ScriptedShell;
        SetUserQuestionHandler(RecordQuestion, nullptr);
        savedWord8_ = g_NumericSettings[kWord8];
        g_Ticks = 0x7FFFFF00u;
        SetTickSourceForTesting(Ticks);
        SetCursorPos(500, 400);
    }
    void TearDown() override {
        // The window goes first, while the scripted shell, the test clock and the question handler
        // are still in place, so that whatever its deletion calls ends up there and not in the
        // real ones.
        if (window) window->Delete(1);
        window = nullptr;
        for (HWND form : g_StandInForms) DestroyWindow(form);
        g_StandInForms.clear();
        WindowTest::TearDown();
        g_NumericSettings[kWord8] = savedWord8_;
        SetTickSourceForTesting(nullptr);
        SetUserQuestionHandler(nullptr, nullptr);
        ResetAppBarMessage();
    }
    // The window floating first, then docked by its options.
    void Open(uint32_t options) {
        // The options are changed only once the floating window is complete and has a docked form,
        // since docking works on that form. With options that do not dock, the window simply stays
        // floating.
        window = new MainMenuWindow(MainMenuSavedState{50, 60, 400, 0, false, kMainMenuFloating, -1, -1});
        Settle();
        if (!window->forms_[kFormDocked]) window->forms_[kFormDocked] = MakeDockedForm(window);
        window->options_ = options;
        if (MainMenuIsDockedBy(options)) window->DockAppBar();
        Settle();
    }
    // A captionless popup with a dialog frame bound to the window, as the
    // window's own docked form is.
    static HWND MakeDockedForm(MainMenuWindow* owner) {
        HWND form = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, ChildWindowClassName(), "",
                                    WS_POPUP | WS_DLGFRAME, 0, 0, 100, 30, g_MainWindow, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
        // The form finds its window through the pointer at index 0 of its extra window bytes. It
        // is set only after CreateWindowExA has returned, so the messages sent during creation
        // arrive before the form is bound.
        SetWindowLongPtrA(form, 0, reinterpret_cast<LONG_PTR>(owner));
        g_StandInForms.push_back(form);
        return form;
    }
    HWND Docked() const { return window->forms_[kFormDocked]; }
    RECT DockedRect() const {
        RECT rect = {0, 0, 0, 0};
        GetWindowRect(Docked(), &rect);
        return rect;
    }
    // The docked form's frame rectangle across the screen at an edge.
    RECT Expected(bool bottom) const {
        const int32_t band = window->BandHeight();
        const int32_t screen = GetSystemMetrics(SM_CYSCREEN);
        RECT rect = {0, bottom ? screen - (band - 1) : 0, GetSystemMetrics(SM_CXSCREEN) + 1,
                     bottom ? screen + 1 : band};
        AdjustWindowRectEx(&rect, DWORD(GetWindowLongA(Docked(), GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongA(Docked(), GWL_EXSTYLE)));
        return rect;
    }
    static bool Topmost(HWND form) { return (GetWindowLongA(form, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

    static constexpr int kWord8 = 8;
    MainMenuWindow* window = nullptr;
    int32_t savedWord8_ = 0;
};

// Each argument is evaluated four times, so only calls without side effects such as DockedRect
// belong here. The last one is pasted unparenthesised after <<, which lets a caller pass a chain
// such as c.name << ": asked".
#define EXPECT_RECT(want, got, what)              \
    do {                                          \
        EXPECT_EQ((want).left, (got).left) << what;     \
        EXPECT_EQ((want).top, (got).top) << what;       \
        EXPECT_EQ((want).right, (got).right) << what;   \
        EXPECT_EQ((want).bottom, (got).bottom) << what; \
    } while (0)

TEST_F(Docking, DockingRegistersTheDockedFormAcrossTheScreenAndReservesSpaceOnlyAlwaysOnTop) {
    struct Case {
        const char* name;
        uint32_t options;
        const char* calls;
        UINT edge;
    };
    const Case cases[] = {
        {"top, always on top", kMainMenuDockedTop | kMainMenuAlwaysOnTop, "NEW QUERYPOS SETPOS", ABE_TOP},
        {"top", kMainMenuDockedTop, "NEW QUERYPOS", ABE_TOP},
        {"bottom, always on top", kMainMenuDockedBottom | kMainMenuAlwaysOnTop, "NEW QUERYPOS SETPOS", ABE_BOTTOM},
        {"bottom", kMainMenuDockedBottom, "NEW QUERYPOS", ABE_BOTTOM},
    };
    for (const Case& c : cases) {
        // Cleared before Open, so the list holds the calls of this docking only and index 1 below
        // is its QUERYPOS.
        g_ShellCalls.clear();
        Open(c.options);
        EXPECT_TRUE(window->docked_) << c.name;
        EXPECT_EQ(c.calls, ShellMessages()) << c.name;
        for (const ShellCall& call : g_ShellCalls) {
            EXPECT_EQ(sizeof(APPBARDATA), call.size) << c.name << ": the record by sizeof";
            EXPECT_EQ(Docked(), call.window) << c.name;
            EXPECT_EQ(UINT(AppBarNoticeMessage), call.callback) << c.name;
            EXPECT_EQ(c.edge, call.edge) << c.name;
        }
        const RECT want = Expected(c.edge == ABE_BOTTOM);
        EXPECT_RECT(want, g_ShellCalls[1].rect, c.name << ": asked");
        EXPECT_RECT(want, DockedRect(), c.name << ": placed");
        EXPECT_TRUE(IsWindowVisible(Docked())) << c.name;
        EXPECT_EQ((c.options & kMainMenuAlwaysOnTop) != 0, Topmost(Docked())) << c.name;
        window->Delete(1);
        window = nullptr;
        for (HWND form : g_StandInForms) DestroyWindow(form);
        g_StandInForms.clear();
        Settle();
    }
}

TEST_F(Docking, AnUnchangedRectangleIsNeitherReservedNorMovedAgain) {
    Open(kMainMenuDockedTop | kMainMenuAlwaysOnTop);
    g_ShellCalls.clear();
    window->UpdateAppBar();
    window->OnAppBarNotice(ABN_POSCHANGED, 0);
    // Both calls ask the shell again, as another bar may have come or gone, but an answer equal to
    // the present rectangle leads to no SETPOS.
    EXPECT_EQ("QUERYPOS QUERYPOS", ShellMessages());
    EXPECT_RECT(Expected(false), DockedRect(), "still");
}

TEST_F(Docking, AnotherBarAtTheEdgeMovesTheBarBesideItWithItsHeightAndBackWhenItGoes) {
    Open(kMainMenuDockedTop | kMainMenuAlwaysOnTop);
    const RECT alone = Expected(false);
    g_OtherBar = 40;
    g_ShellCalls.clear();
    window->OnAppBarNotice(ABN_POSCHANGED, 0);
    EXPECT_EQ("QUERYPOS SETPOS", ShellMessages());
    const RECT below = DockedRect();
    // The asked frame starts above the screen by its border and the answer puts its top at 40. The
    // answered bottom is still the old one, above that top, so the kept height has to come from
    // what was asked.
    EXPECT_EQ(40, below.top);
    EXPECT_EQ(alone.bottom - alone.top, below.bottom - below.top) << "the height is kept";
    EXPECT_RECT(below, g_ShellCalls[1].rect, "reserved");

    g_OtherBar = 0;
    // ABN_STATECHANGE makes the window ask for its place again just as ABN_POSCHANGED does, and
    // with the other bar gone it gets the edge back.
    window->OnAppBarNotice(ABN_STATECHANGE, 0);
    EXPECT_RECT(alone, DockedRect(), "back at the edge");
}

TEST_F(Docking, ARefusedAutoHideIsToldAndTheBarDocksWithoutIt) {
    struct Case {
        uint32_t edge;
        int edgeText;
        UINT shellEdge;
    };
    const Case cases[] = {{kMainMenuDockedTop, 1672, ABE_TOP}, {kMainMenuDockedBottom, 1671, ABE_BOTTOM}};
    for (const Case& c : cases) {
        g_ShellCalls.clear();
        g_Questions.clear();
        // Zero makes the scripted shell refuse the edge. The window then drops the auto-hide
        // option and goes on as an ordinary bar with NEW and QUERYPOS. There is no SETPOS, because
        // always on top is not among the options.
        g_AutoHideAnswer = 0;
        Open(c.edge | kMainMenuAutoHide);
        EXPECT_EQ("SETAUTOHIDEBAR(1) NEW QUERYPOS", ShellMessages()) << c.edge;
        EXPECT_EQ(c.shellEdge, g_ShellCalls[0].edge);
        ASSERT_EQ(1u, g_Questions.size()) << c.edge;
        EXPECT_EQ(1670, g_Questions[0].textId);
        // The message is joined from three texts, of which the middle one names the edge.
        EXPECT_EQ(TextOf(1670) + TextOf(c.edgeText) + TextOf(1673), g_Questions[0].text);
        EXPECT_FALSE(window->options_ & kMainMenuAutoHide) << c.edge;
        EXPECT_TRUE(window->docked_);
        EXPECT_RECT(Expected(c.edge == kMainMenuDockedBottom), DockedRect(), c.edge);
        window->Delete(1);
        window = nullptr;
        for (HWND form : g_StandInForms) DestroyWindow(form);
        g_StandInForms.clear();
        Settle();
    }
}

TEST_F(Docking, UndockingGivesTheRegistrationBackAndShowsTheFloatingFormWhereItWas) {
    Open(kMainMenuFloating);
    RECT floating;
    GetWindowRect(window->GetHandle(), &floating);
    // Fetched while the window floats, so the checks below stay on the floating form whatever
    // handle the window gives once docked.
    HWND normal = window->GetHandle();
    window->options_ = kMainMenuDockedTop | kMainMenuAlwaysOnTop;
    ASSERT_EQ(1, window->DockAppBar());
    EXPECT_FALSE(IsWindowVisible(normal));
    g_ShellCalls.clear();
    // The second argument keeps the floating form hidden after the docked one has gone. The later
    // call with 0 shows it, the options being floating by then, and leaves no docking pending.
    window->UndockAppBar(0, 1);
    EXPECT_EQ("REMOVE", ShellMessages());
    EXPECT_FALSE(window->docked_);
    EXPECT_FALSE(IsWindowVisible(Docked()));
    EXPECT_FALSE(IsWindowVisible(normal)) << "kept hidden";
    window->options_ = kMainMenuFloating;
    window->UndockAppBar(0, 0);
    EXPECT_TRUE(IsWindowVisible(normal));
    RECT now;
    GetWindowRect(normal, &now);
    EXPECT_EQ(floating.left, now.left);
    EXPECT_EQ(floating.top, now.top);
    EXPECT_FALSE(window->dockingPending_);
}

TEST_F(Docking, UndockingAnAutoHideBarGivesUpTheEdgeAndMinimisingKeepsItToDockAgain) {
    Open(kMainMenuDockedTop | kMainMenuAutoHide);
    EXPECT_EQ("SETAUTOHIDEBAR(1)", ShellMessages()) << "an auto-hide bar is not registered with NEW";
    g_ShellCalls.clear();
    // The first argument is the minimising case: the bar is taken down but its options still dock
    // it, so dockingPending_ is set and the floating form stays hidden until DockAppBar puts the
    // bar back and clears the flag.
    window->UndockAppBar(1, 0);
    EXPECT_EQ("SETAUTOHIDEBAR(0)", ShellMessages());
    EXPECT_FALSE(window->docked_);
    EXPECT_TRUE(window->dockingPending_) << "its options still dock it";
    EXPECT_FALSE(IsWindowVisible(window->GetHandle()));
    EXPECT_EQ(1, window->DockAppBar());
    EXPECT_FALSE(window->dockingPending_);
}

TEST_F(Docking, TheShellsNoticesOfFullScreenProgramsAndWindowArrangement) {
    Open(kMainMenuDockedTop | kMainMenuAlwaysOnTop);
    window->OnAppBarNotice(ABN_FULLSCREENAPP, 1);
    EXPECT_TRUE(window->behindFullScreen_);
    EXPECT_FALSE(Topmost(Docked())) << "below the full-screen program";
    g_ShellCalls.clear();
    window->OnAppBarNotice(ABN_FULLSCREENAPP, 0);
    EXPECT_FALSE(window->behindFullScreen_);
    // The place is asked for again when the full-screen program ends, but not reserved anew, as
    // the rectangle has not changed.
    EXPECT_EQ("QUERYPOS", ShellMessages());
    EXPECT_TRUE(Topmost(Docked()));
    window->OnAppBarNotice(ABN_WINDOWARRANGE, 1);
    EXPECT_FALSE(IsWindowVisible(Docked()));
    window->OnAppBarNotice(ABN_WINDOWARRANGE, 0);
    EXPECT_TRUE(IsWindowVisible(Docked()));
}

TEST_F(Docking, AnAutoHideBarComesInAtTheCursorAndGoesOutWhenItLeaves) {
    struct Case {
        const char* name;
        int32_t word8;
        int stepsIn;  // steps of 15 ms until fully shown
    };
    Open(kMainMenuDockedTop | kMainMenuAutoHide);
    const RECT shown = Expected(false);
    // The frame's height less the band leaves two borders, so half of that is one. With a band of
    // 27 and a border of 3 this is 27 + 3 - 2 = 28, the offset that leaves two rows on the screen
    // and also the number of one-pixel steps to come in.
    const int32_t max = window->BandHeight() + (shown.bottom - shown.top - window->BandHeight()) / 2 - 2;
    EXPECT_EQ(2, DockedRect().bottom) << "hidden: two pixels on the screen";
    EXPECT_TRUE(window->IsSlidAway());
    const Case cases[] = {
        {"jump", 0, 1},
        {"delay", kAutoHideDelayBit, kAutoHideDelaySteps + 1},
        {"sliding", kAutoHideSlidingBit, max},
    };
    for (const Case& c : cases) {
        // The window is opened once for all cases, so the setting has to take effect at the next
        // step without docking again. Each case begins with the bar hidden, as the one before left
        // it.
        g_NumericSettings[kWord8] = c.word8;
        // Row 0 lies on the two rows a hidden bar leaves on the screen, so the cursor touches the
        // bar itself.
        SetCursorPos(500, 0);
        int steps = 0;
        while (DockedRect().top != shown.top && steps < 100) {
            // A full step time passes before each call, so no call comes too early and the count
            // of calls equals the count of steps.
            g_Ticks += kAutoHideStepMs;
            window->StepAutoHide();
            ++steps;
            if (c.word8 == kAutoHideSlidingBit && steps == 1)
                EXPECT_EQ(3, DockedRect().bottom) << "in by one pixel";
        }
        EXPECT_EQ(c.stepsIn, steps) << c.name;
        EXPECT_TRUE(window->autoHideTimer_) << c.name;
        EXPECT_FALSE(window->IsSlidAway()) << c.name;
        EXPECT_TRUE(Topmost(Docked())) << c.name << ": in front while shown";
        SetCursorPos(500, 400);
        steps = 0;
        // A stopped timer is the sign that the bar is fully hidden. The limit of 100 only keeps a
        // bar that never gets there from hanging the test.
        while (window->autoHideTimer_ && steps < 100) {
            g_Ticks += kAutoHideStepMs;
            window->StepAutoHide();
            ++steps;
            if (c.word8 == kAutoHideSlidingBit && steps == 1)
                EXPECT_EQ(shown.bottom - 2, DockedRect().bottom) << "out by two pixels";
        }
        EXPECT_EQ(2, DockedRect().bottom) << c.name;
        EXPECT_FALSE(Topmost(Docked())) << c.name << ": back below the topmost windows";
    }
}

TEST_F(Docking, ACursorEightPixelsBelowAPartlyShownBarKeepsItComing) {
    g_NumericSettings[kWord8] = kAutoHideSlidingBit;
    Open(kMainMenuDockedTop | kMainMenuAutoHide);
    SetCursorPos(500, 0);
    for (int i = 0; i < 5; ++i) {
        g_Ticks += kAutoHideStepMs;
        window->StepAutoHide();
    }
    const int32_t bottom = DockedRect().bottom;
    // After five steps the hidden bottom of 2 has become 7, and 7 + 8 - 1 = 14 is the last row
    // that still counts as touching the bar. The next step brings it in to 8; a cursor taken as
    // outside would send it out by two pixels instead.
    SetCursorPos(500, bottom + kAutoHideMarginPixels - 1);
    g_Ticks += kAutoHideStepMs;
    window->StepAutoHide();
    EXPECT_EQ(bottom + 1, DockedRect().bottom);
}

}  // namespace
