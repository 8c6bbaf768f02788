// Push buttons, check boxes, key controls and cell areas on a real window,
// driven through the main input loop with events placed on a test clock:
// the default-button rule, hold repeats in time units, check box states and
// frames, key delivery modes, cell edges, and one release of the loop on
// every key and action path.
#include "tests/ui/scripted_input.h"

#include <string>

#include "foundation/tasks/ticks.h"
#include "ui/controls/cell_area.h"
#include "ui/controls/check_box.h"
#include "ui/controls/key_control.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"

namespace {

// Handed to the push buttons and check boxes the tests build with help. The tests count the help
// requests and do not compare the recorded number with this one.
constexpr int32_t kHelp = 77;
// Filled by RecordHelp, which SetUp installs as the help upcall. It is a global that outlives a
// single fixture, so SetUp empties it, and tests that count help requests empty it again before
// each case.
std::vector<int32_t> g_HelpShown;
void RecordHelp(int32_t context) { g_HelpShown.push_back(context); }

// A control event stored together with the clock and the loop lock as they were on arrival. Both
// can have changed by the time a test examines the record, so they cannot be read afterwards.
struct Seen {
    ControlEvent event;
    uint32_t unit;    // when it arrived, in units from the script's start
    bool loopHeld;    // the input loop was not yet released
};

// Records every control event; can act as a slow handler or as one that
// opens a dialog (releases the loop itself and says so).
class EventWindow : public WindowBase {
public:
    // The base class receives the address of the title before the members of this class exist.
    // That works because Title is static and keeps its string in a function-local static, which
    // also outlives the window.
    EventWindow() : WindowBase(60, 60, 320, 220, &Title(), 0, kIconDialog, kNoHelpContext, -1) { FinishConstruction(); }
    int OnEvent(const ControlEvent& event) override {
        // Negative ids are dropped before recording, so the event counts in the tests cover just
        // the controls they create, whose ids run from 0 to 9.
        if (event.id < 0) return 0;
        // Recorded before the two special behaviours below, which move the clock or release the
        // loop. Placed later, a slow handler's event would show the time it finished, and loopHeld
        // would be false after the handler's own release.
        seen.push_back({event, Unit() - start, g_InputLoopLock.count > 0});
        if (slowUnits && (event.code & kActionMoving)) {
            // Moves the test clock forward as if this handler had taken slowUnits to run. With 3,
            // a repeat arriving at unit 4 returns at unit 7. Zeroing the field afterwards makes
            // one repeat slow and leaves the following ones quick.
            g_TestTicks += slowUnits * kInputTimeUnitMs;
            slowUnits = 0;
        }
        // As a handler that opens a dialog: it takes over a loop still held.
        if (releasesItself && g_InputLoopLock.count > 0) {
            // Guarded by the lock count because a control may already have released the loop
            // before posting. Then neither the release nor the error mark is wanted.
            ReleaseInputLoop();
            SetTaskError(kErrHandled);
        }
        return 0;
    }
    static const RcString& Title() {
        static RcString title = {nullptr, 0};
        // Initialized on the first call; later windows find the text set and share the same
        // string, so it is not built again for each test.
        if (!title.text) title.InitCStr("Buttons");
        return title;
    }

    std::vector<Seen> seen;
    // The origin for the units in seen. Play and PressKey set it just before they run, so an event
    // handled at once is recorded at unit 0.
    uint32_t start = 0;
    uint32_t slowUnits = 0;
    bool releasesItself = false;
};

// The click bit moved into the right button's group of action bits, which is how a window tells a
// right click from a left one.
constexpr uint32_t kRightClick = kActionClick << kRightActionShift;

RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

// Fixture that owns the course of a test: SetUp creates and registers the window, the test adds
// controls to it, and Play or PressKey sends input through the loop. Both restart the record, so
// seen describes the latest script or key alone, not the events caused by building controls or
// moving the focus before it.
class ButtonsTest : public ScriptedLoopTest {
protected:
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        g_InputTaskFaults = 0;
        g_HelpShown.clear();
        // Help requests now end in g_HelpShown, so a test can tell a click that became help from
        // one that was simply ignored.
        g_UiUpcalls.showHelpContext = RecordHelp;
        window = new EventWindow();
        UseWindow(window);
    }

    // Plays the script while the loop runs; the cursor sits where the first
    // event happens, as it does when the user presses there.
    void Play(const std::vector<Placed>& events, uint32_t steps) {
        // Clearing comes before the clock is read and the script starts, so the units in seen can
        // be compared directly with the times placed in the script.
        window->seen.clear();
        window->start = Unit();
        PlayTo(window, events, steps);
    }

