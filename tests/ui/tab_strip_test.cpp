// The tab strip on a real window, driven through the main input loop: tab
// widths and the strip's rectangle, the tab under an offset with the
// selected tab's overhang, the page's top edge beside the selected tab,
// selection by click, Alt+Left/Right (wrapping) and accelerator letters,
// each path releasing the input loop exactly once and relaying out the
// window only when the selection changes.
#include "tests/ui/loop_test_support.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/text/text_metrics.h"

#include "ui/controls/push_button.h"
#include "ui/controls/tab_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/key_routing.h"

namespace {

// The strip's corner lies away from the client origin, so an expected position that forgets to add
// it fails the checks.
constexpr int32_t kStripX = 10, kStripY = 8;
// These are edges in client coordinates, not a width and a height: the page's right and bottom
// lines are expected at exactly x 300 and y 180.
constexpr int32_t kPageRight = 300, kPageBottom = 180;
constexpr int32_t kStripId = 5;
constexpr int32_t kPageButtonId = 20;
constexpr int32_t kStripHelp = 0x80000123;
// The newline parts the tabs and \b stands before a tab's accelerator letter, so the third name,
// F\bonts, answers to O and not to F.
const char* const kNames = "\bGeneral\n\bView\nF\bonts";
constexpr int32_t kTabs = 3;

// Each caller here hands the result straight to an AutoString instead of keeping the bare
// RcString.
RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

// Takes capitals only: 'O' gives the first Alt letter code plus 14, while a lower-case letter
// would land 32 codes further on.
int32_t Alt(char letter) { return kKeyAltLetterFirst + (letter - 'A'); }

// A window with a tab strip over a page; the page holds a button that
// takes the focus, so plain letters reach the accelerator lookup.
class TabWindow : public WindowBase {
public:
    // The selected tab is set before the body runs, because Layout reads it to build the strip.
    // The constructor calls Layout itself, so a new window has already counted one layout and
    // tests must compare against a count taken after Open.
    explicit TabWindow(int32_t firstTab)
        : WindowBase(80, 80, 320, 200, &Title(), 0, kIconDialog, kNoHelpContext, -1), selected(firstTab) {
        Layout(GetClientWidth(), GetClientHeight());
        FinishConstruction();
    }
    // Layout builds a new strip from the window's own number, so the old strip's choice has to be
    // saved here first; without this every layout would go back to the earlier tab. The check
    // covers a window that has no strip yet.
    void BeforeLayout() override {
        if (GetTabStrip()) selected = GetTabStrip()->GetSelected();
    }
    // Ignores the size it is given and places everything at fixed coordinates, so the expected
    // positions don't depend on the client area.
    void Layout(int32_t, int32_t) override {
        ++layouts;
        AutoString names(Text(kNames));
        new TabStrip(kStripX, kStripY, kPageRight, kPageBottom, this, kStripId, names, selected, kStripHelp, 0);
        AutoString label(Text("\bPage"));
        new PushButton(40, 100, 80, 24, this, kPageButtonId, label, kButtonTakesFocus, kNoHelpContext);
    }
    int OnEvent(const ControlEvent& event) override {
        // Events with a negative id are dropped; the tests search the rest for the page button's
        // id to see that it was not operated.
        if (event.id >= 0) events.push_back(event);
        return 0;
    }
    // Static because the base constructor takes the title's address before the window's own
    // members exist. The text is filled in on the first call only, and later windows share it.
    static const RcString& Title() {
        static RcString title = {nullptr, 0};
        if (!title.text) title.InitCStr("Tabs");
        return title;
    }

