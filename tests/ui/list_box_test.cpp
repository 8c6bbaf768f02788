// List boxes on a real window driven through the main input loop on the
// test clock: bars and visible rows, the current item and its highlight,
// keys, type-ahead, item notifications judged by the rows they redraw, the
// one-row scroll through ScrollArea, window sizes, and one release of the
// loop on every key and action path.
#include "tests/ui/lists_test_support.h"

#include <string>
#include <type_traits>

#include "foundation/tasks/ticks.h"
#include "foundation/text/text_metrics.h"
#include "ui/controls/key_control.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/lists/list_keys.h"
#include "ui/lists/scroll_bar.h"
#include "ui/window/window_list.h"
#include "tests/ui/vector_list.h"
#include "ui/window/wheel_message.h"

namespace {

constexpr int32_t kListId = 5;
// The pitch is the distance between the tops of neighbouring rows, 18 pixels. The last row needs
// no gap after it, which is why the row counts below add one gap before dividing.
constexpr int32_t kRow = 16, kGap = 2, kPitch = kRow + kGap;
constexpr uint32_t kListActions = kActionClick | kActionDoubleClick | kActionDrag | kAcceptsRightClick |
                                  (kActionDrag << kRightActionShift) | kAcceptLeftClickFirst;

// Swapped size arguments must not compile.
static_assert(!std::is_invocable_v<decltype(&ListHeightForRows), RowCount, RowHeight, RowGap>);
// Plain numbers must be refused too; otherwise the separate size types would not stop a caller
// from mixing up heights, gaps and counts.
static_assert(!std::is_invocable_v<decltype(&ListHeightForRows), int, int, int>);
static_assert(!std::is_invocable_v<decltype(&GridMinWidth), CellWidth, ColumnCount>);

// A count of 0 gives an empty list. Each text starts with "Item", so typing 's' or 'z' finds
// nothing among them.
std::vector<std::string> Numbered(int32_t count) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < count; ++i) items.push_back("Item " + std::to_string(i));
    return items;
}

class ListBoxTest : public ListsTest {
protected:
    // A list of outer size 200 x height (5 whole rows at height 100).
    VectorList* MakeList(std::vector<std::string> items, int32_t current = 0, int32_t top = 0,
                         int32_t height = 100, std::vector<int32_t> widths = {}) {
        // The edges are inclusive: 20 to 219 is 200 pixels wide, and a height of 100 ends at 119.
        auto* list = new VectorList(window, kListId, 20, 20, 219, 20 + height - 1);
        list->items = std::move(items);
        list->widths = std::move(widths);
        // The items and widths have to be in place first, since the count is taken from them here
        // and the list measures and draws from them while it is configured.
        list->Configure(ListSetup{kRow, kGap, static_cast<int32_t>(list->items.size()), true, kListActions,
                                  current, top, 0});
        // Set-up itself draws and measures, so the records are cleared to leave only what the test
        // causes afterwards.
        list->drawn.clear();
        list->currentChanges = 0;
        list->measures = 0;
        return list;
    }
    // The client point of a row of the list.
    int32_t RowY(const ListBox& list, int32_t row) { return list.GetTop() + row * kPitch + 4; }
};

TEST_F(ListBoxTest, BarsAppearWhenTheContentOverflows) {
    // The frame takes 6 pixels, leaving 194 of the 200 in width. The two bars can call for each
    // other: at 180 wide, six items need the vertical bar, which leaves 178, so the horizontal bar
    // comes too and leaves (100 + 2 - 6 - 16) / 18 = 4 rows. At 195 wide the horizontal bar comes
    // first and pushes out the fifth row.
    const struct Case {
        int32_t widest, count;
        bool vertical, horizontal;
        int32_t visibleRows;
    } cases[] = {
        {100, 5, false, false, 5},  // (100 + 2 - 6) / 18 = 5 rows fit
        {100, 6, true, false, 5},
        {180, 6, true, true, 4},    // the vertical bar leaves 178 pixels
        {178, 6, true, false, 5},
        {195, 4, false, true, 4},   // the horizontal bar leaves 4 rows
        {195, 5, true, true, 4},
    };
    for (const Case& c : cases) {
        VectorList* list = MakeList(Numbered(c.count), 0, 0, 100, std::vector<int32_t>(c.count, c.widest));
        const std::string name = std::to_string(c.widest) + " x " + std::to_string(c.count);
        EXPECT_EQ(list->HasVerticalBar(), c.vertical) << name;
        EXPECT_EQ(list->HasHorizontalBar(), c.horizontal) << name;
        EXPECT_EQ(list->GetVisibleRows(), c.visibleRows) << name;
        // The bar must exist as a control of the window exactly when the list says it has one, so
        // a stale or forgotten control shows up here.
        EXPECT_EQ(window->FindControlById(list->BarId(kListVerticalBar)) != nullptr, c.vertical) << name;
        EXPECT_EQ(window->FindControlById(list->BarId(kListHorizontalBar)) != nullptr, c.horizontal) << name;
        // Each case ends with a new layout before the next one makes a list under the same id.
        window->Relayout();
    }
}

// A list with a column header band, as derived lists with headers make it.
class HeaderList : public VectorList {
public:
    HeaderList(WindowBase* owner, int32_t header, int32_t left, int32_t top, int32_t right, int32_t bottom)
        : VectorList(owner, kListId, left, top, right, bottom) {
        // The height is set in the constructor so that it is known before Configure lays out the
        // panes and draws the frame.
        SetHeaderHeight(header);
    }
};