    // Same reset as Play, for a single key. Focus events posted while a test was preparing its
    // controls are discarded here, which lets tests assert that a key gave exactly one event.
    void PressKey(int32_t key) {
        window->seen.clear();
        window->start = Unit();
        PressKeyIn(window, key);
    }

    // All buttons made here share y 10 and size 80 by 24. With x 10 the button holds the point
    // (20, 20) used by the click scripts; with x 100 it holds (110, 20).
    PushButton* Button(int32_t id, int32_t x, uint32_t flags, const char* label = "OK") {
        AutoString text(Text(label));
        return new PushButton(x, 10, 80, 24, window, id, text, flags, kHelp);
    }

    // The setup carries a pointer to the local label, so that pointer is valid during the
    // constructor call and not after this function returns.
    CheckBox* Box(int32_t id, int32_t y, const char* label, bool checked = false) {
        AutoString text(Text(label));
        return new CheckBox(CheckBoxSetup{10, y, window, id, checked, &text.Get(), kHelp});
    }

    EventWindow* window = nullptr;
};

// The buttons are created in the order 1, 2, 0 to try both directions of the rule: 2 is higher and
// replaces 1, then 0 is lower and leaves 2 in place. In the second case button 1 holds the focus,
// and the higher id no longer wins.
TEST_F(ButtonsTest, TheDefaultButtonIsTheHighestIdUnlessTheFocusHasIt) {
    const struct Case {
        const char* name;
        bool firstTakesFocus;
        int32_t defaultId;
    } cases[] = {
        {"focus on another control: 2 takes over from 1, 0 does not", false, 2},
        {"button 1 has the focus: it stays the default", true, 1},
    };
    for (const Case& c : cases) {
        // Created before the buttons so that the focus is already elsewhere when they are added.
        if (!c.firstTakesFocus) new KeyControl(window, 9, 0, kNoHelpContext);
        Button(1, 10, c.firstTakesFocus ? kButtonTakesFocus : 0);
        Button(2, 100, 0);
        Button(0, 190, 0);
        EXPECT_EQ(window->GetDefaultButton(), c.defaultId) << c.name;
        // Checks all three buttons, not just the expected one, so a former default that stayed
        // active would fail.
        for (int32_t id : {0, 1, 2})
            EXPECT_EQ(window->FindControlById(id)->IsActive(), id == c.defaultId) << c.name << ": button " << id;
        // Enter clicks the default button.
        PressKey(kKeyEnter);
        ASSERT_EQ(window->seen.size(), 1u) << c.name;
        EXPECT_EQ(window->seen[0].event.id, c.defaultId) << c.name;
        EXPECT_EQ(window->seen[0].event.code, static_cast<int32_t>(kActionClick)) << c.name;
        window->Relayout();
        // Both cases use the same window. The default is cleared so that the 2 chosen in the first
        // case has no say in the second.
        window->SetDefaultButton(kNoDefaultButton);
    }
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// A left click gives an event only on an enabled button. A right click becomes a help request,
// even on a disabled button, unless the button accepts right clicks itself; then it is an event
// with the right-button code and no help is shown.
TEST_F(ButtonsTest, ClicksReachTheWindowOrShowHelp) {
    const struct Case {
        const char* name;
        uint32_t flags;
        bool enabled;
        std::vector<Placed> script;
        std::vector<int32_t> codes;  // events the window gets
        size_t helps;
    } cases[] = {
        {"left click", kActionClick, true, {{0, kLP, 20, 20}, {2, kLR, 20, 20}}, {kActionClick}, 0},
        {"disabled: left click ignored", kActionClick, false, {{0, kLP, 20, 20}, {2, kLR, 20, 20}}, {}, 0},
        {"disabled: right click shows help", kActionClick, false, {{0, kRP, 20, 20}, {2, kRR, 20, 20}}, {}, 1},
        {"right click shows help", kActionClick, true, {{0, kRP, 20, 20}, {2, kRR, 20, 20}}, {}, 1},
        {"own right click is an event", kActionClick | kAcceptsRightClick, true,
         {{0, kRP, 20, 20}, {2, kRR, 20, 20}}, {kRightClick}, 0},
    };
    for (const Case& c : cases) {
        PushButton* button = Button(1, 10, c.flags);
        if (!c.enabled) {
            AutoString label(Text("OK"));
            // The label stays the same; the last argument, 0, is what disables the button.
            window->SetControlLabelById(1, label, 0);
        }
        g_HelpShown.clear();
        Play(c.script, 12);
        ASSERT_EQ(window->seen.size(), c.codes.size()) << c.name;
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(window->seen[i].event.code, c.codes[i]) << c.name;
            EXPECT_EQ(window->seen[i].event.value, originX + 20) << c.name << ": the press point, screen";
        }
        EXPECT_EQ(g_HelpShown.size(), c.helps) << c.name;
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        // The next case creates another button with id 1 at the same place, so this one has to
        // leave the window first.
        delete button;
    }
}

