// Grid views on a real window: the caret on the pane (also in the partly
// visible last row), a one-row scroll that draws only the uncovered rows, a
// row the content cannot draw stopping the redraw, bars by extent, held
// drags outside the pane, keys, and one release of the loop on every path.
#include "tests/ui/lists_test_support.h"

#include <algorithm>
#include <string>

#include "ui/controls/key_control.h"
#include "ui/controls/push_button.h"
#include "ui/input/click_interpreter.h"
#include "ui/lists/grid_view.h"
#include "ui/lists/list_keys.h"

namespace {

constexpr int32_t kGridId = 6;
constexpr int32_t kCellWidth = 8, kCellHeight = 16;

// Rows of text; the caret lives in the content, as in an editor.
class TextGrid : public GridView {
public:
    TextGrid(WindowBase* owner, int32_t width, int32_t height)
        : GridView(20, 20, 20 + width - 1, 20 + height - 1, owner, kGridId, kNoHelpContext) {}
    // Records the row before testing it, so a refused row still appears in drawn. Returning false
    // is what makes DrawRows stop and return 0.
    bool DrawRow(int32_t row, int32_t y) override {
        drawn.push_back(row);
        if (row == unreadableRow) return false;
        AutoString text(RcString{});
        text->InitCStr(TextOf(row).c_str());
        // The whole row text is drawn shifted left by the scrolled columns: first column 3 starts
        // it at x -24, and the part left of the pane is clipped.
        GetOwner()->DrawText(-GetFirstColumn() * kCellWidth, y, text, -1, GetPane());
        return true;
    }
    void SyncCaret() override { SetCaretCell(caretColumn, caretRow); }
    // Only even rows carry the tail, so with a tail set, long and short rows alternate and a
    // one-row scroll moves a long text to where a short one goes.
    std::string TextOf(int32_t row) const { return "Row " + std::to_string(row) + (row % 2 ? "" : evenTail); }
    std::vector<int32_t> drawn;
    std::string evenTail;
    int32_t unreadableRow = -1;
    int32_t caretColumn = 0, caretRow = 0;
};

class GridViewTest : public ListsTest {
protected:
    // 300 x 100: 34 whole columns beside the vertical bar, 5 whole rows.
    TextGrid* MakeGrid(int32_t columns, int32_t rows, int32_t caretColumn = 0, int32_t caretRow = 0,
                       int32_t width = 300, int32_t height = 100) {
        auto* grid = new TextGrid(window, width, height);
        // The content's caret is set before Configure, which gets the same cell, so both sides
        // start out agreeing.
        grid->caretColumn = caretColumn, grid->caretRow = caretRow;
        grid->Configure(GridSetup{kCellWidth, kCellHeight, columns, rows, caretColumn, caretRow, 0, 0,
                                  kActionClick | kActionDrag});
        window->FocusControlById(kGridId);
        // Drops the rows drawn by the setup, so drawn holds just what the test itself causes.
        grid->drawn.clear();
        return grid;
    }
};

TEST_F(GridViewTest, BarsFollowTheExtentAndRowsPastTheContentAreErased) {
    // One bar can force the other. Six rows need the vertical bar, which costs the 24th column and
    // so brings the horizontal bar; 22 columns still fit beside it. 25 columns need the horizontal
    // bar, which costs the fifth row and so brings the vertical bar; 4 rows still fit above it.
    const struct Case {
        int32_t columns, rows, height;
        bool vertical, horizontal;
    } cases[] = {
        {20, 10, 340, false, false},  // 20 visible rows, 10 of content
        {24, 5, 100, false, false},
        {24, 6, 100, true, true},     // the vertical bar takes the 24th column
        {22, 6, 100, true, false},
        {25, 5, 100, true, true},
        {25, 4, 100, false, true},
    };
    for (const Case& c : cases) {
        TextGrid* grid = MakeGrid(c.columns, c.rows, 0, 0, 200, c.height);
        const std::string name = std::to_string(c.columns) + " x " + std::to_string(c.rows);
        EXPECT_EQ(grid->HasVerticalBar(), c.vertical) << name;
        EXPECT_EQ(grid->HasHorizontalBar(), c.horizontal) << name;
        // The last row is inclusive: with 20 whole rows, indexes 0 to 20 take in the partial row
        // as well, 21 in all, of which the content has only 10.
        grid->DrawRows(0, grid->GetVisibleRows());
        const int32_t drawnRows = std::min(c.rows, grid->GetVisibleRows() + 1);
        EXPECT_EQ(static_cast<int32_t>(grid->drawn.size()), drawnRows) << name << ": only rows of the content";
        window->Relayout();
    }
}

TEST_F(GridViewTest, TheCaretShowsOnVisibleCellsIncludingThePartialRow) {
    const struct Case {
        const char* name;
        int32_t caretColumn, caretRow;
        bool shown;
    } cases[] = {
        {"first cell", 0, 0, true},
        {"last whole row", 3, 4, true},
        {"the partly visible row", 3, 5, true},
        {"below the partial row", 3, 6, false},
        {"the column past the whole ones", 34, 2, true},
        {"further right", 35, 2, false},
    };
    for (const Case& c : cases) {
        TextGrid* grid = MakeGrid(34, 40, 0, 0);
        grid->caretColumn = c.caretColumn, grid->caretRow = c.caretRow;
        grid->UpdateCaret(true);
        EXPECT_EQ(grid->IsCaretShown(), c.shown) << c.name;
        EXPECT_FALSE(grid->IsCellVisible(0, 5)) << "the partial row does not count as visible";
        EXPECT_TRUE(grid->IsCellVisible(0, 4));
        if (c.shown) {
            POINT at = {-1, -1};
            GetCaretPos(&at);
            EXPECT_EQ(at.x, c.caretColumn * kCellWidth) << c.name;
            EXPECT_EQ(at.y, c.caretRow * kCellHeight) << c.name;
        }
        window->FocusControlById(1);
        window->Relayout();
    }
    TextGrid* grid = MakeGrid(34, 40, 2, 2);
    new KeyControl(window, 1, 0, kNoHelpContext);
    window->FocusControlById(1);
    EXPECT_FALSE(grid->IsCaretShown()) << "losing the focus hides the caret";
    window->FocusControlById(kGridId);
    EXPECT_TRUE(grid->IsCaretShown());
}

// MoveCaretBy starts from the content's caret and scrolls the view so that the target row is
// whole, but it cannot write caretRow, which belongs to TextGrid. The test therefore sets caretRow
// itself between moves. The pane has 5 whole rows and a partial one, so with first row 1 the view
// rows 3 to 5 are content rows 4 to 6.
TEST_F(GridViewTest, MovingTheCaretBelowTheViewScrollsOneRowAndDrawsOnlyTheBottomRows) {
    TextGrid* grid = MakeGrid(34, 40, 0, 4);
    EXPECT_EQ(grid->MoveCaretBy(0, 1, 2), 1);
    grid->caretRow = 5;
    EXPECT_EQ(grid->GetFirstRow(), 1);
    EXPECT_EQ(grid->drawn, (std::vector<int32_t>{4, 5, 6})) << "view rows 3 to 5";
    grid->UpdateCaret(true);
    EXPECT_TRUE(grid->IsCaretShown());
    grid->drawn.clear();
    grid->caretRow = 1;
    EXPECT_EQ(grid->MoveCaretBy(0, -1, 1), 1);
    EXPECT_EQ(grid->GetFirstRow(), 0);
    EXPECT_EQ(grid->drawn, (std::vector<int32_t>{0, 5})) << "the uncovered top row and the partial row";
    grid->drawn.clear();
    grid->caretRow = 0;
    // From row 0 to row 20 with 5 whole rows: 20 - 5 + 1 = 16 becomes the first row.
    EXPECT_EQ(grid->MoveCaretBy(0, 20, 2), 1);
    EXPECT_EQ(grid->GetFirstRow(), 16) << "row 20 becomes the last whole row";
    EXPECT_EQ(grid->drawn.size(), 6u) << "a jump draws every row";
    grid->drawn.clear();
    // 1000 is cut to 40 rows - 5 whole rows = 35, so the last page stays full.
    EXPECT_EQ(grid->ScrollTo(0, 1000, 1), 1);
    EXPECT_EQ(grid->GetFirstRow(), 35) << "the first row stays within the content";
}

// Every pixel of a row right of its text shows the window colour: no
// letters of the text that stood there before a scroll.
void ExpectNothingRightOfTheTexts(RecordingWindow* window, TextGrid* grid, const char* name) {
    SubWindow* pane = window->GetSubWindow(grid->GetPane());
    ASSERT_NE(pane, nullptr);
    const COLORREF blank = ColourOf(kColourWindow);
    for (int32_t row = 0; row < grid->GetVisibleRows(); ++row) {
        const std::string text = grid->TextOf(grid->GetFirstRow() + row);
        SIZE size = {0, 0};
        GetTextExtentPoint32A(pane->dc, text.c_str(), static_cast<int>(text.size()), &size);
        const int32_t end = size.cx - grid->GetFirstColumn() * kCellWidth;
        int32_t stale = 0;
        // Starts one pixel past the text, or at 1 when the text is scrolled out to the left. Every
        // third line is sampled, 6 per row (0, 3, up to 15). GetPixel gives CLR_INVALID outside
        // the clipping region, which counts as stale, so the pane has to be visible and uncovered.
        for (int32_t x = std::max(end, 0) + 1; x < pane->width; ++x)
            for (int32_t y = row * kCellHeight; y < (row + 1) * kCellHeight; y += 3)
                if (GetPixel(pane->dc, x, y) != blank) ++stale;
        EXPECT_EQ(stale, 0) << name << ": row " << row << " shows pixels right of \"" << text << "\"";
    }
}

TEST_F(GridViewTest, RowsAScrollUncoversShowOnlyTheirOwnText) {
    TextGrid* grid = MakeGrid(60, 40, 0, 0, 300, 160);
    grid->evenTail = " Oak Quince Spruce Vine";
    grid->DrawRows(0, grid->GetVisibleRows());
    Settle();
    ExpectNothingRightOfTheTexts(window, grid, "before scrolling");
    const int32_t lastRow = grid->GetVisibleRows() - 1;
    grid->caretRow = lastRow;
    grid->MoveCaretBy(0, 1, 2);
    grid->caretRow = lastRow + 1;
    ASSERT_EQ(grid->GetFirstRow(), 1);
    ExpectNothingRightOfTheTexts(window, grid, "a row down");
    // Only a field changes here, so the view stays at first row 1; the move by -1 then aims at row
    // 0, one row above the view, and scrolls up by one.
    grid->caretRow = 1;
    grid->MoveCaretBy(0, -1, 2);
    grid->caretRow = 0;
    ASSERT_EQ(grid->GetFirstRow(), 0);
    ExpectNothingRightOfTheTexts(window, grid, "a row up");
    for (int32_t column = 1; column <= 3; ++column) {
        grid->ScrollTo(column, 0, 1);
        ASSERT_EQ(grid->GetFirstColumn(), column);
        ExpectNothingRightOfTheTexts(window, grid, ("column " + std::to_string(column)).c_str());
    }
}

TEST_F(GridViewTest, ARowTheContentCannotDrawStopsTheRedrawAndHidesTheCaret) {
    TextGrid* grid = MakeGrid(34, 40, 1, 1);
    ASSERT_TRUE(grid->IsCaretShown());
    grid->unreadableRow = 2;
    EXPECT_EQ(grid->DrawRows(0, grid->GetVisibleRows()), 0);
    EXPECT_EQ(grid->drawn, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_FALSE(grid->IsCaretShown());
    // The target row 5 is readable, but the scroll to first row 1 also draws row 6 as the partial
    // row, and that one fails.
    grid->unreadableRow = 6;
    grid->caretRow = 4;
    EXPECT_EQ(grid->MoveCaretBy(0, 1, 2), 0) << "the scroll reports the unreadable row";
    grid->unreadableRow = -1;
    EXPECT_EQ(grid->DrawRows(0, grid->GetVisibleRows()), 1);
}

TEST_F(GridViewTest, HoldingTheMouseLeftOfThePaneReportsColumnMinusOneEveryUnit) {
    TextGrid* grid = MakeGrid(34, 40);
    const int32_t y = grid->GetTop() + 20;
    // The first number of each step is its time unit. The press lies 20 pixels into the grid on
    // both axes: 20 / 8 = 2 and 20 / 16 = 1, the cell checked below. Five pixels left of the grid
    // must give column -1, where truncating -5 / 8 would give 0.
    Play({{0, kLP, grid->GetLeft() + 20, y}, {9, kLM, grid->GetLeft() - 5, y}, {14, kLR, grid->GetLeft() - 5, y}},
         16);
    ASSERT_GE(window->seen.size(), 5u);
    EXPECT_EQ(window->seen[0].event.code, static_cast<int32_t>(kActionDrag));
    EXPECT_EQ(window->seen[0].event.value, 2);
    EXPECT_EQ(window->seen[0].event.value2, 1);
    // Leaves out the press and the final event. The first held report comes only after the move at
    // unit 9, so the spacing of one unit is checked from the second on.
    for (size_t i = 1; i + 1 < window->seen.size(); ++i) {
        EXPECT_EQ(window->seen[i].event.value, -1) << i;
        EXPECT_EQ(window->seen[i].event.code, static_cast<int32_t>(kActionDrag | kActionMoving)) << i;
        if (i > 1) {
            EXPECT_EQ(window->seen[i].unit, window->seen[i - 1].unit + 1) << i;
        }
    }
    EXPECT_EQ(window->seen.back().event.code, static_cast<int32_t>(kActionDrag | kActionFinal));
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(GridViewTest, KeysReachTheWindowWithTheCaretCell) {
    TextGrid* grid = MakeGrid(34, 40, 3, 7);
    PressKey(kKeyDown);
    ASSERT_EQ(window->seen.size(), 1u);
    EXPECT_EQ(window->seen[0].event.value, 3);
    EXPECT_EQ(window->seen[0].event.value2, 7);
    EXPECT_EQ(window->seen[0].event.code, kKeyDown + kKeyEventCode);
    EXPECT_TRUE(window->seen[0].loopHeld) << "the handler may take the loop over";
    (void)grid;
}

TEST_F(GridViewTest, TabLeavesTheViewForTheNextControlAndBack) {
    AutoString label(RcString{});
    label->InitCStr("Button");
    new PushButton(20, 200, 80, 24, window, 1, label, kButtonTakesFocus, kNoHelpContext);
    MakeGrid(34, 40, 3, 7);
    new PushButton(120, 200, 80, 24, window, 9, label, kButtonTakesFocus, kNoHelpContext);
    window->FocusControlById(kGridId);
    const struct Case {
        int32_t key;
        int32_t focus;
    } cases[] = {{kKeyTab, 9}, {kKeyShiftTab, kGridId}, {kKeyShiftTab, 1}, {kKeyTab, kGridId}};
    // The cases form one walk: each key starts from the control the previous one left focused,
    // from 6 to 9, to 6, to 1 and back to 6.
    for (const Case& c : cases) {
        PressKey(c.key);
        ASSERT_NE(window->GetFocusControl(), nullptr);
        EXPECT_EQ(window->GetFocusControl()->GetId(), c.focus) << "key " << c.key;
        for (const SeenEvent& seen : window->seen)
            EXPECT_NE(seen.event.id, kGridId) << "the window heard the grid's key " << c.key;
    }
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(GridViewTest, TheWheelScrollsTheViewAndLeavesTheCaret) {
    // The first row stays within 0 to 35, that is 40 rows less 5 whole ones: 1 - 3 gives 0 and 33
    // + 3 gives 35. A page is 5 - 1 = 4 rows, so a page down from 0 goes to 4 and a page up from
    // 10 goes to 6.
    const struct Case {
        const char* name;
        int32_t firstRow, wheelRows;
        int32_t expectedFirst;
    } cases[] = {
        {"three rows down", 0, 3, 3},
        {"three rows up", 10, -3, 7},
        {"not above the first row", 1, -3, 0},
        {"not below the last page", 33, 3, 35},
        {"a page down keeps a row in view", 0, kWheelPage, 4},
        {"a page up", 10, -kWheelPage, 6},
    };
    for (const Case& c : cases) {
        TextGrid* grid = MakeGrid(34, 40, 3, 7);
        grid->ScrollTo(0, c.firstRow, kRedrawAllRows);
        PressKey(WheelKey(c.wheelRows));
        EXPECT_EQ(grid->GetFirstRow(), c.expectedFirst) << c.name;
        EXPECT_EQ(grid->GetCaretRow(), 7) << c.name;
        EXPECT_TRUE(window->seen.empty()) << c.name << ": the window hears no key";
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        window->Relayout();
    }
}

TEST_F(GridViewTest, EveryKeyAndActionPathReleasesTheLoopOnce) {
    const int32_t keys[] = {kKeyDown, kKeyUp, kKeyPageDown, kKeyTab, kKeyShiftTab, 'x', kKeyEnter, kKeyEscape,
                            WheelKey(3)};
    // The window's handler either releases the loop itself or leaves that to the code that called
    // it. The two checks after each path cover a faulty release and a lock that is still held.
    for (bool handlerReleases : {false, true}) {
        window->releasesItself = handlerReleases;
        for (int32_t key : keys) {
            MakeGrid(34, 40, 3, 3);
            g_InputTaskFaults = 0;
            PressKey(key);
            EXPECT_EQ(g_InputTaskFaults, 0) << "key " << key << " handler " << handlerReleases;
            EXPECT_EQ(g_InputLoopLock.count, 0);
            window->Relayout();
        }
        // The grid's corner is at 20, 20. In the second press x 300 is 280 pixels in, past the 34
        // whole columns of 272 pixels; in the last one y 114 is 94 pixels down, and 94 / 16 = 5 is
        // the partly visible row.
        const std::vector<std::vector<Placed>> presses = {
            {{0, kLP, 40, 40}, {1, kLR, 40, 40}},
            {{0, kLP, 40, 40}, {9, kLM, 300, 40}, {12, kLR, 300, 40}},
            {{0, kRP, 40, 40}, {1, kRR, 40, 40}},
            {{0, kLP, 40, 114}, {8, kLR, 40, 114}},
        };
        for (const auto& press : presses) {
            MakeGrid(34, 40, 3, 3);
            g_InputTaskFaults = 0;
            Play(press, 14);
            EXPECT_EQ(g_InputTaskFaults, 0) << "press at " << press[0].x << "," << press[0].y;
            EXPECT_EQ(g_InputLoopLock.count, 0);
            window->Relayout();
        }
    }
}

}  // namespace
