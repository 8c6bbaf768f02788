// Scroll bars on a real window driven through the main input loop on the
// test clock: thumb sizes and positions, clamping of every position, paging
// toward the mouse, thumb drags, arrow buttons, keys with slider focus
// passing, access by id, and one release of the loop on every path.
#include "tests/ui/lists_test_support.h"

#include <string>

#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/input/click_interpreter.h"
#include "ui/lists/list_keys.h"
#include "ui/lists/scroll_bar.h"

namespace {

// Checks the arithmetic, drawing, events and input handling of scroll bars against numbers worked
// out for a 200-pixel track. A test builds a bar on the fixture's window, then calls its setters
// or plays mouse scripts and keys, and reads back positions, thumb geometry, display records and
// the events gathered in window->seen. Throughout, the last position is range minus page, and a
// page as large as the range leaves the bar idle at 0. Loops that build a bar per case end each
// pass with delete or Relayout, because the bars share one id and one place.
constexpr int32_t kBarId = 7;
constexpr int32_t kBarLeft = 20, kBarTop = 20, kTrack = 200;

class ScrollBarTest : public ListsTest {
protected:
    // A horizontal bar of a 200-pixel track, or a vertical one.
    ScrollBar* Bar(bool horizontal, int32_t range, int32_t page, uint32_t flags = 0) {
        // Each arrow takes 16 pixels of the bar's length, so the setup grows by 32 and the track
        // between the arrows keeps its 200 pixels.
        const int32_t arrows = (flags & kScrollBarArrows) ? 2 * 16 : 0;
        // The unused axis gets range 1 and page 1, which leaves 0 as its only position.
        ScrollBarSetup s = {kBarLeft, kBarTop, horizontal ? kTrack + arrows : 16, horizontal ? 16 : kTrack + arrows,
                            window, kBarId, horizontal ? range : 1, horizontal ? page : 1,
                            horizontal ? 1 : range, horizontal ? 1 : page, flags, kNoHelpContext};
        // The window in the setup learns of the bar during construction, so a test may drop the
        // returned pointer and still reach the bar by mouse or by id.
        return new ScrollBar(s);
    }
    int32_t Position(const ScrollBar& bar, bool horizontal) {
        return horizontal ? bar.GetHorizontalPosition() : bar.GetVerticalPosition();
    }
    // Thumb coordinates count from the start of the track, while the right and bottom edges are
    // inclusive: for a 200-pixel track right - left is 199, hence the + 1.
    void ExpectThumbInsideTrack(const ScrollBar& bar, const std::string& name) {
        EXPECT_GE(bar.GetThumbX(), 0) << name;
        EXPECT_GE(bar.GetThumbY(), 0) << name;
        EXPECT_LE(bar.GetThumbX() + bar.GetThumbWidth(), bar.GetRight() - bar.GetLeft() + 1) << name;
        EXPECT_LE(bar.GetThumbY() + bar.GetThumbHeight(), bar.GetBottom() - bar.GetTop() + 1) << name;
    }
};

TEST_F(ScrollBarTest, TheThumbFollowsThePositionAndADragComesBackToIt) {
    // The thumb width is 200 * page / range, so 100/10 gives 20 and leaves 180 pixels of travel
    // for positions 0 to 90. For 1000/1 the division gives 0, the width is raised to 16, and 184 *
    // 500 / 999 truncates to 92. For 5/5 the position 3 is clamped to 0 and the thumb fills the
    // track.
    const struct Case {
        int32_t range, page, position;
        int32_t thumbWidth, thumbX;
    } cases[] = {
        {100, 10, 45, 20, 90},   // MulDivTrunc(180, 45, 90)
        {100, 10, 90, 20, 180},  // the end
        {1000, 1, 500, 16, 92},  // at least the bar's thickness
        {5, 5, 3, 200, 0},       // a page equal to the range: idle
    };
    for (const Case& c : cases) {
        ScrollBar* bar = Bar(true, c.range, c.page);
        bar->SetPosition(c.position, 0);
        EXPECT_EQ(bar->GetThumbWidth(), c.thumbWidth) << c.range << "/" << c.page;
        EXPECT_EQ(bar->GetThumbX(), c.thumbX) << c.range << "/" << c.page;
        EXPECT_EQ(bar->GetThumbHeight(), 16);
        delete bar;
    }
    // Dragging the thumb to x 90 gives MulDivTrunc(90, 91, 181) = 45 back.
    ScrollBar* bar = Bar(true, 100, 10);
    EXPECT_TRUE(bar->MoveThumbTo(90, 0));
    EXPECT_EQ(bar->GetHorizontalPosition(), 45);
    // A count of one also shows that the SetPosition calls above posted nothing, and that
    // MoveThumbTo reports the change without a final position.
    ASSERT_EQ(window->seen.size(), 1u);
    EXPECT_EQ(window->seen[0].event.code, kScrollChanging);
    EXPECT_EQ(window->seen[0].event.value, 45);
    // Covers the whole travel of 180 pixels. Because the division truncates, each position spans
    // two pixels: x 90 and x 91 both give 45, whose own place is 90. Rounding up instead could put
    // the thumb ahead of the mouse.
    for (int32_t x = 0; x <= 180; ++x) {
        bar->MoveThumbTo(x, 0);
        const int32_t at = bar->GetHorizontalPosition();
        EXPECT_GE(at, 0);
        EXPECT_LE(at, 90);
        bar->SetPosition(at, 0);
        EXPECT_EQ(bar->GetThumbX() <= x, true) << "position " << at << " puts the thumb at or before " << x;
    }
    // The last pass of the loop left the bar at position 90 already, so the true expected here
    // does not mean that the position changed.
    EXPECT_TRUE(bar->MoveThumbTo(1000, 0));
    EXPECT_EQ(bar->GetHorizontalPosition(), 90) << "a thumb pushed past the end stops there";
}

TEST_F(ScrollBarTest, EveryPositionIsClampedSoTheThumbStaysOnTheTrack) {
    // The upper limit is range - page, taken after both are raised to at least 1: range 50 with
    // page -4 gives 50 - 1 = 49. SetRange applies the new limit to the position already held, so
    // 90 becomes 20 under 30/10, and under 100/200 only 0 is left.
    const struct Case {
        const char* name;
        int32_t range, page;
        int32_t set;        // SetPosition
        int32_t newRange, newPage;  // SetRange afterwards (0: none)
        int32_t position;
    } cases[] = {
        {"a position beyond range - page", 100, 10, 95, 0, 0, 90},
        {"a negative position", 100, 10, -5, 0, 0, 0},
        {"a page larger than the range is idle", 10, 40, 7, 0, 0, 0},
        {"range and page of 0 count as 1", 0, 0, 3, 0, 0, 0},
        {"a negative page counts as 1", 50, -4, 60, 0, 0, 49},
        {"a shrinking range pulls the position back", 100, 10, 90, 30, 10, 20},
        {"a page growing past the range makes it idle", 100, 10, 50, 100, 200, 0},
    };
    for (const Case& c : cases) {
        // The same numbers run on both axes, because each axis has its own range, page and
        // position.
        for (bool horizontal : {true, false}) {
            ScrollBar* bar = Bar(horizontal, c.range, c.page);
            bar->SetPosition(horizontal ? c.set : 0, horizontal ? 0 : c.set);
            if (c.newRange) {
                if (horizontal)
                    bar->SetRange(c.newRange, c.newPage, 1, 1);
                else
                    bar->SetRange(1, 1, c.newRange, c.newPage);
            }
            EXPECT_EQ(Position(*bar, horizontal), c.position) << c.name << (horizontal ? " (h)" : " (v)");
            ExpectThumbInsideTrack(*bar, c.name);
            delete bar;
        }
    }
}

TEST_F(ScrollBarTest, AnIdleBarShowsOnlyTheChecker) {
    ScrollBar* bar = Bar(true, 10, 10);
    const int32_t l = bar->GetLeft(), t = bar->GetTop(), r = bar->GetRight(), b = bar->GetBottom();
    // The thumb's face is a fill in the button face colour, so the number of such records tells
    // whether a thumb is drawn, and how many.
    EXPECT_EQ(CountRecords(kPaneWindow, l, t, r, b, kDisplayFill, kColourButtonFace), 0) << "no thumb face";
    EXPECT_GE(CountRecords(kPaneWindow, l, t, r, b, kDisplayFill, kColourScrollTrack), 1);
    bar->SetRange(100, 10, 1, 1);
    EXPECT_EQ(CountRecords(kPaneWindow, l, t, r, b, kDisplayFill, kColourButtonFace), 1) << "a thumb appears";
    bar->SetRange(100, 100, 1, 1);
    EXPECT_EQ(CountRecords(kPaneWindow, l, t, r, b, kDisplayFill, kColourButtonFace), 0) << "and goes again";
    bar->SetRange(100, 10, 1, 1);
    bar->SetPosition(45, 0);
    EXPECT_EQ(CountRecords(kPaneWindow, l, t, r, b, kDisplayFill, kColourButtonFace), 1) << "the old thumb went";
    // Position 45 puts the thumb 180 * 45 / 90 = 90 pixels into the track. The strip up to l + 89
    // ends just before it, so a face found there would be left over from position 0.
    EXPECT_EQ(CountRecords(kPaneWindow, l, t, l + 89, b, kDisplayFill, kColourButtonFace), 0);
}

TEST_F(ScrollBarTest, AnIdleBarGreysItsArrowsAsTheSystemDrawsADisabledBar) {
    for (bool horizontal : {true, false}) {
        ScrollBar* bar = Bar(horizontal, 10, 10, kScrollBarArrows);
        const int32_t first = horizontal ? kArrowLeft : kArrowUp;
        // An arrow is a control of its own, whose id is the bar's id plus the arrow constant
        // shifted left by GetArrowShift.
        Control* arrow = window->FindControlById(kBarId + (first << bar->GetArrowShift()));
        ASSERT_NE(arrow, nullptr);
        // The inset of 2 pixels keeps the button's border out of the counts, so the shadow and
        // highlight fills found inside belong to the glyph.
        const int32_t l = arrow->GetLeft() + 2, t = arrow->GetTop() + 2, r = arrow->GetRight() - 2,
                      b = arrow->GetBottom() - 2;
        const std::string name = horizontal ? "horizontal" : "vertical";
        EXPECT_EQ(CountRecords(kPaneWindow, l, t, r, b, kDisplayBitmapCell), 0) << name << ": no black glyph";
        EXPECT_GE(CountRecords(kPaneWindow, l, t, r, b, kDisplayFill, kColourButtonShadow), 4) << name;
        EXPECT_GE(CountRecords(kPaneWindow, l, t, r, b, kDisplayFill, kColourButtonHighlight), 4) << name;
        // Records can be counted at once, but GetPixel reads the device context, so the drawing
        // has to reach it first.
        Settle();
        EXPECT_EQ(GetPixel(window->GetDc(), (l + r) / 2, (t + b) / 2), ColourOf(kColourButtonShadow)) << name;
        // Pressing an idle arrow steps nowhere and leaves it greyed.
        Play({{0, kLP, (l + r) / 2, (t + b) / 2}, {2, kLR, (l + r) / 2, (t + b) / 2}}, 6);
        EXPECT_TRUE(window->seen.empty()) << name;
        EXPECT_EQ(CountRecords(kPaneWindow, l, t, r, b, kDisplayBitmapCell), 0) << name << ": greyed again";
        // A bar that can scroll shows the arrows' own glyphs.
        if (horizontal) {
            // Only the bar's range changes here, yet the arrows must be redrawn too, since their
            // look depends on whether the bar can scroll.
            bar->SetRange(100, 10, 1, 1);
        } else {
            bar->SetRange(1, 1, 100, 10);
        }
        EXPECT_EQ(CountRecords(kPaneWindow, l, t, r, b, kDisplayBitmapCell), 1) << name;
        EXPECT_EQ(CountRecords(kPaneWindow, l, t, r, b, kDisplayFill, kColourButtonShadow), 0) << name;
        // Page equals range on both axes, so the same call makes a bar of either orientation idle.
        bar->SetRange(100, 100, 100, 100);
        EXPECT_EQ(CountRecords(kPaneWindow, l, t, r, b, kDisplayBitmapCell), 0) << name << ": idle again";
        EXPECT_EQ(g_InputTaskFaults, 0) << name;
        window->Relayout();
    }
}

TEST_F(ScrollBarTest, AStepThatLeavesTheThumbInPlaceDrawsNothing) {
    ScrollBar* bar = Bar(false, 100000, 5);
    DisplayList& list = window->GetDisplayList();
    // The newest record serves as a mark: if drawing added anything, a different record would
    // stand before End().
    const DisplayRecord* last = list.End()->prev;
    // The thumb has its minimum length of 16 and so 184 pixels of travel. Position 1 of 99995
    // gives 184 * 1 / 99995, which truncates to 0, so the position changes while the thumb stays
    // at the top.
    EXPECT_EQ(bar->SetPosition(0, 1), 1) << "the position moved";
    bar->SetRange(1, 1, 99999, 5);
    EXPECT_EQ(list.End()->prev, last) << "the thumb kept its pixels: no new records";
    bar->SetPosition(0, 50000);
    // Position 50000 puts the thumb at 184 * 50000 / 99994 = 92. The 2 added pixels step over its
    // edge onto the face.
    const int32_t faceTop = bar->GetTop() + bar->GetThumbY() + 2;
    EXPECT_EQ(CountRecords(kPaneWindow, bar->GetLeft(), faceTop, bar->GetRight(), faceTop, kDisplayFill,
                           kColourButtonFace),
              1)
        << "a step that moves the thumb redraws it";
    // Counting over the whole bar must still give one face, which shows that the thumb drawn at
    // the top was replaced and not just added to.
    EXPECT_EQ(CountRecords(kPaneWindow, bar->GetLeft(), bar->GetTop(), bar->GetRight(), bar->GetBottom(), kDisplayFill,
                           kColourButtonFace),
              1);
}

TEST_F(ScrollBarTest, PressingTheTrackPagesTowardTheMouseUntilTheThumbReachesIt) {
    Bar(true, 100, 10);
    const int32_t x = kBarLeft + 150, y = kBarTop + 8;
    // The thumb is 20 pixels wide. At position 63 it covers track pixels 126 to 145, short of 150,
    // so another page follows; at 72 it covers 144 to 163 and paging stops at unit 10. The button
    // stays down until unit 14, and only then does the final position come.
    Play({{0, kLP, x, y}, {14, kLR, x, y}}, 16);
    // Pages of 9 at once, after 4 units, then each unit until the thumb
    // (x = 2 * position) covers x 150.
    const struct {
        int32_t code, value;
        uint32_t unitFromPress;
    } expected[] = {{kScrollChanging, 9, 0},  {kScrollChanging, 18, 4}, {kScrollChanging, 27, 5},
                    {kScrollChanging, 36, 6}, {kScrollChanging, 45, 7}, {kScrollChanging, 54, 8},
                    {kScrollChanging, 63, 9}, {kScrollChanging, 72, 10}, {kScrollFinal, 72, 14}};
    ASSERT_EQ(window->seen.size(), std::size(expected));
    // Times are taken relative to the first event, because the test does not fix the clock unit at
    // which the press arrives.
    const uint32_t press = window->seen[0].unit;
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(window->seen[i].event.code, expected[i].code) << i;
        EXPECT_EQ(window->seen[i].event.value, expected[i].value) << i;
        EXPECT_EQ(window->seen[i].event.id, kBarId) << i;
        EXPECT_EQ(window->seen[i].unit - press, expected[i].unitFromPress) << i;
    }
    EXPECT_TRUE(window->seen[0].loopHeld) << "paging holds the loop";
    EXPECT_FALSE(window->seen.back().loopHeld) << "the final position comes after the release";
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(ScrollBarTest, ADraggedThumbPostsEachChangeAndTheFinalPosition) {
    ScrollBar* bar = Bar(true, 100, 10);
    const int32_t y = kBarTop + 8;
    // The press lands 10 pixels into the thumb, and that offset is kept while dragging. The mouse
    // at 100 puts the thumb at 90 and gives position 45; at 101 the thumb is at 91, which still
    // truncates to 45 and posts nothing. The mouse at 900 is far past the end, so the thumb stops
    // at 180 with position 90.
    Play({{0, kLP, kBarLeft + 10, y}, {2, kLM, kBarLeft + 100, y}, {3, kLM, kBarLeft + 101, y},
          {4, kLM, kBarLeft + 900, y}, {6, kLR, kBarLeft + 900, y}},
         8);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {kScrollChanging, 45}, {kScrollChanging, 90}, {kScrollFinal, 90}};
    ASSERT_EQ(window->seen.size(), expected.size()) << "x 101 moves the thumb but not the position";
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(window->seen[i].event.code, expected[i].first) << i;
        EXPECT_EQ(window->seen[i].event.value, expected[i].second) << i;
    }
    EXPECT_EQ(bar->GetThumbX(), 180);
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(ScrollBarTest, ArrowsStepHoldsRepeatAndADoubleClickGoesToTheEnd) {
    // Clicks aim at the middle of each 16-pixel arrow; the right one starts after the left arrow
    // and the track, at kBarLeft + 216.
    const int32_t rightArrowX = kBarLeft + 16 + kTrack + 8, leftArrowX = kBarLeft + 8, y = kBarTop + 8;
    // A hold from unit 0 to unit 7 steps at 0, 4, 5 and 6, which makes 4 changes. In a double
    // click the first press is an ordinary step and the second one jumps: 10 goes to 11 and then
    // to 90, and 50 goes to 49 and then to 0, so both rows expect 2 changes.
    const struct Case {
        const char* name;
        bool quickArrows;
        int32_t start;
        std::vector<Placed> script;
        int32_t position;
        size_t changes;
    } cases[] = {
        {"a click on the right arrow", false, 0, {{0, kLP, rightArrowX, y}, {1, kLR, rightArrowX, y}}, 1, 1},
        {"holding the right arrow repeats from the fourth unit", false, 0,
         {{0, kLP, rightArrowX, y}, {7, kLR, rightArrowX, y}}, 4, 4},
        {"the left arrow at 0 does nothing", false, 0, {{0, kLP, leftArrowX, y}, {1, kLR, leftArrowX, y}}, 0, 0},
        {"a double click on the right arrow goes to the end", true, 10,
         {{0, kLP, rightArrowX, y}, {1, kLR, rightArrowX, y}, {2, kLP, rightArrowX, y}, {3, kLR, rightArrowX, y}},
         90, 2},
        {"a double click on the left arrow goes to 0", true, 50,
         {{0, kLP, leftArrowX, y}, {1, kLR, leftArrowX, y}, {2, kLP, leftArrowX, y}, {3, kLR, leftArrowX, y}}, 0,
         2},
    };
    for (const Case& c : cases) {
        // Written for every row, so the value of one row does not carry over into the next; only
        // the double-click rows run with 0x200.
        g_NumericSettings[8] = c.quickArrows ? 0x200 : 0;
        ScrollBar* bar = Bar(true, 100, 10, kScrollBarArrows);
        EXPECT_EQ(bar->GetLeft(), kBarLeft + 16) << "the track starts after the left arrow";
        EXPECT_EQ(bar->GetRight() - bar->GetLeft() + 1, kTrack);
        bar->SetPosition(c.start, 0);
        Play(c.script, 10);
        EXPECT_EQ(bar->GetHorizontalPosition(), c.position) << c.name;
        // The counts are per case: the third row expects 0 right after a row with 4, so
        // window->seen must hold nothing from an earlier bar.
        size_t changes = 0, finals = 0;
        for (const SeenEvent& s : window->seen) {
            EXPECT_EQ(s.event.id, kBarId) << c.name;
            changes += s.event.code == kScrollChanging;
            finals += s.event.code == kScrollFinal;
        }
        EXPECT_EQ(changes, c.changes) << c.name;
        EXPECT_EQ(finals, c.changes) << c.name << ": every step ends with its final position";
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        delete bar;
        EXPECT_EQ(window->ControlCount(), 0) << c.name << ": the arrows go with the bar";
    }
}