    // After construction this changes only in BeforeLayout, so a new value here shows that a
    // layout followed the selection.
    int32_t selected;
    int layouts = 0;
    std::vector<ControlEvent> events;
};

class TabStripTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        // The count is global, so it is cleared for each test to see only its own faults.
        g_InputTaskFaults = 0;
    }

    // Replaces the stored pointer without deleting the earlier window; tests that open one window
    // per case therefore delete it at the end of each round.
    TabWindow* Open(int32_t firstTab) {
        window = new TabWindow(firstTab);
        UseWindow(window);
        return window;
    }

    // Asks the window each time, because a layout makes a new strip and a pointer kept from before
    // a key or click would be stale.
    TabStrip* Strip() const { return window->GetTabStrip(); }

    void PressKey(int32_t key) {
        g_PendingInput = InputEvent{0, kInputKey, key, 0, window->GetId()};
        RunUntilQuiet();
    }

    // A press and its release on a client point.
    void Click(int32_t x, int32_t y) {
        // Puts the real cursor on the same screen point that the event carries, the window's
        // origin plus the client point.
        SetCursorPos(originX + x, originY + y);
        g_PendingInput = InputEvent{g_TestTicks / kInputTimeUnitMs, kInputLeft | kInputPress, originX + x,
                                    originY + y, window->GetId()};
        // There is one pending input slot, so the press must be handled before the release is
        // stored over it.
        RunUntilQuiet();
        g_PendingInput = InputEvent{g_TestTicks / kInputTimeUnitMs, kInputLeft | kInputRelease, originX + x,
                                    originY + y, window->GetId()};
        RunUntilQuiet();
    }

    TabWindow* window = nullptr;
};

// Measured where the labels are drawn: in the window's own context.
int32_t ExpectedTabWidth(const WindowBase& window, const char* name) {
    AutoString text(Text(name));
    const int32_t label = TextWidth(text, window.GetDc());
    // With a widest character of 12 and a blank of 4, a label of 30 gives 30 + 8 + 8 = 46, while a
    // label of 5 is raised to 16 and gives 32.
    return std::max(label, g_FontMetrics.widestChar + g_FontMetrics.blankWidth) + 2 * g_FontMetrics.blankWidth + 8;
}

TEST_F(TabStripTest, TabWidthsAndTheStripsRectangleFollowTheFont) {
    Open(0);
    const char* names[kTabs] = {"\bGeneral", "\bView", "F\bonts"};
    int32_t sum = 0;
    for (int32_t i = 0; i < kTabs; ++i) {
        EXPECT_EQ(Strip()->TabWidth(i), ExpectedTabWidth(*window, names[i])) << names[i];
        EXPECT_EQ(Strip()->TabLeft(i), kStripX + 2 + sum) << names[i];
        sum += Strip()->TabWidth(i);
    }
    AutoString all(Text(kNames));
    EXPECT_EQ(TabWidthTotal(all), 6 + sum);
    // A one-letter name is as wide as the widest character and a blank.
    AutoString narrow(Text("\bI"));
    EXPECT_EQ(TabWidthTotal(narrow), 6 + g_FontMetrics.widestChar + 3 * g_FontMetrics.blankWidth + 8);
    EXPECT_EQ(Strip()->GetLeft(), kStripX + 2);
    EXPECT_EQ(Strip()->GetTop(), kStripY + 4);
    // This is the last pixel of the last tab. With widths adding up to 150 the tabs start at 12
    // and end at 12 + 150 - 1 = 161, and 10 + 6 + 150 - 5 is 161 too.
    EXPECT_EQ(Strip()->GetRight(), kStripX + 6 + sum - 5);
    EXPECT_EQ(Strip()->GetBottom(), kStripY + g_FontMetrics.lineHeight + 7);
    EXPECT_EQ(window->GetHelpContext(), kStripHelp) << "the strip's help context becomes the window's";
}

