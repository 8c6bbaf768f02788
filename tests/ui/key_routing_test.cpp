// Enter, Esc, F1 and Alt keys reach the control or the window the user
// expects, and keys for blocked or hidden windows go nowhere.
#include <gtest/gtest.h>

#include <vector>

#include "ui/input/key_routing.h"

namespace {

// An accelerator of 0 gives the control no key of its own, as for Cancel and OK in Dialog().
struct FakeControl {
    int32_t id;
    char accelerator;
    bool isDefault;
};

// Answers the router's questions from plain fields. The defaults describe a window that is found,
// open and unblocked but has no focus control, so a set-up function changes only what its case is
// about.
class FakeWindow : public KeyRoutingView {
public:
    bool found = true;
    bool modalChild = false;
    bool minimized = false;
    bool helpItem = false;
    bool focus = false;
    // The exact keys the focus control claims. This list is separate from the focus flag, so a
    // set-up that wants a claiming focus control has to fill in both.
    std::vector<int32_t> focusWants;
    std::vector<int32_t> tabStripWants;
    std::vector<FakeControl> controls;

    bool WindowFound() override { return found; }
    bool HasModalChild() override { return modalChild; }
    bool IsMinimizedOrHidden() override { return minimized; }
    bool HasHelpItem() override { return helpItem; }
    bool HasFocusControl() override { return focus; }
    bool FocusControlWants(int32_t key) override { return Has(focusWants, key); }
    bool TabStripWants(int32_t key) override { return Has(tabStripWants, key); }
    int32_t ControlCount() override { return static_cast<int32_t>(controls.size()); }
    // The index is not checked here; a caller has to keep it from 0 to ControlCount() - 1.
    int32_t ControlId(int32_t index) override { return controls[index].id; }
    char ControlAccelerator(int32_t index) override { return controls[index].accelerator; }
    bool ControlIsDefault(int32_t index) override { return controls[index].isDefault; }

private:
    static bool Has(const std::vector<int32_t>& keys, int32_t key) {
        for (int32_t k : keys)
            if (k == key) return true;
        return false;
    }
};

constexpr int32_t kAltA = kKeyAltLetterFirst;
// Letter keys are numbered on from Alt+A, so Alt+S is the first letter key plus 18.
constexpr int32_t kAltS = kKeyAltLetterFirst + ('S' - 'A');
constexpr int32_t kAltX = kKeyAltLetterFirst + ('X' - 'A');
constexpr int32_t kAltY = kKeyAltLetterFirst + ('Y' - 'A');
// Digit keys start at 0, so the digit itself is the distance from the first one.
constexpr int32_t kAlt3 = kKeyAltDigitFirst + 3;
constexpr int32_t kShiftAltA = kKeyShiftAltLetterFirst;
// Stands for the keys without a rule of their own: the cases expect it at the focus control, or
// nowhere when there is none.
constexpr int32_t kHome = 336;

// A dialog: Cancel (0), OK (1, default), a check box with accelerator S (5)
// and a second control with S (9), a field with accelerator 3 (7), a
// button with lower-case accelerator a (12).
FakeWindow Dialog() {
    FakeWindow window;
    // The ids differ from the positions, so a route that gave an index instead of an id would
    // fail: the default button is id 1 at index 2, and Cancel is id 0 at index 1.
    window.controls = {{5, 'S', false}, {0, 0, false}, {1, 0, true}, {9, 'S', false}, {7, '3', false}, {12, 'a', false}};
    return window;
}

struct KeyCase {
    const char* name;
    int32_t key;
    void (*setUp)(FakeWindow&);
    KeyRouteKind kind;
    // Compared only for kRouteClickControl; in the other rows -1 is a filler.
    int32_t control;
    int32_t value;
};

void Plain(FakeWindow&) {}
void FocusWantsEnterAndEsc(FakeWindow& w) {
    w.focus = true;
    w.focusWants = {kKeyEnter, kKeyEscape};
}
void FocusWantsNothing(FakeWindow& w) { w.focus = true; }
void NoControls(FakeWindow& w) { w.controls.clear(); }
void NoControlsWithHelp(FakeWindow& w) {
    w.controls.clear();
    w.helpItem = true;
}
void Gone(FakeWindow& w) { w.found = false; }
void Blocked(FakeWindow& w) { w.modalChild = true; }
void Minimized(FakeWindow& w) { w.minimized = true; }
// The strip and the focus control both claim Alt+S here, and two controls of the dialog have S as
// accelerator, so the case shows which of the three comes first.
void TabStripTakesAltS(FakeWindow& w) {
    w.tabStripWants = {kAltS};
    w.focus = true;
    w.focusWants = {kAltS};
}
// The focus control is present but claims nothing, which leaves the strip as the only taker of the
// two keys.
void TabStripTakesCtrlTab(FakeWindow& w) {
    w.tabStripWants = {kKeyCtrlTab, kKeyShiftCtrlTab};
    w.focus = true;
}
// The strip still claims Ctrl+Tab, so the minimised state alone has to turn the key back into
// cycling windows.
void MinimizedWithTabs(FakeWindow& w) {
    TabStripTakesCtrlTab(w);
    w.minimized = true;
}
// Has() compares whole key values, so this list claims turns of exactly three rows either way and
// no other turn.
void FocusListTakesTheWheel(FakeWindow& w) {
    w.focus = true;
    w.focusWants = {WheelKey(3), WheelKey(-3)};
}
void FocusTakesAltS(FakeWindow& w) {
    w.focus = true;
    w.focusWants = {kAltS};
}

TEST(KeyRouting, EachKeyGoesWhereTheUserExpects) {
    // The rows also fix the precedence. Ctrl+Alt+F4 and Alt+F2 work even when the window is gone,
    // Ctrl+Tab still cycles from a minimised window but not from a blocked one, and the tab strip
    // is asked before the focus control, which is asked before accelerators.
    const KeyCase cases[] = {
        {"no key", 0, Plain, kRouteNothing, -1, 0},
        {"Enter clicks the default button", kKeyEnter, Plain, kRouteClickControl, 1, 0},
        {"Enter goes to a focus control that wants it", kKeyEnter, FocusWantsEnterAndEsc, kRouteFocusControl, -1, 0},
        {"Enter without a default button", kKeyEnter, NoControls, kRouteNothing, -1, 0},
        {"Esc clicks Cancel", kKeyEscape, FocusWantsNothing, kRouteClickControl, 0, 0},
        {"Esc goes to a focus control that wants it", kKeyEscape, FocusWantsEnterAndEsc, kRouteFocusControl, -1, 0},
        {"Esc without Cancel", kKeyEscape, NoControls, kRouteNothing, -1, 0},
        {"F1 shows the focus control's help", kKeyF1, FocusWantsNothing, kRouteControlHelp, -1, 0},
        {"F1 shows the window's help", kKeyF1, NoControlsWithHelp, kRouteWindowHelp, -1, 0},
        {"F1 without help", kKeyF1, NoControls, kRouteNothing, -1, 0},
        {"Alt+S clicks the highest matching id", kAltS, Plain, kRouteClickControl, 9, 0},
        {"Alt+A matches a lower-case accelerator", kAltA, Plain, kRouteClickControl, 12, 0},
        {"Alt+3 matches a digit", kAlt3, Plain, kRouteClickControl, 7, 0},
        {"Alt+Y unclaimed goes to the system menu", kAltY, Plain, kRoutePostSysChar, -1, 'Y'},
        {"Alt+X unclaimed posts nothing", kAltX, Plain, kRouteNothing, -1, 0},
        {"the tab strip comes first", kAltS, TabStripTakesAltS, kRouteTabStrip, -1, 0},
        {"then the focus control", kAltS, FocusTakesAltS, kRouteFocusControl, -1, 0},
        {"Shift+Alt+letter unclaimed does nothing", kShiftAltA, Plain, kRouteNothing, -1, 0},
        {"Alt+Left unclaimed does nothing", kKeyAltLeft, Plain, kRouteNothing, -1, 0},
        {"other keys go to the focus control", kHome, FocusWantsNothing, kRouteFocusControl, -1, 0},
        {"other keys without a focus control", kHome, Plain, kRouteNothing, -1, 0},
        {"a key for a minimised window", kKeyEnter, Minimized, kRouteNothing, -1, 0},
        {"a key for a window with a modal child", kKeyEnter, Blocked, kRouteNothing, -1, 0},
        {"a key for a window that is gone", kKeyEnter, Gone, kRouteNothing, -1, 0},
        {"Ctrl+Tab cycles forward", kKeyCtrlTab, Minimized, kRouteCycleWindows, -1, 0},
        {"Shift+Ctrl+Tab cycles backward", kKeyShiftCtrlTab, Plain, kRouteCycleWindows, -1, 1},
        {"Ctrl+Tab not for a blocked window", kKeyCtrlTab, Blocked, kRouteNothing, -1, 0},
        {"Ctrl+Tab turns the page of a window with tabs", kKeyCtrlTab, TabStripTakesCtrlTab, kRouteTabStrip, -1, 0},
        {"Shift+Ctrl+Tab turns it back", kKeyShiftCtrlTab, TabStripTakesCtrlTab, kRouteTabStrip, -1, 0},
        {"Ctrl+Tab on a minimised window with tabs cycles", kKeyCtrlTab, MinimizedWithTabs, kRouteCycleWindows, -1, 0},
        {"the wheel scrolls a focus list", WheelKey(-3), FocusListTakesTheWheel, kRouteFocusControl, -1, 0},
        {"the wheel passes a control that does not scroll", WheelKey(3), FocusWantsNothing, kRouteNothing, -1, 0},
        {"the wheel without a focus control", WheelKey(3), Plain, kRouteNothing, -1, 0},
        {"Ctrl+Alt+Space opens the title menu", kKeyCtrlAltSpace, Plain, kRouteTitleContextMenu, -1, 0},
        {"Ctrl+Alt+Space without a window", kKeyCtrlAltSpace, Gone, kRouteNothing, -1, 0},
        {"Ctrl+Alt+F4 exits even without a window", kKeyCtrlAltF4, Gone, kRouteExit, -1, 0},
        {"Alt+F2 picks the second screen side", kKeyAltF2, Gone, kRouteScreenSide, -1, 1},
    };
    for (const KeyCase& c : cases) {
        // A new dialog for each case, because the set-up functions clear controls and set flags
        // that must not reach the next row.
        FakeWindow window = Dialog();
        c.setUp(window);
        const KeyRoute route = RouteKey(c.key, window);
        EXPECT_EQ(route.kind, c.kind) << c.name;
        if (c.kind == kRouteClickControl) {
            EXPECT_EQ(route.control, c.control) << c.name;
        }
        // Checked for each kind of route: 'Y' for the system menu, 1 for cycling backward or for
        // the second screen side, and 0 where the route carries no value.
        EXPECT_EQ(route.value, c.value) << c.name;
    }
}

TEST(KeyRouting, WheelTurnsBecomeRowsAsTheSystemSets) {
    // With three rows per notch of 120, a row takes 40 units, so turns of 20 give a row at each
    // second turn. In the turn back, the pending -30 is dropped and 30 + 30 = 60 gives one row;
    // had it been kept, the sum would be 30 and no row would come.
    const struct Case {
        const char* name;
        uint32_t lines;
        std::vector<int32_t> deltas;
        std::vector<int32_t> rows;  // per turn; 0 no key yet
    } cases[] = {
        {"a notch away scrolls up by the rows set", 3, {120}, {-3}},
        {"a notch toward the user scrolls down", 3, {-120}, {3}},
        {"one row per notch", 1, {-120, -120}, {1, 1}},
        {"small turns add up to a row", 3, {-20, -20, -20, -20}, {0, 1, 0, 1}},
        {"a turn back starts anew", 3, {-30, 30, 30}, {0, 0, -1}},
        {"no rows set: the wheel does nothing", 0, {-120}, {0}},
        {"pages instead of rows", kWheelScrollsPages, {-120, 60, 60}, {kWheelPage, 0, -kWheelPage}},
    };
    for (const Case& c : cases) {
        // Carries the unused part of a turn to the next one within a case, and starts at 0 so that
        // no case inherits a remainder.
        int32_t pending = 0;
        for (size_t i = 0; i < c.deltas.size(); ++i) {
            const int32_t key = WheelKeyFor(&pending, c.deltas[i], c.lines);
            // A turn too small for a row gives key 0, which WheelRows could not decode, so the
            // other checks are passed over.
            if (c.rows[i] == 0) {
                EXPECT_EQ(key, 0) << c.name << ", turn " << i;
                continue;
            }
            ASSERT_TRUE(IsWheelKey(key)) << c.name << ", turn " << i;
            bool pages = false;
            EXPECT_EQ(WheelRows(key, &pages), c.rows[i]) << c.name << ", turn " << i;
            EXPECT_EQ(pages, c.lines == kWheelScrollsPages) << c.name;
        }
    }
    // Ordinary keys, and one far above kKeyDown, must stay outside the range that wheel keys use.
    for (int32_t key : std::vector<int32_t>{0, 9, 255, kKeyF1, kKeyAltF2, kKeyDown + 0x1000})
        EXPECT_FALSE(IsWheelKey(key)) << "the key " << key << " is no wheel";
}

// Notification is separate from the route: Alt+X leads nowhere and the window still hears of it,
// while Ctrl+Tab is reported only when the tab strip takes it instead of cycling windows.
TEST(KeyRouting, TheWindowHearsOfEveryKeyItReceives) {
    const struct {
        int32_t key;
        void (*setUp)(FakeWindow&);
        bool notified;
    } cases[] = {{kKeyEnter, Plain, true},        {kAltX, Plain, true},      {kHome, Plain, true},
                 {kKeyEnter, Minimized, false},   {kKeyEnter, Blocked, false}, {kKeyCtrlTab, Plain, false},
                 {kKeyCtrlAltF4, Plain, false},   {kKeyCtrlTab, TabStripTakesCtrlTab, true},
                 {WheelKey(3), FocusListTakesTheWheel, true}};
    for (const auto& c : cases) {
        FakeWindow window = Dialog();
        c.setUp(window);
        EXPECT_EQ(RouteKey(c.key, window).notifyWindow, c.notified) << c.key;
    }
}

}  // namespace