TEST_F(ScrollBarTest, KeysStepPageAndJumpWithinTheAxis) {
    // A page key moves by page - 1 but by at least 1, so page 10 gives 9 and page 1 gives 1. Moves
    // are clamped to 0 and range - page: PgDn from 85 would reach 94 and stops at 90, and with
    // range 16 and page 1 the last position is 15.
    const struct Case {
        const char* name;
        bool horizontal;
        int32_t range, page, start, key, position;
    } cases[] = {
        {"PgDn with page 1 moves by 1", false, 100, 1, 0, kKeyPageDown, 1},
        {"PgDn with page 10 moves by 9", false, 100, 10, 0, kKeyPageDown, 9},
        {"PgDn stops at the end", false, 100, 10, 85, kKeyPageDown, 90},
        {"PgUp stops at 0", false, 100, 10, 4, kKeyPageUp, 0},
        {"Ctrl+End", false, 100, 10, 3, kKeyCtrlEnd, 90},
        {"Ctrl+PgDn", false, 100, 10, 3, kKeyCtrlPageDown, 90},
        {"Ctrl+Home", false, 100, 10, 50, kKeyCtrlHome, 0},
        {"Ctrl+PgUp", false, 100, 10, 50, kKeyCtrlPageUp, 0},
        {"Down", false, 100, 10, 50, kKeyDown, 51},
        {"Up at 0 stays", false, 100, 10, 0, kKeyUp, 0},
        {"End", true, 100, 10, 0, kKeyEnd, 90},
        {"End at the end stays", true, 100, 10, 90, kKeyEnd, 90},
        {"Home", true, 100, 10, 30, kKeyHome, 0},
        {"Right", true, 16, 1, 3, kKeyRight, 4},
        {"Right at the end stays", true, 16, 1, 15, kKeyRight, 15},
        {"Left", true, 16, 1, 3, kKeyLeft, 2},
    };
    for (const Case& c : cases) {
        // The bar is the window's only control here and can take the focus, so the key reaches it
        // without a FocusControlById call.
        ScrollBar* bar = Bar(c.horizontal, c.range, c.page, kScrollBarTakesFocus);
        bar->SetPosition(c.horizontal ? c.start : 0, c.horizontal ? 0 : c.start);
        PressKey(c.key);
        EXPECT_EQ(Position(*bar, c.horizontal), c.position) << c.name;
        const std::vector<int32_t> moved = {kScrollChanging, kScrollFinal};
        // A key that leaves the position as it was must post neither code; a move posts one change
        // followed by its final position.
        EXPECT_EQ(Codes(), c.position == c.start ? std::vector<int32_t>{} : moved) << c.name;
        for (const SeenEvent& s : window->seen) {
            EXPECT_FALSE(s.loopHeld) << c.name << ": keys release the loop first";
            // The horizontal position travels in value and the vertical one in value2, so a
            // handler has to read the field of the bar's axis.
            EXPECT_EQ(c.horizontal ? s.event.value : s.event.value2, c.position) << c.name;
        }
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        delete bar;
    }
}