// A blank and the edge's 2 pixels stay free beside every label, also where
// the selected tab reaches 2 pixels over a neighbour.
TEST_F(TabStripTest, LabelsStandABlankClearOfTheEdges) {
    for (int32_t selected = 0; selected < kTabs; ++selected) {
        Open(selected);
        const char* labels[kTabs] = {"General", "View", "Fonts"};
        for (int32_t i = 0; i < kTabs; ++i) {
            const DisplayRecord* label = nullptr;
            DisplayList& records = window->GetDisplayList();
            // The recorded text has no accelerator mark, hence the plain names above. The walk
            // doesn't stop at a match, so the last matching record counts.
            for (DisplayRecord* r = records.First(); r != records.End(); r = r->next)
                if (r->pane == kPaneWindow && r->kind == kDisplayText && strcmp(r->Text()->CStr(), labels[i]) == 0)
                    label = r;
            ASSERT_NE(label, nullptr) << labels[i];
            // Right is the tab's last pixel, not the one after it, which is why 1 is taken off.
            int32_t left = Strip()->TabLeft(i), right = left + Strip()->TabWidth(i) - 1;
            // The selected tab covers 2 pixels of each neighbour: with tab 1 selected, tab 2 loses
            // them on its left and tab 0 on its right.
            if (i == selected + 1) left += 2;
            if (i + 1 == selected) right -= 2;
            const int32_t clear = 2 + g_FontMetrics.blankWidth;
            EXPECT_GE(label->left - left, clear) << labels[i] << " with tab " << selected << " selected";
            EXPECT_GE(right - label->right, clear) << labels[i] << " with tab " << selected << " selected";
        }
        delete window;
    }
}

TEST_F(TabStripTest, TabButtonsCarryTheLettersUnderSubIds) {
    Open(1);
    const struct Case {
        int32_t tab;
        char letter;
    } cases[] = {{0, 'G'}, {1, 'V'}, {2, 'O'}};
    for (const Case& c : cases) {
        // For strip id 5 the tabs get 0x1005, 0x1105 and 0x1205: the low byte keeps the strip's id
        // and the tab number plus 16 sits above it.
        const int32_t subId = kStripId + ((16 + c.tab) << 8);
        EXPECT_EQ(Strip()->TabButtonId(c.tab), subId) << c.tab;
        Control* button = window->FindControlById(subId);
        ASSERT_NE(button, nullptr) << c.tab;
        EXPECT_EQ(button->GetAccelerator(), c.letter) << c.tab;
        EXPECT_FALSE(button->TakesFocus()) << c.tab;
        // A right edge left of the left edge makes an empty rectangle, so the button can carry a
        // letter without covering any point of the window.
        EXPECT_LT(button->GetRight(), button->GetLeft()) << "tab " << c.tab << " lies nowhere";
    }
    // Ids with bits 8 to 11 set shift the tab number by 12.
    AutoString names(Text("A\nB"));
    // Shifted by 8, tab 1 of id 0x105 would get 0x1205, the same id as tab 2 of the window's own
    // strip. Shifted by 12 it gets 0x11105.
    auto* wide = new TabStrip(10, 150, 200, 190, window, 0x105, names, 0, kNoHelpContext, 0);
    EXPECT_EQ(wide->TabButtonId(1), 0x105 + (17 << 12));
    EXPECT_NE(window->FindControlById(0x105 + (17 << 12)), nullptr);
}