// The invisible button has no area and cannot take the focus, so its letter is the one way to
// reach it. The letter must work with and without Alt while the focus remains on button 1.
TEST_F(ButtonsTest, AnInvisibleButtonAnswersOnlyItsLetter) {
    // Alt letters are numbered in alphabetical order from kKeyAltLetterFirst, so T lies 19 above
    // it.
    const int32_t kAltT = kKeyAltLetterFirst + ('T' - 'A');
    const struct Case {
        const char* name;
        int32_t key;  // 0: a click where the button would be
        size_t events;
    } cases[] = {{"plain letter to the focus button", 't', 1}, {"Alt+letter", kAltT, 1},
                 {"another letter", 'u', 0}, {"a click at its corner", 0, 0}};
    AutoString go(Text("Go"));
    new PushButton(10, 40, 60, 24, window, 1, go, kButtonTakesFocus | kActionClick, kHelp);
    // Edges are inclusive, so a width of 0 puts the right edge to the left of the left one and no
    // point can be inside.
    PushButton* tab = PushButton::NewInvisible(0, 0, 0, 0, window, 7, kActionClick, 'T', kHelp);
    EXPECT_LT(tab->GetRight(), tab->GetLeft()) << "an empty rectangle";
    EXPECT_FALSE(tab->TakesFocus());
    for (const Case& c : cases) {
        // Each case starts from the same focus, since the plain letter is meant to arrive while a
        // push button has it.
        window->FocusControlById(1);
        if (c.key) {
            PressKey(c.key);
        } else {
            Play({{0, kLP, 0, 0}, {2, kLR, 0, 0}}, 4);
        }
        ASSERT_EQ(window->seen.size(), c.events) << c.name;
        if (c.events) {
            EXPECT_EQ(window->seen[0].event.id, 7) << c.name;
            EXPECT_EQ(window->seen[0].event.code, static_cast<int32_t>(kActionClick)) << c.name;
        }
        EXPECT_EQ(window->GetFocusControl()->GetId(), 1) << c.name << ": the focus stays";
    }
    // A new label brings its own letter.
    AutoString renamed(Text("\bUse"));
    // The \b in front of a letter marks it as the accelerator and is not part of the visible
    // label: the label reads back as Use and the accelerator as U. The 1 leaves the button
    // enabled.
    window->SetControlLabelById(7, renamed, 1);
    AutoString label(window->GetButtonLabelById(7));
    EXPECT_STREQ(label.CStr(), "Use");
    EXPECT_EQ(tab->GetAccelerator(), 'U');
    // The same key gave no event in the table above, so an answer now can come only from the new
    // label. The lower case letter matches the accelerator stored as a capital.
    PressKey('u');
    ASSERT_EQ(window->seen.size(), 1u) << "the new letter";
    EXPECT_EQ(window->seen[0].event.id, 7);
    // Its id 8 is higher than that of the default button, so by id alone it would take over; it
    // must not, because it has no text.
    PushButton* arrow = PushButton::NewBitmapButton(100, 40, 16, 16, window, 8, nullptr, kActionDrag, kHelp);
    EXPECT_FALSE(arrow->TakesFocus());
    EXPECT_EQ(window->GetDefaultButton(), 1) << "only text buttons become the default";
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// One expected event: its code, its two values and the unit in which it reaches the window.
struct Expected {
    int32_t code;
    int32_t value, value2;  // kAtPress: the press point
    uint32_t unit;
};
// A marker, not a coordinate. The screen position of the press depends on the window's origin,
// which a table entry cannot know, so the comparison replaces the marker with origin plus 20. The
// value, 1073741824, is far from the small movements the tables use.
constexpr int32_t kAtPress = 1 << 30;

// The press is reported at unit 0 with its screen point, the first repeat follows at unit 4 and
// then one comes per unit. Repeats and the final event carry the movement since the press: from
// (20, 20) to (25, 23) is 5, 3. In the slow case the repeat at unit 4 lasts until 7, so the
// repeats for 5, 6 and 7 all arrive at 7, followed by 8 and the final event at 9.
TEST_F(ButtonsTest, AHeldButtonRepeatsEveryUnitAfterFourAndCatchesUp) {
    const int32_t kHeld = kActionDrag | kActionMoving;
    const int32_t kDone = kActionDrag | kActionFinal;
    const struct Case {
        const char* name;
        uint32_t slowUnits;
        std::vector<Placed> script;
        std::vector<Expected> seen;
    } cases[] = {
        {"moves since the press",
         0,
         {{0, kLP, 20, 20}, {6, kLM, 25, 23}, {10, kLR, 25, 23}},
         {{kActionDrag, kAtPress, kAtPress, 0},
          {kHeld, 0, 0, 4},
          {kHeld, 0, 0, 5},
          {kHeld, 5, 3, 6},
          {kHeld, 5, 3, 7},
          {kHeld, 5, 3, 8},
          {kHeld, 5, 3, 9},
          {kDone, 5, 3, 10}}},
        {"a slow handler is caught up",
         3,
         {{0, kLP, 20, 20}, {6, kLR, 20, 20}},
         {{kActionDrag, kAtPress, kAtPress, 0},
          {kHeld, 0, 0, 4},
          {kHeld, 0, 0, 7},
          {kHeld, 0, 0, 7},
          {kHeld, 0, 0, 7},
          {kHeld, 0, 0, 8},
          {kDone, 0, 0, 9}}},
    };
    for (const Case& c : cases) {
        PushButton* button = Button(1, 10, kActionDrag);
        // Set anew for each case, since the handler resets it after the first repeat it slows
        // down.
        window->slowUnits = c.slowUnits;
        Play(c.script, 12);
        ASSERT_EQ(window->seen.size(), c.seen.size()) << c.name;
        for (size_t i = 0; i < c.seen.size(); ++i) {
            const Expected& e = c.seen[i];
            const ControlEvent& got = window->seen[i].event;
            EXPECT_EQ(got.code, e.code) << c.name << " #" << i;
            EXPECT_EQ(got.value, e.value == kAtPress ? originX + 20 : e.value) << c.name << " #" << i;
            EXPECT_EQ(got.value2, e.value2 == kAtPress ? originY + 20 : e.value2) << c.name << " #" << i;
            EXPECT_EQ(window->seen[i].unit, e.unit) << c.name << " #" << i;
        }
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        delete button;
    }
}

// The final event of a right hold carries the screen point of the release, here origin plus (30,
// 12), whereas a left hold ends with the movement. The repeats before it still carry the movement,
// 30 - 20 = 10.
TEST_F(ButtonsTest, ARightHoldEndsAtTheReleasePoint) {
    PushButton* button = Button(1, 10, kActionDrag << kRightActionShift);
    Play({{0, kRP, 20, 20}, {9, kInputRight | kInputHeldMove, 30, 12}, {14, kRR, 30, 12}}, 15);
    // Expects at least the press, one repeat and the final event. It has to stop the test on
    // failure, because the checks below index the last two entries.
    ASSERT_GE(window->seen.size(), 3u);
    const ControlEvent& last = window->seen.back().event;
    // Only the action bit moves to the right-button group; the final flag keeps its place.
    EXPECT_EQ(last.code, static_cast<int32_t>((kActionDrag << kRightActionShift) | kActionFinal));
    EXPECT_EQ(last.value, originX + 30);
    EXPECT_EQ(last.value2, originY + 12);
    EXPECT_EQ(window->seen[window->seen.size() - 2].event.value, 10) << "a repeat carries the movement";
    EXPECT_EQ(g_InputTaskFaults, 0);
    delete button;
}

TEST_F(ButtonsTest, TheFocusedButtonShowsADottedRingInsideItsFace) {
    Button(1, 10, kButtonTakesFocus, "First");
    PushButton* second = Button(2, 100, kButtonTakesFocus, "Second");
    // Dots every other pixel along the top edge of the face, one inside it.
    auto dots = [&](const PushButton& button) {
        int32_t black = 0;
        // Four pixels in from the top left corner of the button, which is the row of the ring. The
        // loop covers offsets 4 to 24, 21 pixels, and a dot on every other one starting with the
        // first gives the 11 expected below.
        const int32_t y = button.GetTop() + 4;
        for (int32_t x = button.GetLeft() + 4; x <= button.GetLeft() + 24; ++x)
            black += GetPixel(window->GetDc(), x, y) == RGB(0, 0, 0);
        return black;
    };
    // The last step returns to button 1, so each ring is checked both when it appears and when it
    // is removed.
    const struct Step {
        int32_t focus;
        bool firstDotted, secondDotted;
    } steps[] = {{1, true, false}, {2, false, true}, {1, true, false}};
    for (const Step& step : steps) {
        window->FocusControlById(step.focus);
        // Carries out any pending paint now, before the pixels are read back from the window.
        UpdateWindow(window->GetHandle());
        EXPECT_EQ(dots(*static_cast<PushButton*>(window->FindControlById(1))), step.firstDotted ? 11 : 0)
            << "focus on " << step.focus;
        EXPECT_EQ(dots(*second), step.secondDotted ? 11 : 0) << "focus on " << step.focus;
    }
}

// Adds the bitmap strip to the button fixture for tests that read check marks from the screen.
class CheckBoxTest : public ButtonsTest {
protected:
    void SetUp() override {
        ButtonsTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test looks for marks
        // without the strip.
        ASSERT_TRUE(LoadBitmapStrip(GetModuleHandleA(nullptr), nullptr));
    }
    void TearDown() override {
        // The base fixture is taken down first, so the strip is still loaded while that happens.
        ButtonsTest::TearDown();
        FreeBitmapStrip();
    }
    // The check mark's top right end, one pixel the mark always inks.
    COLORREF MarkPixel(const CheckBox& box) {
        // The box is centred in its row with integer division: a row 5 pixels taller than the box
        // places it 2 pixels down.
        const int32_t by = box.GetTop() + (CheckBoxRowHeight() - kCheckBoxSize) / 2;
        return GetPixel(window->GetDc(), box.GetLeft() + 3 + 6, by + 3);
    }
};

// An empty label leaves just the box and no focus frame. With a label the control grows by a blank
// and the text, and the frame surrounds the text part alone.
TEST_F(CheckBoxTest, TheBoxCoversItsLabelAndTheFocusFrameOnlyTheLabel) {
    const struct Case {
        const char* label;
        bool framed;
    } cases[] = {{"", false}, {"\bKeep both", true}};
    for (const Case& c : cases) {
        CheckBox* box = Box(3, 40, c.label);
        ASSERT_TRUE(box->IsFocused()) << c.label;
        const int32_t width = box->GetRight() - box->GetLeft() + 1;
        if (!c.framed) {
            EXPECT_EQ(width, kCheckBoxSize) << "an empty label: the box alone";
            // A left edge of -1 is how the window reports that it has no focus frame.
            EXPECT_EQ(window->GetFocusFrame().left, -1) << "no focus frame without a label";
        } else {
            EXPECT_GT(width, kCheckBoxSize + g_FontMetrics.blankWidth + 4);
            const RECT frame = window->GetFocusFrame();
            EXPECT_EQ(frame.left, box->GetLeft() + kCheckBoxSize + g_FontMetrics.blankWidth) << "starts at the label";
            // The frame is a RECT, whose right and bottom lie one past the last pixel, while the
            // control's edges are inclusive; hence the 1 added here and for the bottom.
            EXPECT_EQ(frame.right, box->GetRight() + 1);
            EXPECT_EQ(frame.top, box->GetTop());
            EXPECT_EQ(frame.bottom, box->GetBottom() + 1);
            EXPECT_EQ(box->GetAccelerator(), 'K');
        }
        EXPECT_EQ(box->GetBottom() - box->GetTop() + 1, CheckBoxRowHeight());
        delete box;
        window->Relayout();
    }
}

// The steps share one box, so each starts from the state the previous one left: 0, 1, 0, 1, still
// 1 after the right click, then 0. Inserting or reordering a step changes what the later ones must
// expect. The event code of a check box is its new state, not an action bit.
TEST_F(CheckBoxTest, ClicksAndSpaceToggleAndPostTheNewState) {
    CheckBox* box = Box(3, 40, "\bKeep");
    Box(4, 70, "Other");
    // Read while the box is unchecked, as the reference for whether the mark is drawn after each
    // step.
    const COLORREF empty = MarkPixel(*box);
    const struct Step {
        const char* name;
        std::vector<Placed> script;  // empty: the key
        int32_t key;
        int32_t state;
        std::vector<int32_t> codes;
        size_t helps;
    } steps[] = {
        {"click on the box", {{0, kLP, 14, 45}, {2, kLR, 14, 45}}, 0, 1, {1}, 0},
        {"click on the label", {{0, kLP, 40, 45}, {2, kLR, 40, 45}}, 0, 0, {0}, 0},
        {"Space", {}, kKeySpace, 1, {1}, 0},
        {"right click asks for help", {{0, kRP, 14, 45}, {2, kRR, 14, 45}}, 0, 1, {}, 1},
        {"Space again", {}, kKeySpace, 0, {0}, 0},
    };
    for (const Step& s : steps) {
        g_HelpShown.clear();
        // Space goes to the control with the focus, so the focus is put back on box 3 before each
        // step.
        window->FocusControlById(3);
        if (s.script.empty()) {
            PressKey(s.key);
        } else {
            Play(s.script, 4);
        }
        EXPECT_EQ(box->GetChecked(), s.state) << s.name;
        EXPECT_EQ(window->GetCheckById(3), s.state) << s.name;
        ASSERT_EQ(window->seen.size(), s.codes.size()) << s.name;
        for (size_t i = 0; i < s.codes.size(); ++i) {
            EXPECT_EQ(window->seen[i].event.id, 3) << s.name;
            EXPECT_EQ(window->seen[i].event.code, s.codes[i]) << s.name;
            // The window may do lengthy work in answer to a changed box, and by then the loop must
            // already be free.
            EXPECT_FALSE(window->seen[i].loopHeld) << s.name << ": the loop is released first";
        }
        EXPECT_EQ(g_HelpShown.size(), s.helps) << s.name;
        if (s.state)
            EXPECT_NE(MarkPixel(*box), empty) << s.name << ": the check mark shows";
        else
            EXPECT_EQ(MarkPixel(*box), empty) << s.name;
    }
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// The box starts checked, so setting 1 again is the case without a change and setting 0 is the
// first real one.
TEST_F(CheckBoxTest, SetCheckedRedrawsOnlyAChangeAndSetLabelMovesTheEdge) {
    CheckBox* box = Box(3, 40, "Short", true);
    DisplayList& list = window->GetDisplayList();
    auto count = [&]() {
        int n = 0;
        // The list ends in a marker record, which is not counted; the record before it is the
        // newest one, as the next lambda uses.
        for (DisplayRecord* r = list.First(); r != list.End(); r = r->next) ++n;
        return n;
    };
    auto last = [&]() { return list.End()->prev; };
    const DisplayRecord* before = last();
    // Taken together, an unchanged last record and an unchanged count show that nothing was added
    // to the list.
    const int records = count();
    window->SetCheckById(3, 1);
    EXPECT_EQ(last(), before) << "the same state draws nothing";
    EXPECT_EQ(count(), records);
    window->SetCheckById(3, 0);
    EXPECT_NE(last(), before) << "a change redraws the box";
    EXPECT_EQ(box->GetChecked(), 0);

    const int32_t shortRight = box->GetRight();
    AutoString longer(Text("A much longer label"));
    // The box is unchecked at this point, so a label change that set the state instead of keeping
    // it would show up as 1 or -1.
    window->SetControlLabelById(3, longer, kKeepCheckState);
    EXPECT_EQ(box->GetChecked(), 0) << "-1 keeps the state";
    EXPECT_GT(box->GetRight(), shortRight);
    EXPECT_EQ(window->GetFocusFrame().right, box->GetRight() + 1) << "the frame follows the label";
    // The label is the same as before; this time the last argument sets the state along with it.
    window->SetControlLabelById(3, longer, 1);
    EXPECT_EQ(box->GetChecked(), 1);
}

// With kKeyPostFirst the key reaches the window while the input loop is still held; with mode 0
// the loop is released before the event is posted. Everything else about the event is the same.
TEST_F(ButtonsTest, AKeyControlPostsKeysByItsDeliveryMode) {
    const struct Case {
        int32_t mode;
        bool loopHeld;
    } cases[] = {{kKeyPostFirst, true}, {0, false}};
    for (const Case& c : cases) {
        // Created before the button so that it has the focus and receives the letter q, which is
        // no control's accelerator.
        KeyControl* keys = new KeyControl(window, 5, c.mode, kNoHelpContext);
        AutoString label(Text("\bGo"));
        auto* go = new PushButton(10, 40, 60, 24, window, 1, label, kButtonTakesFocus, kHelp);
        PressKey('q');
        ASSERT_EQ(window->seen.size(), 1u) << c.mode;
        const Seen& seen = window->seen[0];
        EXPECT_EQ(seen.event.value, 'q');
        EXPECT_EQ(seen.event.value2, 0);
        EXPECT_EQ(seen.event.id, 5);
        EXPECT_EQ(seen.event.code, kKeyEventCode);
        EXPECT_EQ(seen.loopHeld, c.loopHeld) << c.mode;
        // The focus moving away and back is posted too.
        window->seen.clear();
        // Going to the button and back gives two events in this order: focus lost, then focus got.
        // Afterwards the button must be active as the default again.
        window->FocusControlById(1);
        window->FocusControlById(5);
        ASSERT_EQ(window->seen.size(), 2u) << c.mode;
        EXPECT_EQ(window->seen[0].event.value, kKeyControlLostFocus);
        EXPECT_EQ(window->seen[1].event.value, kKeyControlGotFocus);
        EXPECT_TRUE(go->IsActive()) << "the default button is active again";
        delete keys;
        delete go;
        // The next mode reuses ids 5 and 1, so the controls are deleted and the default is cleared
        // before it starts.
        window->SetDefaultButton(kNoDefaultButton);
    }
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// The column count rounds up: 100 pixels with cells 30 wide make 4 columns, the last one cut off.
// Points outside give -1 before the first cell and the count after the last, so columns range from
// -1 to 4 and rows from -1 to 2.
TEST_F(ButtonsTest, ACellAreaCountsColumnsAndReportsItsEdges) {
    CellArea area(20, 50, 100, 40, window, 6, 30, 20, kActionDrag, kNoHelpContext);
    EXPECT_EQ(area.GetColumnCount(), 4);
    EXPECT_EQ(area.GetRowCount(), 2);
    // Positions are relative to the area. The point x 119 lies outside the 100 pixels but still
    // within the full width of the fourth column, so it gives 3; from 120 on the answer is 4,
    // however far away.
    const struct {
        int32_t x, y, column, row;
    } cells[] = {{-1, 0, -1, 0}, {0, 0, 0, 0}, {29, 19, 0, 0}, {30, 20, 1, 1}, {99, 39, 3, 1},
                 {119, 39, 3, 1}, {120, 40, 4, 2}, {500, -7, 4, -1}};
    for (const auto& c : cells) {
        int32_t column = 0, row = 0;
        area.CellOf(c.x, c.y, &column, &row);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.y;
    }
    // Cells larger than the area leave one column and one row, and then no outside value is
    // reported, neither to the left nor below.
    CellArea single(20, 100, 30, 20, window, 7, 40, 40, kActionDrag, kNoHelpContext);
    // Starts away from 0, so the checks fail if CellOf leaves the results unwritten.
    int32_t column = 9, row = 9;
    single.CellOf(-20, 300, &column, &row);
    EXPECT_EQ(column, 0) << "a single column is always 0";
    EXPECT_EQ(row, 0);
}

TEST_F(ButtonsTest, ADragOutsideACellAreaRepeatsEveryUnit) {
    // The area starts at (20, 50). The press at (55, 55) is 35, 5 inside it, cell (1, 0); (85, 75)
    // is 65, 25, cell (2, 1); x 5 lies 15 to the left, column -1.
    new CellArea(20, 50, 100, 40, window, 6, 30, 20, kActionDrag, kNoHelpContext);
    const int32_t kHeld = kActionDrag | kActionMoving;
    // Pressed on cell (1, 0), moved to (2, 1), then left of the area.
    Play({{0, kLP, 55, 55}, {2, kLM, 85, 75}, {3, kLM, 5, 75}, {7, kLM, 8, 75}, {9, kLR, 8, 75}}, 10);
    // From unit 3 the pointer is outside, and an event comes in each unit although the cell does
    // not change. The move at unit 7 stays in column -1 and adds nothing to the one event of that
    // unit.
    const std::vector<Expected> expected = {
        {kActionDrag, 1, 0, 0}, {kHeld, 2, 1, 2}, {kHeld, -1, 1, 3}, {kHeld, -1, 1, 4}, {kHeld, -1, 1, 5},
        {kHeld, -1, 1, 6},      {kHeld, -1, 1, 7}, {kHeld, -1, 1, 8}, {kActionDrag | kActionFinal, -1, 1, 9},
    };
    ASSERT_EQ(window->seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(window->seen[i].event.code, expected[i].code) << i;
        EXPECT_EQ(window->seen[i].event.value, expected[i].value) << i;
        EXPECT_EQ(window->seen[i].event.value2, expected[i].value2) << i;
        EXPECT_EQ(window->seen[i].unit, expected[i].unit) << i;
    }
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// Every key and action path of every control, with handlers that leave the
// loop to the control and handlers that release it themselves.
TEST_F(CheckBoxTest, EveryKeyAndActionPathReleasesTheLoopOnce) {
    // The letter k is the check box's accelerator, while z and 7 belong to no control, so both
    // answered and unanswered characters are covered.
    const int32_t keys[] = {kKeyEnter,  kKeySpace, kKeyTab,  kKeyShiftTab, kKeyLeft, kKeyRight,
                            kKeyUp,     kKeyDown,  'k',      'z',          '7',      kKeyEscape};
    for (bool handlerReleases : {false, true}) {
        window->releasesItself = handlerReleases;
        // Two push buttons, the second disabled, then the check box and the key control. With 12
        // keys and both kinds of handler this makes 96 runs.
        for (int32_t focusId : {1, 2, 3, 5}) {
            for (int32_t key : keys) {
                AutoString ok(Text("\bOK"));
                new PushButton(10, 10, 60, 24, window, 1, ok, kButtonTakesFocus | (kActionClick << kPostFirstShift),
                               kHelp);
                auto* disabled = Button(2, 100, kButtonTakesFocus, "Off");
                // Keeps its own label and passes 0 to disable the button, so keys are also tried
                // against one that cannot be clicked.
                disabled->SetLabel(disabled->GetLabel(), 0);
                Box(3, 50, "\bKeep");
                // The key mode follows the kind of handler: in the releasing pass the event
                // arrives with the loop still held, so the handler really has something to
                // release.
                new KeyControl(window, 5, handlerReleases ? kKeyPostFirst : 0, kNoHelpContext);
                new CellArea(150, 100, 60, 40, window, 6, 20, 20, kActionClick | kActionDrag, kNoHelpContext);
                AutoString cancel(Text("Cancel"));
                new PushButton(200, 10, 60, 24, window, 0, cancel, 0, kHelp);
                window->FocusControlById(focusId);
                // Reset after the controls are built and the focus is moved, so a fault counted
                // below comes from the key.
                g_InputTaskFaults = 0;
                PressKey(key);
                EXPECT_EQ(g_InputTaskFaults, 0) << "focus " << focusId << " key " << key << " handler "
                                                << handlerReleases;
                // A path that ended without releasing the loop would leave the count above 0.
                EXPECT_EQ(g_InputLoopLock.count, 0);
                // The next round builds controls with the same ids again, so the window is laid
                // out anew first.
                window->Relayout();
            }
        }
        // Left and right presses on the enabled button, the disabled one and the check box, then a
        // click in the cell area and a drag that leaves it on the left: the area starts at x 150
        // and the pointer goes to 100.
        const std::vector<std::vector<Placed>> presses = {
            {{0, kLP, 20, 20}, {2, kLR, 20, 20}},    {{0, kRP, 20, 20}, {2, kRR, 20, 20}},
            {{0, kLP, 110, 20}, {2, kLR, 110, 20}},  {{0, kRP, 110, 20}, {2, kRR, 110, 20}},
            {{0, kLP, 14, 55}, {2, kLR, 14, 55}},    {{0, kRP, 14, 55}, {2, kRR, 14, 55}},
            {{0, kLP, 160, 110}, {2, kLR, 160, 110}}, {{0, kLP, 160, 110}, {9, kLM, 100, 110}, {12, kLR, 100, 110}},
        };
        for (const auto& press : presses) {
            AutoString ok(Text("OK"));
            // Here the button accepts both left and right clicks, so the right press takes the
            // event path and not the help path.
            new PushButton(10, 10, 60, 24, window, 1, ok, kActionClick | kAcceptsRightClick, kHelp);
            auto* disabled = Button(2, 100, kActionClick, "Off");
            disabled->SetLabel(disabled->GetLabel(), 0);
            Box(3, 50, "Keep");
            new CellArea(150, 100, 60, 40, window, 6, 20, 20, kActionClick | kActionDrag, kNoHelpContext);
            g_InputTaskFaults = 0;
            // The longest script ends at 12, so 14 steps are enough for each of them to play out.
            Play(press, 14);
            EXPECT_EQ(g_InputTaskFaults, 0) << "press at " << press[0].x << "," << press[0].y << " handler "
                                            << handlerReleases;
            window->Relayout();
        }
    }
}

}  // namespace