TEST_F(ScrollBarTest, ASliderOfOnePositionPassesTheFocusOn) {
    // The expected focus is a control id: 1 is the button made before the bar, 9 the button made
    // after the first, and kBarId the bar itself. With range 1 an arrow key cannot move the thumb,
    // so Left and Up hand the focus back and Right hands it on. With range 16 the Left key at 0
    // keeps the focus, and only the Tab keys leave the bar.
    const struct Case {
        const char* name;
        int32_t range, key, focus;
    } cases[] = {
        {"Left at 0 with range 1 goes back", 1, kKeyLeft, 1},
        {"Left at 0 with range 16 stays", 16, kKeyLeft, kBarId},
        {"Right at the end with range 1 goes on", 1, kKeyRight, 9},
        {"Up at 0 of a one-position slider stays: its vertical range is 1 too", 1, kKeyUp, 1},
        {"Tab goes on", 16, kKeyTab, 9},
        {"Shift+Tab goes back", 16, kKeyShiftTab, 1},
    };
    for (const Case& c : cases) {
        AutoString ok(RcString{});
        ok->InitCStr("OK");
        new PushButton(300, 10, 60, 24, window, 1, ok, kButtonTakesFocus, kNoHelpContext);
        new PushButton(300, 40, 60, 24, window, 9, ok, kButtonTakesFocus, kNoHelpContext);
        Bar(true, c.range, 1, kScrollBarTakesFocus);
        // Sets the focus explicitly, because two other controls could hold it and would then
        // receive the key.
        window->FocusControlById(kBarId);
        PressKey(c.key);
        EXPECT_EQ(window->GetFocusControl()->GetId(), c.focus) << c.name;
        // Passing the focus on is not a scroll, so no change and no final position may be posted.
        EXPECT_TRUE(window->seen.empty()) << c.name;
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        window->Relayout();
    }
}