TEST(TabIndexAt, TheSelectedTabOwnsItsOverhang) {
    // The tabs begin at offsets 0, 50 and 110. With tab 1 selected it owns 48 to 111 instead of 50
    // to 109; offsets outside the strip go to the nearest end tab.
    const int32_t widths[] = {50, 60, 40};
    const struct Case {
        const char* name;
        int32_t count;
        int32_t selected;
        int32_t offset;
        int32_t tab;
    } cases[] = {
        {"inside the first tab", 3, 2, 10, 0},
        {"last pixel of tab 0 before a selected tab 1", 3, 1, 47, 0},
        {"selected tab 1 reaches 2 pixels over tab 0", 3, 1, 48, 1},
        {"selected tab 1 reaches 2 pixels over tab 2", 3, 1, 111, 1},
        {"tab 2 begins past the overhang", 3, 1, 112, 2},
        {"selected first tab reaches over the second", 3, 0, 51, 0},
        {"second tab begins past it", 3, 0, 52, 1},
        {"unselected neighbours meet at their edge", 3, 0, 109, 1},
        {"unselected neighbours meet at their edge", 3, 0, 110, 2},
        {"left of the strip", 3, 1, -5, 0},
        {"beyond every tab: the last", 3, 1, 500, 2},
        {"one tab: always 0", 1, 0, 500, 0},
        {"one tab: always 0", 1, 0, -3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TabIndexAt(widths, c.count, c.selected, c.offset), c.tab) << c.name << " at " << c.offset;
}

TEST_F(TabStripTest, ThePageTopEdgeRunsBesideTheSelectedTabOnly) {
    Open(0);
    // The colours are read back from the window's own context, so drawing has to be finished
    // first.
    Settle();
    HDC dc = window->GetDc();
    // One row below the strip's bottom, which the rectangle test puts at line height plus 7.
    const int32_t pageTop = kStripY + g_FontMetrics.lineHeight + 8;
    const int32_t firstEnd = Strip()->TabLeft(1);
    // Row T+1 left of the selected first tab: only the left-most pixel.
    EXPECT_EQ(GetPixel(dc, kStripX + 1, pageTop + 1), ColourOf(kColourButtonHighlight));
    EXPECT_EQ(GetPixel(dc, kStripX + 2, pageTop + 1), ColourOf(kColourButtonFace));
    // Under the selected tab no edge; right of it the edge begins 2 pixels on.
    EXPECT_EQ(GetPixel(dc, firstEnd - 10, pageTop), ColourOf(kColourButtonFace));
    EXPECT_EQ(GetPixel(dc, firstEnd + 2, pageTop), ColourOf(kColour3dLight));
    EXPECT_EQ(GetPixel(dc, firstEnd + 2, pageTop + 1), ColourOf(kColourButtonHighlight));
    // The selected tab stands 2 pixels over its neighbour's left edge.
    EXPECT_EQ(GetPixel(dc, firstEnd + 1, kStripY + 10), ColourOf(kColour3dDarkShadow));
    EXPECT_EQ(GetPixel(dc, kPageRight, pageTop + 20), ColourOf(kColour3dDarkShadow));
    EXPECT_EQ(GetPixel(dc, kStripX + 20, kPageBottom), ColourOf(kColour3dDarkShadow));
}

TEST_F(TabStripTest, KeysAndClicksSelectATabAndLayTheWindowOut) {
    const struct Case {
        const char* name;
        int32_t from;
        int32_t key;     // 0: a click on the tab below
        int32_t clicked;
        int32_t to;
    } cases[] = {
        {"Alt+Right selects the next tab", 0, kKeyAltRight, 0, 1},
        {"Alt+Left on the first tab wraps to the last", 0, kKeyAltLeft, 0, 2},
        {"Alt+Right on the last tab wraps to the first", 2, kKeyAltRight, 0, 0},
        {"Alt+Left selects the previous tab", 2, kKeyAltLeft, 0, 1},
        {"Alt+letter selects its tab", 0, Alt('O'), 0, 2},
        {"the plain letter through the focus button", 0, 'v', 0, 1},
        {"the selected tab's letter does nothing", 1, Alt('V'), 0, 1},
        {"a click selects the tab under it", 0, 0, 2, 2},
        {"a click on the selected tab does nothing", 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Open(c.from);
        ASSERT_NE(Strip(), nullptr) << c.name;
        const int layoutsBefore = window->layouts;
        if (c.key) {
            PressKey(c.key);
        } else {
            const int32_t left = Strip()->TabLeft(c.clicked);
            // The middle of the tab keeps clear of the 2 pixels a selected neighbour may cover,
            // and 8 rows down lies below the strip's top at 4.
            Click(left + Strip()->TabWidth(c.clicked) / 2, kStripY + 8);
        }
        EXPECT_EQ(window->selected, c.to) << c.name;
        ASSERT_NE(Strip(), nullptr) << c.name << ": the layout made a new strip";
        EXPECT_EQ(Strip()->GetSelected(), c.to) << c.name;
        // Selecting the tab that is already selected must not cost a layout; a real change costs
        // exactly one.
        EXPECT_EQ(window->layouts - layoutsBefore, c.to == c.from ? 0 : 1) << c.name;
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name << ": the loop was released once";
        EXPECT_EQ(g_InputLoopLock.count, 0) << c.name;
        for (const ControlEvent& event : window->events)
            EXPECT_NE(event.id, kPageButtonId) << c.name << ": the page's button was not operated";
        delete window;
    }
}

TEST_F(TabStripTest, TabReachesTheStripWhoseArrowsTurnThePages) {
    Open(1);
    const struct Step {
        const char* name;
        int32_t key;
        int32_t focus;
        int32_t selected;
    } steps[] = {
        {"the strip has the focus first", 0, kStripId, 1},
        {"Tab goes to the page", kKeyTab, kPageButtonId, 1},
        {"Tab comes back to the strip", kKeyTab, kStripId, 1},
        {"Right turns to the next page and keeps the focus", kKeyRight, kStripId, 2},
        {"Right on the last tab stays", kKeyRight, kStripId, 2},
        {"Left turns back", kKeyLeft, kStripId, 1},
        {"Shift+Tab goes to the page", kKeyShiftTab, kPageButtonId, 1},
        {"Left on the page's button is the button's", kKeyLeft, kStripId, 1},
    };
    // The steps share one window, so each starts from the focus and page the one before left
    // behind, and their order matters. Unlike Alt+Right, the plain arrow doesn't wrap at the last
    // tab.
    for (const Step& step : steps) {
        if (step.key) PressKey(step.key);
        ASSERT_NE(window->GetFocusControl(), nullptr) << step.name;
        // Compared by id, not by pointer, because turning a page replaces the strip that held the
        // focus.
        EXPECT_EQ(window->GetFocusControl()->GetId(), step.focus) << step.name;
        EXPECT_EQ(window->selected, step.selected) << step.name;
        EXPECT_EQ(Strip()->GetSelected(), step.selected) << step.name;
        EXPECT_EQ(Strip()->IsFocused(), step.focus == kStripId) << step.name;
    }
    EXPECT_EQ(g_InputTaskFaults, 0);
    EXPECT_EQ(g_InputLoopLock.count, 0);
}

TEST_F(TabStripTest, CtrlTabTurnsThePagesWhereverTheFocusIs) {
    const struct Case {
        const char* name;
        int32_t from, key, to;
    } cases[] = {
        {"Ctrl+Tab selects the next tab", 0, kKeyCtrlTab, 1},
        {"Ctrl+Tab on the last tab wraps to the first", 2, kKeyCtrlTab, 0},
        {"Shift+Ctrl+Tab selects the previous tab", 2, kKeyShiftCtrlTab, 1},
        {"Shift+Ctrl+Tab on the first tab wraps to the last", 0, kKeyShiftCtrlTab, 2},
    };
    for (const Case& c : cases) {
        Open(c.from);
        // Moves the focus off the strip, so the key has to turn the page without the strip being
        // focused.
        window->FocusControlById(kPageButtonId);
        PressKey(c.key);
        EXPECT_EQ(window->selected, c.to) << c.name;
        EXPECT_EQ(Strip()->GetSelected(), c.to) << c.name;
        for (const ControlEvent& event : window->events)
            EXPECT_NE(event.id, kPageButtonId) << c.name << ": the page's button was not operated";
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        delete window;
    }
}

TEST_F(TabStripTest, TheStripsOwnKeysTurnPagesWhereverTheFocusIs) {
    Open(0);
    const struct Case {
        int32_t key;
        bool wanted;
    } cases[] = {{kKeyAltLeft, true}, {kKeyAltRight, true}, {kKeyCtrlTab, true}, {kKeyShiftCtrlTab, true},
                 {Alt('V'), false},   {kKeyLeft, false},    {kKeyTab, false},     {'v', false}};
    // The strip claims only the page-turning combinations; plain arrows, Tab and letters are
    // refused here even though some of them can still change the page by another way.
    for (const Case& c : cases) EXPECT_EQ(Strip()->WantsKey(c.key), c.wanted) << c.key;
    // A key no tab claims is handed to the accelerator lookup, which
    // releases the loop itself.
    g_InputLoopLock.Lock();
    // The key is given to the strip directly, outside the input loop, so the test takes the lock
    // itself to have something to release. No tab has the letter Q, and the selection must stay at
    // 0.
    Strip()->OnKey('q');
    EXPECT_EQ(g_InputLoopLock.count, 0) << "released by the lookup";
    EXPECT_EQ(window->selected, 0);
}

}  // namespace