// A rectangle with inclusive edges, so its width is right - left + 1.
struct Box {
    int32_t left, top, right, bottom;
    bool operator==(const Box& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
// Lets a failed comparison print the coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}

TEST_F(ListBoxTest, AHeaderBandWidensTheFrameAndTheVerticalBarAboveTheRows) {
    constexpr int32_t kHeader = 18, kBar = 16;
    // Rows from 20 to 119 (outer 200 x 100): inner left 23, top 23; the
    // band and the frame reach the header's height above the rectangle.
    const struct Case {
        const char* name;
        int32_t count, widest;
        // The band is as high as the header, from 4 to 21, and one pixel wider than the rows on
        // each side: 22 to 217 against 23 to 216.
        Box pane, headerPane;
        bool vertical, horizontal;
        // With one bar, the bar covers 4 to 117 and each arrow takes 16 pixels, so the track runs
        // from 20 to 101. The horizontal bar shortens it by 16 more, to 85.
        Box verticalTrack;  // the vertical bar without its arrows
        int32_t visibleRows;
    } cases[] = {
        {"no bars", 5, 100, {23, 23, 216, 116}, {22, 4, 217, 21}, false, false, {}, 5},
        {"a vertical bar", 6, 100, {23, 23, 216 - kBar, 116}, {22, 4, 217 - kBar, 21}, true, false,
         {218 - kBar, 4 + kBar, 218 - 1, 4 + (100 + kHeader - 4) - 1 - kBar}, 5},
        {"both bars", 6, 300, {23, 23, 216 - kBar, 116 - kBar}, {22, 4, 217 - kBar, 21}, true, true,
         {218 - kBar, 4 + kBar, 218 - 1, 4 + (100 + kHeader - 4 - kBar) - 1 - kBar}, 4},
    };
    for (const Case& c : cases) {
        // Made by hand because MakeList creates a plain VectorList without a band.
        auto* list = new HeaderList(window, kHeader, 20, 20, 219, 119);
        list->items = Numbered(c.count);
        list->widths = std::vector<int32_t>(c.count, c.widest);
        list->Configure(ListSetup{kRow, kGap, c.count, true, kListActions, 0, 0, 0});
        EXPECT_EQ(list->GetHeaderHeight(), kHeader) << c.name;
        EXPECT_EQ(list->GetVisibleRows(), c.visibleRows) << c.name << ": the band takes no rows";
        SubWindow* pane = window->GetSubWindow(list->GetPane());
        SubWindow* band = window->GetSubWindow(list->GetHeaderPane());
        // The pointers are read below, so a missing pane has to stop the test here.
        ASSERT_NE(pane, nullptr) << c.name;
        ASSERT_NE(band, nullptr) << c.name;
        ASSERT_NE(list->GetPane(), list->GetHeaderPane()) << c.name;
        // A pane stores its position and size, while Box holds inclusive edges, hence the - 1.
        EXPECT_EQ((Box{pane->x, pane->y, pane->x + pane->width - 1, pane->y + pane->height - 1}), c.pane) << c.name;
        EXPECT_EQ((Box{band->x, band->y, band->x + band->width - 1, band->y + band->height - 1}), c.headerPane)
            << c.name;
        EXPECT_EQ(band->eraseColour, kColourButtonFace) << c.name;
        EXPECT_EQ(pane->eraseColour, kColourWindow) << c.name;
        Control* vertical = window->FindControlById(list->BarId(kListVerticalBar));
        ASSERT_EQ(vertical != nullptr, c.vertical) << c.name;
        if (vertical) {
            EXPECT_EQ((Box{vertical->GetLeft(), vertical->GetTop(), vertical->GetRight(), vertical->GetBottom()}),
                      c.verticalTrack)
                << c.name;
        }
        EXPECT_EQ(window->FindControlById(list->BarId(kListHorizontalBar)) != nullptr, c.horizontal) << c.name;
        // The sunken frame's outer top edge runs at the band's top - 2.
        EXPECT_EQ(CountRecords(kPaneWindow, 20, 20 - kHeader, 20, 20 - kHeader, kDisplayFill, kColourButtonShadow),
                  1)
            << c.name;
        // The outer frame of a list without a band would have its top edge at 20, which lies
        // inside the band's 4 to 21.
        EXPECT_EQ(CountRecords(kPaneWindow, 40, 20, 40, 20, kDisplayFill), 0)
            << c.name << ": nothing drawn across the band's bottom";
        window->Relayout();
    }
}

TEST_F(ListBoxTest, RemovingTheBarsClearsTheBandAndRemakingThemMovesBothPanes) {
    constexpr int32_t kHeader = 18;
    auto* list = new HeaderList(window, kHeader, 20, 20, 219, 119);
    list->items = Numbered(5);
    list->widths = std::vector<int32_t>(5, 100);
    list->Configure(ListSetup{kRow, kGap, 5, true, kListActions, 0, 0, 0});
    const int32_t band = list->GetHeaderPane();
    ASSERT_GE(band, 0);
    // Removing the bars takes the frame's drawing with it, including the part above the rows'
    // rectangle, where the band makes the frame start higher.
    list->RemoveScrollBars();
    EXPECT_EQ(CountRecords(kPaneWindow, 0, 20 - kHeader, 479, 20 - kHeader, kDisplayFill), 0)
        << "the frame's top edge above the band went";
    // The vertical bar is asked for while five items still fit in the five rows; the sixth,
    // inserted next, is what makes it necessary.
    list->CreateScrollBars(BarNeed{true, false});
    list->Insert(5, "Sixth", 100);
    EXPECT_TRUE(list->HasVerticalBar());
    EXPECT_EQ(list->GetHeaderPane(), band) << "the band's pane is moved, not made anew";
    // Without a bar the band is 196 pixels wide, from 22 to 217; the vertical bar takes 16 of
    // them.
    EXPECT_EQ(window->GetSubWindow(band)->width, 196 - 16);
    EXPECT_EQ(CountRecords(kPaneWindow, 20, 20 - kHeader, 20, 20 - kHeader, kDisplayFill, kColourButtonShadow), 1);
}

TEST_F(ListBoxTest, AWindowAroundAListWithAHeaderLeavesRoomForTheBand) {
    constexpr int32_t kHeader = 18;
    auto* list = new HeaderList(window, kHeader, 20, 40, 219, 139);
    list->items = Numbered(3);
    list->widths = {60, 80, 40};
    list->Configure(ListSetup{kRow, kGap, 3, true, kListActions, 0, 0, 0});
    const int32_t restWidth = 20, restHeight = 40;
    int32_t width = 600, height = 500;
    list->AdjustWindowSize(&width, &height, restWidth, restHeight, 50, 50);
    // Three rows need 3 * 18 - 2 + 6 = 58 pixels, less than the 84 of ListMinHeight with bars of
    // 16 pixels, so the least height decides: 40 + 18 + 84 = 142.
    EXPECT_EQ(height, restHeight + kHeader +
                          std::max(3 * kPitch - kGap + 6, ListMinHeight(RowHeight(kRow), RowGap(kGap))));
    EXPECT_EQ(width, restWidth + std::max(80 + 6, MinListWidth()));
    // A room exactly as large as the rows and the band: the list fills it
    // and the size stays (counted without the band, it would shrink to the
    // list's least height).
    const int32_t proposedWidth = 86 + restWidth, proposedHeight = restHeight + kHeader + 3 * kPitch - kGap + 6;
    // The proposal is 106 x 116. After the rest, 86 x 76 remains, of which the band takes 18,
    // leaving exactly the 58 that three rows need.
    width = proposedWidth, height = proposedHeight;
    list->AdjustWindowSize(&width, &height, restWidth, restHeight, 50, 50);
    EXPECT_EQ(width, proposedWidth);
    EXPECT_EQ(height, proposedHeight);
}

TEST_F(ListBoxTest, AListCentresItsCurrentItemAndKeepsTopWithinTheItems) {
    // Centring puts the current item two rows below the top when five rows show, so item 20 gives
    // 18. The result is held between 0 and 100 - 5 = 95, and so is an explicit top of 500. In the
    // last case a current item of 7 among three items is brought down to the last one.
    const struct Case {
        int32_t count, current, top, expectedTop;
    } cases[] = {{100, 20, kCentreCurrent, 18}, {100, 99, kCentreCurrent, 95}, {100, 1, kCentreCurrent, 0},
                 {100, 0, 500, 95},             {3, 7, 0, 0}};
    for (const Case& c : cases) {
        VectorList* list = MakeList(Numbered(c.count), c.current, c.top);
        EXPECT_EQ(list->GetTopItem(), c.expectedTop) << c.count << "/" << c.current << "/" << c.top;
        EXPECT_LE(list->GetCurrent(), c.count - 1);
        window->Relayout();
    }
    // With no items there is no last item to fall back to, and the result must be 0 rather than
    // -1.
    VectorList* empty = MakeList({}, 5, kCentreCurrent);
    EXPECT_EQ(empty->GetCurrent(), 0) << "an empty list's current item is 0";
    EXPECT_EQ(empty->GetTopItem(), 0);
}

TEST_F(ListBoxTest, SizesForLayoutsFollowTheBarSize) {
    for (int32_t bar : {16, 17}) {
        UseBarSize(bar);
        // With a bar of 16 the choice is between 32 + 2 + 16 + 6 = 56 and 16 + 64 + 4 = 84, so the
        // room for the vertical bar decides; with 17 it is 57 against 89.
        EXPECT_EQ(ListMinHeight(RowHeight(16), RowGap(2)), std::max(32 + 2 + bar + 6, bar + 4 * bar + 4)) << bar;
        // Ten rows give 180 - 2 + 6 = 184 for either bar size, since this is above the least
        // height.
        EXPECT_EQ(ListHeightForRows(RowHeight(16), RowGap(2), RowCount(10)), 10 * 18 - 2 + 6) << bar;
        // One row would need only 22 pixels, so the least height takes over.
        EXPECT_EQ(ListHeightForRows(RowHeight(16), RowGap(2), RowCount(1)), ListMinHeight(RowHeight(16), RowGap(2)));
    }
    // The last pass left the size at 17, but the numbers below are for 16.
    UseBarSize(16);
    // 80 cells of 8 make 640, plus 16 for the vertical bar and 6 for the frame.
    EXPECT_EQ(GridMinWidth(ColumnCount(80), CellWidth(8)), 662);
    // One column would need 8 + 16 + 6 = 30 pixels, so the least width of 84 applies instead.
    EXPECT_EQ(GridMinWidth(ColumnCount(1), CellWidth(8)), 16 + 4 * 16 + 4);
    EXPECT_EQ(GridMinHeight(RowCount(25), CellHeight(12)), 300 + 16 + 6);
}

TEST_F(ListBoxTest, AWindowFitsAShortListAndKeepsASizeTheListOverflows) {
    VectorList* list = MakeList(Numbered(3), 0, 0, 100, {60, 80, 40});
    const int32_t restWidth = 20, restHeight = 40;
    int32_t width = 600, height = 500;
    list->AdjustWindowSize(&width, &height, restWidth, restHeight, 50, 50);
    EXPECT_EQ(width, restWidth + std::max(80 + 6, MinListWidth())) << "just wide enough for the widest item";
    EXPECT_EQ(height, restHeight + std::max(3 * kPitch - kGap + 6, ListMinHeight(RowHeight(kRow), RowGap(kGap))));
    width = 600, height = 500;
    // The same list again with a window minimum of 700 in place of 50, far above what the items
    // need.
    list->AdjustWindowSize(&width, &height, restWidth, restHeight, 700, 50);
    EXPECT_EQ(width, 700) << "the window's own minimum wins";
    window->Relayout();
    VectorList* big = MakeList(Numbered(100), 0, 0, 100, std::vector<int32_t>(100, 900));
    width = 300, height = 200;
    // 100 rows do not fit in 200 - 40 pixels, nor does a width of 900 in 300 - 20, so there is no
    // spare room to take away.
    big->AdjustWindowSize(&width, &height, restWidth, restHeight, 50, 50);
    EXPECT_EQ(width, 300) << "a list that overflows keeps the size";
    EXPECT_EQ(height, 200);
}

TEST_F(ListBoxTest, KeysMoveTheCurrentItemByRowsPagesAndEnds) {
    // Five rows are visible, so a page moves by four and the old edge row stays in view: 0, 4, 8.
    // Near the ends the step is cut off at item 99 or 0.
    const struct Case {
        const char* name;
        int32_t count, current, key, expected;
    } cases[] = {
        {"PgDn goes visible rows - 1 on", 100, 0, kKeyPageDown, 4},
        {"PgDn again", 100, 4, kKeyPageDown, 8},
        {"PgDn stops at the last item", 100, 97, kKeyPageDown, 99},
        {"PgUp", 100, 8, kKeyPageUp, 4},
        {"PgUp stops at 0", 100, 2, kKeyPageUp, 0},
        {"End", 100, 3, kKeyEnd, 99},
        {"Ctrl+PgDn", 100, 3, kKeyCtrlPageDown, 99},
        {"Home", 100, 50, kKeyHome, 0},
        {"Ctrl+Home", 100, 50, kKeyCtrlHome, 0},
        {"Down", 100, 50, kKeyDown, 51},
        {"Down at the end stays", 100, 99, kKeyDown, 99},
        {"Up at 0 stays", 100, 0, kKeyUp, 0},
        {"PgDn in an empty list keeps item 0", 0, 0, kKeyPageDown, 0},
        {"End in an empty list keeps item 0", 0, 0, kKeyEnd, 0},
        {"Down in an empty list", 0, 0, kKeyDown, 0},
    };
    for (const Case& c : cases) {
        VectorList* list = MakeList(Numbered(c.count), c.current, kCentreCurrent);
        PressKey(c.key);
        EXPECT_EQ(list->GetCurrent(), c.expected) << c.name;
        EXPECT_GE(list->GetCurrent(), list->GetTopItem()) << c.name << ": the current item is in view";
        // An empty list has no item that could be in view, so the lower edge is checked only when
        // there are items.
        if (c.count) {
            EXPECT_LT(list->GetCurrent(), list->GetTopItem() + list->GetVisibleRows()) << c.name;
        }
        // A key that leaves the current item where it was must not report a change, and a jump
        // over many items reports just one.
        EXPECT_EQ(list->currentChanges, c.expected != c.current ? 1 : 0) << c.name;
        EXPECT_TRUE(window->seen.empty()) << c.name;
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        window->Relayout();
    }
    VectorList* empty = MakeList({});
    // Enter in the empty list must not reach the window: the one event expected below belongs to
    // the key pressed after it.
    PressKey(kKeyEnter);
    PressKey(kKeyF1 + 1);
    ASSERT_EQ(window->seen.size(), 1u);
    EXPECT_EQ(window->seen[0].event.value2, -1) << "an empty list's key events name item -1";
    // The event code is the key added to kKeyEventCode, which keeps key events apart from action
    // codes.
    EXPECT_EQ(window->seen[0].event.code, (kKeyF1 + 1) + kKeyEventCode);
    (void)empty;
}

TEST_F(ListBoxTest, ItemTextStandsAMarginRightOfThePanesEdge) {
    VectorList* list = MakeList(Numbered(20), 0, 0);
    const int32_t pane = list->GetPane();
    int32_t texts = 0;
    DisplayList& records = window->GetDisplayList();
    for (DisplayRecord* r = records.First(); r != records.End(); r = r->next) {
        // The window's display list holds the records of all its panes, and fills as well as
        // texts.
        if (r->pane != pane || r->kind != kDisplayText) continue;
        ++texts;
        EXPECT_EQ(r->left, kListItemMargin) << r->Text()->CStr();
    }
    // Guards against a loop that passes because it met no text at all.
    EXPECT_GE(texts, 5);
    AutoString text(RcString{});
    text->InitCStr("Item 3");
    // The qualified call runs ListBox's own measurement, not a version of VectorList that could
    // answer with widths set by the test.
    EXPECT_EQ(list->ListBox::ItemWidth(3), TextWidth(text) + kListItemMargin) << "the margin counts in the width";
}

TEST_F(ListBoxTest, TheWheelScrollsTheRowsAndLeavesTheCurrentItem) {
    // With 100 items and five visible rows the top stays between 0 and 95: from 94, three rows
    // down reach only 95. A page is 5 - 1 = 4 rows, in either direction.
    const struct Case {
        const char* name;
        int32_t top, wheelRows;
        int32_t expectedTop;
    } cases[] = {
        {"three rows down", 0, 3, 3},
        {"one row up", 10, -1, 9},
        {"three rows up", 10, -3, 7},
        {"not above the first item", 2, -3, 0},
        {"not past the last page", 94, 3, 95},
        {"a page down keeps a row in view", 0, kWheelPage, 4},
        {"a page up", 20, -kWheelPage, 16},
    };
    for (const Case& c : cases) {
        // The current item 12 is out of view in several cases, as from top 0 to 3; unlike the
        // movement keys, the wheel must not pull the view to it or move it into the view.
        VectorList* list = MakeList(Numbered(100), 12, c.top);
        PressKey(WheelKey(c.wheelRows));
        EXPECT_EQ(list->GetTopItem(), c.expectedTop) << c.name;
        EXPECT_EQ(list->GetCurrent(), 12) << c.name;
        EXPECT_EQ(list->currentChanges, 0) << c.name;
        EXPECT_TRUE(window->seen.empty()) << c.name << ": the window hears no key";
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        window->Relayout();
    }
}

// The system's message, sent to the list's pane as the system sends it to
// the window with the focus: one notch scrolls by the rows it has set.
TEST_F(ListBoxTest, AWheelNotchScrollsByTheSystemsRowsPerNotch) {
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    // With no rows set a notch would scroll nothing, and the expected tops would prove nothing.
    ASSERT_GT(lines, 0u);
    VectorList* list = MakeList(Numbered(100), 0, 0);
    HWND pane = window->GetSubWindow(list->GetPane())->handle;
    // With three rows per notch the tops run 3, 6, 3, 2, 0. Half a notch is worth 1.5 rows: one
    // row scrolls at once and the remaining half makes up two rows with the next turn. The steps
    // build on each other, so their order counts.
    const struct Step {
        int16_t delta;
        int32_t expectedTop;
    } steps[] = {
        {-kWheelNotch, static_cast<int32_t>(lines)},
        {-kWheelNotch, 2 * static_cast<int32_t>(lines)},
        {kWheelNotch, static_cast<int32_t>(lines)},
        // Half a notch at a time: the second half completes the rows.
        {kWheelNotch / 2, static_cast<int32_t>(lines - lines / 2)},
        {kWheelNotch / 2, 0},
    };
    for (const Step& step : steps) {
        POINT centre = {list->GetLeft() + 20, list->GetTop() + 20};
        // WM_MOUSEWHEEL carries screen coordinates, unlike the mouse button messages.
        ClientToScreen(window->GetHandle(), &centre);
        // The turn travels as a signed value in the high word; the cast keeps the bits of a
        // negative one.
        PostMessageA(pane, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(step.delta)), MAKELPARAM(centre.x, centre.y));
        // The message is only posted, so the loop has to run before the list can have scrolled.
        RunUntilQuiet();
        EXPECT_EQ(list->GetTopItem(), step.expectedTop) << "after a turn of " << step.delta;
        EXPECT_EQ(list->GetCurrent(), 0);
    }
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(ListBoxTest, TheHorizontalOffsetStaysBetweenZeroAndTheWidestOverhang) {
    // Twenty items bring the vertical bar, which leaves 194 - 16 = 178 pixels. Items of 400
    // therefore overhang by 400 - 178 = 222, the furthest offset; items of 50 overhang by nothing,
    // and the offset stays 0.
    const struct Case {
        const char* name;
        int32_t widest, start, key, expected;
    } cases[] = {
        {"Right with every item narrower than the pane", 50, 0, kKeyRight, 0},
        {"Shift+Right with narrow items", 50, 0, kKeyShiftRight, 0},
        {"Shift+Right", 400, 0, kKeyShiftRight, 400 - 194 + 16},
        {"Right", 400, 0, kKeyRight, -1},
        {"Left at 0", 400, 0, kKeyLeft, 0},
        {"Shift+Left", 400, 100, kKeyShiftLeft, 0},
    };
    for (const Case& c : cases) {
        // MakeList starts each list at offset 0, while one case here has to start at 100.
        auto* list = new VectorList(window, kListId, 20, 20, 219, 119);
        list->items = Numbered(20);
        list->widths = std::vector<int32_t>(20, c.widest);
        list->Configure(ListSetup{kRow, kGap, 20, true, kListActions, 0, 0, c.start});
        PressKey(c.key);
        // -1 stands for one blank's width, which depends on the font and is known only at run
        // time.
        const int32_t expected = c.expected == -1 ? g_FontMetrics.blankWidth : c.expected;
        EXPECT_EQ(list->GetOffset(), std::min(expected, std::max(c.widest - (list->GetRight() - list->GetLeft() + 1), 0)))
            << c.name;
        EXPECT_GE(list->GetOffset(), 0) << c.name;
        window->Relayout();
    }
}

TEST_F(ListBoxTest, TypingFindsItemsByTheirFirstLetters) {
    const std::vector<std::string> items = {"Apple", "&Banana", "\\Cherry", "sun",  "Sea",
                                            "Sky",   "*star",   "Tree",     "Salt", ":Quince"};
    struct Key {
        // Counted from the key before, not from the start of the case.
        uint32_t afterMs;
        int32_t key;
        // The item expected to be current after this very key.
        int32_t current;
    };
    // Upper and lower case count as equal in the texts, so 's' steps from "sun" at 3 to "Sea" and
    // "Sky". Within a second 's' and 'k' are taken as one beginning and go straight to "Sky"; a
    // pause of 1500 ms makes the second key a new search. Searching on from "Salt" at 8 wraps
    // around to 3.
    const struct Case {
        const char* name;
        int32_t mode, start;
        std::vector<Key> keys;
    } cases[] = {
        {"s twice within a second goes to the next S each time", kTypeAheadOn, 0,
         {{0, 's', 3}, {400, 's', 4}, {400, 's', 5}}},
        {"a letter 1.5 s later starts a new search", kTypeAheadOn, 0, {{0, 's', 3}, {1500, 't', 7}}},
        {"the same letter 1.5 s later searches on", kTypeAheadOn, 0, {{0, 's', 3}, {1500, 's', 4}}},
        {"two letters within a second spell", kTypeAheadOn, 0, {{0, 's', 3}, {300, 'k', 5}}},
        {"Shift searches backwards", kTypeAheadOn, 7, {{0, 'S', 6}, {300, 'S', 5}}},
        {"lowercase after wrapping", kTypeAheadOn, 8, {{0, 's', 3}}},
        {"'&' is passed over", kTypeAheadOn, 0, {{0, 'b', 1}}},
        {"'\\' is passed over", kTypeAheadOn, 0, {{0, 'c', 2}}},
        {"':' is passed over", kTypeAheadOn, 0, {{0, 'q', 9}}},
        {"'*' is passed over", kTypeAheadOn, 5, {{0, 's', 6}}},
        {"no match stays", kTypeAheadOn, 4, {{0, 'z', 4}}},
        {"a tree list never finds its first item", kTypeAheadNoFirstItem, 5, {{0, 'a', 5}}},
        {"a tree list whose root is current and nothing matches", kTypeAheadNoFirstItem, 0, {{0, 'z', 0}}},
        {"a tree list whose root is current finds others", kTypeAheadNoFirstItem, 0, {{0, 't', 7}}},
        {"typing off", kTypeAheadOff, 0, {{0, 's', 0}}},
    };
    for (const Case& c : cases) {
        VectorList* list = MakeList(items, c.start, 0);
        list->SetTypeAheadMode(c.mode);
        int index = 0;
        for (const Key& k : c.keys) {
            // Only the test clock measures the pause between keys, so it is moved on before the
            // key is pressed.
            g_TestTicks += k.afterMs;
            PressKey(k.key);
            EXPECT_EQ(list->GetCurrent(), k.current) << c.name << ", key #" << index++;
            EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        }
        window->Relayout();
    }
}

TEST_F(ListBoxTest, RowsAreFilledByMarkAndCurrentState) {
    // Two things can bring out the current item: the setting to highlight it in all states, or the
    // focus together with keyboard input last. The last two rows each leave out one half of the
    // second condition.
    const struct Case {
        const char* name;
        bool always, keyboard, focused, marked, current;
        int32_t colour;  // kNoColour: no fill
    } cases[] = {
        {"current, always highlighted", true, false, false, false, true, kColourCurrentBackground},
        {"current and marked", true, false, false, true, true, kColourCurrentMarkedBackground},
        {"marked", true, false, false, true, false, kColourMarkedBackground},
        {"plain", true, false, false, false, false, kNoColour},
        {"current, focused after keyboard input", false, true, true, false, true, kColourCurrentBackground},
        {"current, focused after mouse input", false, false, true, false, true, kNoColour},
        {"current, keyboard but not focused", false, true, false, false, true, kNoColour},
    };
    for (const Case& c : cases) {
        // A second control to hold the focus in the cases where the list must not have it.
        new KeyControl(window, 1, 0, kNoHelpContext);
        LastInputWasKeyboard = c.keyboard;
        auto* list = new VectorList(window, kListId, 20, 20, 219, 119);
        list->items = Numbered(10);
        if (c.marked) list->marked = {2};
        // Row 2 is the one examined. When it should not be current, item 0 is, so the highlight
        // has somewhere else to be.
        list->Configure(ListSetup{kRow, kGap, 10, c.always, kListActions, c.current ? 2 : 0, 0, 0});
        window->FocusControlById(c.focused ? kListId : 1);
        const int32_t pane = list->GetPane();
        // Counting all three colours shows that the row has the right fill exactly once and
        // neither of the others; with kNoColour all three counts must be 0.
        for (int32_t colour : {kColourMarkedBackground, kColourCurrentMarkedBackground, kColourCurrentBackground}) {
            EXPECT_EQ(CountRecords(pane, 0, 2 * kPitch, 10, 3 * kPitch - 1, kDisplayFill, colour),
                      colour == c.colour ? 1 : 0)
                << c.name << ": colour " << colour;
        }
        window->Relayout();
    }
    // The flag is global and would change how later tests draw their current item.
    LastInputWasKeyboard = false;
}

TEST_F(ListBoxTest, DownOnTheLastRowScrollsOneRowAndDrawsOnlyTheEdgeRows) {
    // Item 4 is the last whole row of the view from 0, so the next Down has to scroll.
    VectorList* list = MakeList(Numbered(100), 4, 0);
    const int32_t pane = list->GetPane();
    // Gives the top of the first record with this text in the list's pane, or -1000 when there is
    // none, a value far from the positions used here.
    auto textTopOf = [&](const char* text) {
        DisplayList& records = window->GetDisplayList();
        for (DisplayRecord* r = records.First(); r != records.End(); r = r->next)
            if (r->pane == pane && r->kind == kDisplayText && strcmp(r->Text()->CStr(), text) == 0) return r->top;
        return -1000;
    };
    const int32_t itemTwoTop = textTopOf("Item 2");
    PressKey(kKeyDown);
    EXPECT_EQ(list->GetTopItem(), 1);
    EXPECT_EQ(list->GetCurrent(), 5);
    // Item 4 loses the highlight, item 5 gains it, and item 6 comes into the partial row; the rows
    // above are moved as pixels and not drawn.
    EXPECT_EQ(list->drawn, (std::vector<int32_t>{4, 5, 6})) << "rows 3, 4 and the partial row 5";
    EXPECT_EQ(textTopOf("Item 2"), itemTwoTop - kPitch) << "the other rows' records moved up";
    EXPECT_EQ(textTopOf("Item 0"), -1000) << "the top row's records went";
    auto* bar = static_cast<ScrollBar*>(window->FindControlById(list->BarId(kListVerticalBar)));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetVerticalPosition(), 1) << "the bar follows";

    // Going to 50 puts it in the last whole row with top 46; going back to 46 then makes the top
    // row current without scrolling. From there Up must scroll by one.
    list->SetCurrent(50, false);
    list->SetCurrent(46, false);
    list->drawn.clear();
    ASSERT_EQ(list->GetTopItem(), 46);
    PressKey(kKeyUp);
    EXPECT_EQ(list->GetTopItem(), 45);
    // Item 45 is uncovered and highlighted, 46 loses the highlight, and the partial row now shows
    // 45 + 5 = 50.
    EXPECT_EQ(list->drawn, (std::vector<int32_t>{45, 46, 50})) << "rows 0, 1 and the partial row";

    // The bar's own one-row steps draw the one uncovered row and the partial row.
    list->drawn.clear();
    bar->SetPosition(0, 46);
    // The event is sent by hand as the bar would report its step. The current item is untouched,
    // so no row has to change its highlight: item 50 becomes a whole row and 51 the partial one.
    window->DispatchEvent(ControlEvent{0, 46, list->BarId(kListVerticalBar), kScrollChanging});
    EXPECT_EQ(list->GetTopItem(), 46);
    EXPECT_EQ(list->drawn, (std::vector<int32_t>{50, 51}));
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(ListBoxTest, NotificationsMoveTheCurrentItemAndRedrawOnlyWhatChanged) {
    // Deleting the current last item makes the one before it current.
    VectorList* list = MakeList(Numbered(8), 7, 0);
    list->Delete(7);
    EXPECT_EQ(list->GetCurrent(), 6);
    // Number 6 is a different item from the deleted one, so this counts as a change, unlike a mere
    // shift of the number.
    EXPECT_EQ(list->currentChanges, 1);
    EXPECT_EQ(list->GetCount(), 7);
    window->Relayout();

    // An insertion at or above the current item raises its number by one, as 3 to 4, so the same
    // item stays current. When the new item lands above the view, the top number stays 10 and the
    // item before it slides into the first row, which is why only 10 is drawn.
    const struct Case {
        const char* name;
        int32_t count, current, top;
        char op;  // 'i' insert, 'I' insert with force, 'd' delete, 'c' change width
        int32_t position, width;
        int32_t newCurrent;
        std::vector<int32_t> drawn;
    } cases[] = {
        // The rows below move down by pixels: only the new row is drawn.
        {"insert above the current item", 10, 3, 0, 'i', 1, 50, 4, {1}},
        {"insert above the view", 30, 12, 10, 'i', 2, 50, 13, {10}},
        {"a wider item redraws from its row", 10, 3, 0, 'i', 4, 60, 3, {4, 5}},
        {"a wider item with force redraws every row", 10, 3, 0, 'I', 4, 60, 3, {0, 1, 2, 3, 4, 5}},
        {"force counts only when the widest changes", 10, 3, 0, 'I', 4, 40, 3, {4, 5}},
        {"insert below the view", 30, 3, 0, 'i', 20, 50, 3, {}},
        {"delete in view", 10, 3, 0, 'd', 4, 50, 3, {4, 5}},
        {"delete the current first item", 10, 0, 0, 'd', 0, 50, 0, {0, 1, 2, 3, 4, 5}},
        {"change a narrower width", 10, 3, 0, 'c', 2, 40, 3, {2}},
        {"change out of view", 30, 3, 0, 'c', 20, 40, 3, {}},
    };
    for (const Case& c : cases) {
        // With all items 50 wide, a new width of 60 raises the widest and 40 does not, which
        // decides whether force has any effect.
        VectorList* l = MakeList(Numbered(c.count), c.current, c.top, 100, std::vector<int32_t>(c.count, 50));
        if (c.op == 'i' || c.op == 'I') l->Insert(c.position, "New", c.width, c.op == 'I');
        if (c.op == 'd') l->Delete(c.position);
        if (c.op == 'c') l->Change(c.position, c.width);
        EXPECT_EQ(l->GetCurrent(), c.newCurrent) << c.name;
        EXPECT_EQ(l->drawn, c.drawn) << c.name;
        window->Relayout();
    }
}

// Scrolling pixels and moving records are two separate steps that could disagree, so both are
// compared with the rows that the items call for.
TEST_F(ListBoxTest, AnInsertionLeavesEveryRowAsAFullRedrawWouldDrawIt) {
    // 30 items, top 10, current 12: rows 0 to 4 whole, row 5 partly visible.
    const struct Case {
        const char* name;
        int32_t position;
    } cases[] = {
        {"above the view", 2},           {"on the top row", 10},        {"above the current item", 11},
        {"below the current item", 13}, {"on the last whole row", 14}, {"on the partial row", 15},
        {"below the view", 16},
    };
    // The sample point lies to the right of the short texts, so it reads the row's background.
    constexpr int32_t kTop = 10, kCurrent = 12, kSampleX = 150;
    for (const Case& c : cases) {
        VectorList* list = MakeList(Numbered(30), kCurrent, kTop, 100, std::vector<int32_t>(30, 50));
        const int32_t pane = list->GetPane();
        HDC dc = window->GetSubWindow(pane)->dc;
        // A reference taken before the insertion from the row after the current one, row 3, which
        // has no highlight: y = 3 * 18 + 8 = 62.
        const COLORREF plain = GetPixel(dc, kSampleX, (kCurrent - kTop + 1) * kPitch + kRow / 2);
        list->Insert(c.position, "New", 50);
        ASSERT_EQ(list->GetTopItem(), kTop) << c.name;
        // An insertion above moves the current item down a row, as from row 2 to row 3; one below
        // leaves it in row 2.
        const int32_t currentRow = list->GetCurrent() - kTop;
        for (int32_t row = 0; row <= list->GetVisibleRows(); ++row) {
            const int32_t y = row * kPitch;
            std::vector<std::string> texts;
            DisplayList& records = window->GetDisplayList();
            // Collects each text that touches the row, so a record left behind or drawn twice
            // fails as surely as a missing one.
            for (DisplayRecord* r = records.First(); r != records.End(); r = r->next)
                if (r->pane == pane && r->kind == kDisplayText && r->Meets(0, y, 300, y + kRow - 1))
                    texts.push_back(r->Text()->CStr());
            EXPECT_EQ(texts, std::vector<std::string>{list->items[kTop + row]}) << c.name << ": row " << row;
            EXPECT_EQ(CountRecords(pane, 0, y, 10, y + kRow - 1, kDisplayFill, kColourCurrentBackground),
                      row == currentRow ? 1 : 0)
                << c.name << ": highlight records in row " << row;
            // Its middle would be at 5 * 18 + 8 = 98, below the 94 pixels of the pane, so there is
            // no pixel to read.
            if (row == list->GetVisibleRows()) continue;  // partly outside the pane
            COLORREF expected = plain;
            if (row == currentRow) GetColourOfIndex(kColourCurrentBackground, &expected);
            EXPECT_EQ(GetPixel(dc, kSampleX, y + kRow / 2), expected) << c.name << ": pixels of row " << row;
        }
        window->Relayout();
    }
}

// The items between the two places shift by one towards the old place. When item 0 goes to 3,
// items 1 to 3 move up and a current item of 2 becomes 1. The rows to redraw are those between the
// two places, cut off at the partial row 5.
TEST_F(ListBoxTest, AMovedItemTakesTheCurrentItemAlongAndRedrawsTheRowsBetween) {
    // 30 items from the top: rows 0 to 4 whole, row 5 partly visible.
    const struct Case {
        const char* name;
        int32_t current, from, to;
        int32_t newCurrent;
        std::vector<int32_t> drawn;
    } cases[] = {
        {"the current item moves with it", 1, 1, 3, 3, {1, 2, 3}},
        {"an item moved down past the current one", 2, 0, 3, 1, {0, 1, 2, 3}},
        {"an item moved up past the current one", 2, 4, 1, 3, {1, 2, 3, 4}},
        {"an item moved below the current one", 0, 3, 4, 0, {3, 4}},
        {"from below the view into it", 0, 20, 2, 0, {2, 3, 4, 5}},
        {"from the view to below it", 0, 3, 20, 0, {3, 4, 5}},
        {"below the view", 0, 10, 20, 0, {}},
        {"in place is a change of its row", 0, 2, 2, 0, {2}},
    };
    for (const Case& c : cases) {
        VectorList* list = MakeList(Numbered(30), c.current, 0, 100, std::vector<int32_t>(30, 50));
        // Copied before the move, since the entry at this place changes.
        const std::string moved = list->items[c.from];
        list->Move(c.from, c.to);
        EXPECT_EQ(list->GetCurrent(), c.newCurrent) << c.name;
        EXPECT_EQ(list->items[c.to], moved) << c.name;
        EXPECT_EQ(list->drawn, c.drawn) << c.name;
        EXPECT_EQ(list->currentChanges, 0) << c.name << ": the current item stays the same item";
        window->Relayout();
    }
}

TEST_F(ListBoxTest, ANewCountKeepsTheCurrentItemAmongTheItemsAndRedrawsEveryRow) {
    // The old widest is 120 in each case, so a list that failed to measure again would give itself
    // away. A current item beyond the new end goes to the last item, 7 to 2 among three; one that
    // still exists keeps its number. Eight items overflow the five rows and bring the vertical
    // bar.
    const struct Case {
        const char* name;
        int32_t count, current, newCount;
        std::vector<int32_t> widths;  // of the new items
        int32_t newCurrent, widest;
        bool vertical;
        std::vector<int32_t> drawn;
    } cases[] = {
        {"fewer items", 10, 7, 3, {40, 90, 60}, 2, 90, false, {0, 1, 2}},
        {"no items", 10, 7, 0, {}, 0, 0, false, {}},
        {"more items", 3, 1, 8, std::vector<int32_t>(8, 50), 1, 50, true, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        VectorList* list = MakeList(Numbered(c.count), c.current, 0, 100, std::vector<int32_t>(c.count, 120));
        list->items = Numbered(c.newCount);
        list->widths = c.widths;
        // The new items and widths are put in first, because this call measures and draws from
        // them.
        list->SetItemCount(c.newCount);
        EXPECT_EQ(list->GetCount(), c.newCount) << c.name;
        EXPECT_EQ(list->GetCurrent(), c.newCurrent) << c.name;
        EXPECT_EQ(list->GetWidest(), c.widest) << c.name << ": measured again";
        EXPECT_EQ(list->HasVerticalBar(), c.vertical) << c.name;
        EXPECT_EQ(list->drawn, c.drawn) << c.name;
        window->Relayout();
    }
}

TEST_F(ListBoxTest, ACurrentItemSetWithoutScrollingRedrawsOnlyTheVisibleOfItsTwoRows) {
    const struct Case {
        const char* name;
        int32_t current, item;
        std::vector<int32_t> drawn;
        int changes;
    } cases[] = {
        {"within the view", 1, 3, {1, 3}, 1},
        {"below the view", 1, 20, {1}, 1},
        {"back into the view from below it", 20, 2, {2}, 1},
        {"the same item", 3, 3, {}, 0},
    };
    for (const Case& c : cases) {
        VectorList* list = MakeList(Numbered(30), 0, 0);
        // Brings the list to the starting item without moving the view, even when that item is out
        // of sight; its own drawing and change are cleared before the step under test.
        list->SetCurrentNoScroll(c.current);
        list->drawn.clear();
        list->currentChanges = 0;
        list->SetCurrentNoScroll(c.item);
        EXPECT_EQ(list->GetCurrent(), c.item) << c.name;
        EXPECT_EQ(list->GetTopItem(), 0) << c.name << ": the view stays";
        // Item 20 has no row in a view that starts at 0, so moving to or from it redraws only the
        // other row.
        EXPECT_EQ(list->drawn, c.drawn) << c.name;
        EXPECT_EQ(list->currentChanges, c.changes) << c.name;
        window->Relayout();
    }
}

TEST_F(ListBoxTest, FocusShowsAndHidesTheHighlightByRedrawingOnlyTheCurrentRow) {
    new KeyControl(window, 1, 0, kNoHelpContext);
    // Without keyboard input last, the list would show no highlight when it gains the focus, since
    // it is configured not to show one in all states.
    LastInputWasKeyboard = true;
    auto* list = new VectorList(window, kListId, 20, 20, 219, 119);
    list->items = Numbered(10);
    list->Configure(ListSetup{kRow, kGap, 10, false, kListActions, 2, 0, 0});
    // The focus starts on the other control, so that the first step is a real gain of the focus.
    window->FocusControlById(1);
    const int32_t pane = list->GetPane();
    auto highlighted = [&] {
        return CountRecords(pane, 0, 2 * kPitch, 10, 3 * kPitch - 1, kDisplayFill, kColourCurrentBackground);
    };
    // The steps run on one list, each from the state the last one left. The refresh comes after
    // the focus has gone, so it redraws row 2 and must leave it plain.
    const struct Step {
        const char* name;
        void (*act)(RecordingWindow*, VectorList*);
        std::vector<int32_t> drawn;
        int highlight;
    } steps[] = {
        {"the list gains the focus", [](RecordingWindow* w, VectorList*) { w->FocusControlById(kListId); }, {2}, 1},
        {"the focus moves on", [](RecordingWindow* w, VectorList*) { w->FocusControlById(1); }, {2}, 0},
        {"a refresh for the focus state", [](RecordingWindow*, VectorList* l) { l->RefreshOnFocus(); }, {2}, 0},
    };
    for (const Step& step : steps) {
        list->drawn.clear();
        step.act(window, list);
        EXPECT_EQ(list->drawn, step.drawn) << step.name;
        // Drawing the row is not enough: the old highlight record must also be gone or the new one
        // be there once.
        EXPECT_EQ(highlighted(), step.highlight) << step.name;
    }
    LastInputWasKeyboard = false;
}

TEST_F(ListBoxTest, TheWidestIsMeasuredAgainOnlyWhenItsLastItemGoes) {
    // Three items share the widest width of 300, so the list can lose two of them before it has to
    // look for a new widest.
    VectorList* list = MakeList(Numbered(6), 0, 0, 100, {10, 300, 20, 300, 30, 300});
    ASSERT_EQ(list->GetWidest(), 300);
    list->Delete(1);
    // The third item is now one of the widest, because the deletion moved it up from 3 to 2.
    list->Change(2, 100);
    EXPECT_EQ(list->measures, 0) << "two items still have the widest width";
    EXPECT_EQ(list->GetWidest(), 300);
    // Removes the last 300, leaving 10, 20, 100 and 30; only now does the list have to go through
    // the items, and 100 comes out.
    list->Delete(4);
    EXPECT_EQ(list->measures, 1) << "the last widest item went";
    EXPECT_EQ(list->GetWidest(), 100);
    EXPECT_FALSE(list->HasHorizontalBar()) << "the horizontal bar went with it";
    list->Insert(0, "Wide", 500);
    // The second 500 equals the widest and has to raise its count; otherwise the deletion that
    // follows would cause a second measurement.
    list->Insert(0, "Wide too", 500);
    list->Delete(0);
    EXPECT_EQ(list->measures, 1) << "an inserted widest item is counted";
    EXPECT_EQ(list->GetWidest(), 500);
    EXPECT_TRUE(list->HasHorizontalBar());
}

TEST_F(ListBoxTest, ClicksMakeItemsCurrentAndRowEventsCarryTheRow) {
    VectorList* list = MakeList(Numbered(30), 0, 10);
    const int32_t x = list->GetLeft() + 30;
    Play({{0, kLP, x, RowY(*list, 2)}, {1, kLR, x, RowY(*list, 2)}}, 10);
    // Row 2 of a view that starts at 10 is item 12.
    EXPECT_EQ(list->GetCurrent(), 12);
    EXPECT_TRUE(window->seen.empty()) << "a left click is not passed on";
    // Two clicks in quick succession on one row: the first makes the item current and the second
    // completes the double click that reaches the window.
    Play({{0, kLP, x, RowY(*list, 3)}, {1, kLR, x, RowY(*list, 3)}, {2, kLP, x, RowY(*list, 3)},
          {3, kLR, x, RowY(*list, 3)}},
         10);
    ASSERT_FALSE(window->seen.empty());
    EXPECT_EQ(window->seen.back().event.code, static_cast<int32_t>(kActionDoubleClick));
    EXPECT_EQ(window->seen.back().event.value2, 3) << "the row, not the item";
    // The x position counts from the list's left edge, not the window's.
    EXPECT_EQ(window->seen.back().event.value, 30);
    EXPECT_EQ(list->GetCurrent(), 13);
    window->Relayout();

    VectorList* shortList = MakeList(Numbered(2), 0, 0);
    // With two items only rows 0 and 1 are filled, so row 4 is inside the list but below its
    // items.
    Play({{0, kLP, x, RowY(*shortList, 4)}, {1, kLR, x, RowY(*shortList, 4)}, {2, kLP, x, RowY(*shortList, 4)},
          {3, kLR, x, RowY(*shortList, 4)}},
         10);
    EXPECT_EQ(shortList->GetCurrent(), 0) << "a click below the items does nothing";
    EXPECT_TRUE(window->seen.empty()) << "a double click there is not passed on";
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(ListBoxTest, ADragBelowTheRowsRepeatsEveryUnit) {
    VectorList* list = MakeList(Numbered(30), 0, 0);
    const int32_t x = list->GetLeft() + 10;
    const int32_t below = list->GetBottom() + 10;
    // Held past the click time, the press becomes a drag; then moves.
    Play({{0, kLP, x, RowY(*list, 1)}, {9, kLM, x, RowY(*list, 2)}, {10, kLM, x, below}, {15, kLR, x, below}}, 17);
    // A drag is reported with its plain code at the start, with the moving bit while it lasts, and
    // with the final bit at the release.
    const int32_t kMoving = kActionDrag | kActionMoving, kDone = kActionDrag | kActionFinal;
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const SeenEvent& s : window->seen) got.push_back({s.event.code, s.event.value2});
    // The start, two moves, the end and some repeats: with fewer events the loop over the repeats
    // would check too little.
    ASSERT_GE(got.size(), 7u);
    EXPECT_EQ(got[0], std::make_pair(static_cast<int32_t>(kActionDrag), 1));
    EXPECT_EQ(got[1], std::make_pair(kMoving, 2));
    EXPECT_EQ(got[2], std::make_pair(kMoving, 5)) << "below the rows: the partial row's number";
    // The last event is left out here, as it is the release and not a repeat.
    for (size_t i = 3; i + 1 < got.size(); ++i) {
        EXPECT_EQ(got[i], std::make_pair(kMoving, 5)) << i;
        // The mouse does not move from unit 10 to 15, so these events can come only from the
        // repetition, and it must neither skip a unit nor send twice in one.
        EXPECT_EQ(window->seen[i].unit, window->seen[i - 1].unit + 1) << "one repeat per unit, " << i;
    }
    EXPECT_EQ(got.back(), std::make_pair(kDone, 5));
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(ListBoxTest, EveryKeyAndActionPathReleasesTheLoopOnce) {
    const int32_t keys[] = {kKeyTab,      kKeyShiftTab, kKeyLeft,    kKeyShiftLeft, kKeyRight,   kKeyShiftRight,
                            kKeyUp,       kKeyDown,     kKeyHome,    kKeyEnd,       kKeyPageUp,  kKeyPageDown,
                            kKeyCtrlHome, kKeyCtrlEnd,  kKeyCtrlPageUp, kKeyCtrlPageDown, 's',   'z',
                            '*',          ' ',          kKeyEnter,   kKeyEscape,    kKeyF1 + 3};
    // The window's handler may release the loop itself or leave that to its caller; both have to
    // end with one release in all.
    for (bool handlerReleases : {false, true}) {
        window->releasesItself = handlerReleases;
        // No items, a single one, and enough to overflow the view, since keys and presses take
        // different paths in each.
        for (int32_t count : {0, 1, 40}) {
            for (int32_t key : keys) {
                MakeList(Numbered(count), count / 2, kCentreCurrent, 100, std::vector<int32_t>(count, 400));
                window->FocusControlById(kListId);
                // Set back before each key, so that a fault is blamed on the path that caused it.
                g_InputTaskFaults = 0;
                PressKey(key);
                EXPECT_EQ(g_InputTaskFaults, 0) << "key " << key << " count " << count << " handler "
                                                << handlerReleases;
                // The count has to be back at 0 once the key is done; anything else means that
                // holds and releases do not match.
                EXPECT_EQ(g_InputLoopLock.count, 0);
                window->Relayout();
            }
            // y 30 lies in the first row and 200 well below the list's bottom edge at 119, so the
            // third press leaves the list while held.
            const int32_t x = 40, inside = 30, below = 200;
            // In order: a click, a double click, a left drag past the bottom, a right click and a
            // right drag within the list.
            const std::vector<std::vector<Placed>> presses = {
                {{0, kLP, x, inside}, {1, kLR, x, inside}},
                {{0, kLP, x, inside}, {1, kLR, x, inside}, {2, kLP, x, inside}, {3, kLR, x, inside}},
                {{0, kLP, x, inside}, {3, kLM, x, below}, {6, kLR, x, below}},
                {{0, kRP, x, inside}, {1, kRR, x, inside}},
                {{0, kRP, x, inside}, {3, kInputRight | kInputHeldMove, x, 60}, {5, kRR, x, 60}},
            };
            for (const auto& press : presses) {
                MakeList(Numbered(count), 0, 0, 100, std::vector<int32_t>(count, 400));
                g_InputTaskFaults = 0;
                // Eight units reach past the last release, at unit 6, so each press is finished
                // before the checks.
                Play(press, 8);
                EXPECT_EQ(g_InputTaskFaults, 0) << "press " << press.size() << " count " << count << " handler "
                                                << handlerReleases;
                EXPECT_EQ(g_InputLoopLock.count, 0);
                window->Relayout();
            }
        }
    }
}

}  // namespace