TEST_F(ScrollBarTest, WindowsSetPositionsAndRangesByIdWithinTheAxis) {
    ScrollBar* bar = Bar(false, 100, 10);
    window->SetScrollPositionById(kBarId, 0, 60);
    EXPECT_EQ(bar->GetVerticalPosition(), 60);
    window->SetScrollPositionById(kBarId, 0, 500);
    EXPECT_EQ(bar->GetVerticalPosition(), 90);
    // The new limit is 50 - 20 = 30, which pulls the position down from 90. The thumb becomes 200
    // * 20 / 50 = 80 long, leaving 120 pixels of travel, and at the last position it sits at 120.
    window->SetScrollRangeById(kBarId, 1, 1, 50, 20);
    EXPECT_EQ(bar->GetVerticalPosition(), 30);
    EXPECT_EQ(bar->GetThumbHeight(), 80);
    EXPECT_EQ(bar->GetThumbY(), 120);
    EXPECT_TRUE(window->seen.empty()) << "setting by id posts nothing";
}

TEST_F(ScrollBarTest, EveryKeyAndActionPathReleasesTheLoopOnce) {
    // Enter, Escape and 'a' are included although they are not scrolling keys: a key the bar has
    // no use for must release the loop as well.
    const int32_t keys[] = {kKeyTab, kKeyShiftTab, kKeyEnter, kKeyLeft, kKeyRight, kKeyUp, kKeyDown,
                            kKeyHome, kKeyEnd, kKeyPageUp, kKeyPageDown, kKeyCtrlHome, kKeyCtrlEnd,
                            kKeyCtrlPageUp, kKeyCtrlPageDown, 'a', kKeyEscape};
    const int32_t y = kBarTop + 8;
    // At position 40 the thumb lies 180 * 40 / 90 = 80 pixels into the track, which itself starts
    // 16 pixels after kBarLeft, so it covers kBarLeft + 96 to kBarLeft + 115. The press at 150
    // therefore pages to the right, and the right-button press at 100 lands on the thumb.
    const std::vector<std::vector<Placed>> presses = {
        {{0, kLP, kBarLeft + 150, y}, {6, kLR, kBarLeft + 150, y}},
        {{0, kLP, kBarLeft + 20, y}, {2, kLM, kBarLeft + 60, y}, {3, kLR, kBarLeft + 60, y}},
        {{0, kRP, kBarLeft + 100, y}, {2, kRR, kBarLeft + 100, y}},
        {{0, kLP, kBarLeft + 8, y}, {1, kLR, kBarLeft + 8, y}, {2, kLP, kBarLeft + 8, y}, {3, kLR, kBarLeft + 8, y}},
        {{0, kLP, kBarLeft + 240, y}, {6, kLR, kBarLeft + 240, y}},
    };
    // Each key and press runs four times: with the window's handler releasing the loop itself or
    // leaving that to its caller, and with word 8 at 0 or 0x200.
    for (bool handlerReleases : {false, true}) {
        window->releasesItself = handlerReleases;
        for (int32_t word8 : {0, 0x200}) {
            g_NumericSettings[8] = word8;
            for (int32_t key : keys) {
                ScrollBar* bar = Bar(true, 100, 10, kScrollBarArrows | kScrollBarTakesFocus);
                // Position 40 lies away from both ends, so the keys and arrows have room to move
                // the thumb in either direction.
                bar->SetPosition(40, 0);
                window->FocusControlById(kBarId);
                // Cleared before the key is sent, so a fault is reported for the key that caused
                // it and not for those after it.
                g_InputTaskFaults = 0;
                PressKey(key);
                EXPECT_EQ(g_InputTaskFaults, 0) << "key " << key << " handler " << handlerReleases;
                // A hold on the loop that was not given back would show here as a count other than
                // 0.
                EXPECT_EQ(g_InputLoopLock.count, 0);
                window->Relayout();
            }
            for (const auto& press : presses) {
                ScrollBar* bar = Bar(true, 100, 10, kScrollBarArrows | kScrollBarTakesFocus);
                bar->SetPosition(40, 0);
                g_InputTaskFaults = 0;
                Play(press, 8);
                EXPECT_EQ(g_InputTaskFaults, 0) << "press at " << press[0].x << " handler " << handlerReleases
                                                << " word 8 " << word8;
                EXPECT_EQ(g_InputLoopLock.count, 0);
                window->Relayout();
            }
        }
    }
}

}  // namespace
