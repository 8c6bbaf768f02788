// The main input loop, stepped on a test clock with events placed at chosen
// times on a real window: presses reach controls as the actions they
// accept, keys reach the control or window that wants them, the focus
// moves with clicks, and every input task releases the loop exactly once.
#include "tests/ui/loop_test_support.h"

#include <string>

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/ticks.h"
#include "ui/input/click_interpreter.h"
#include "ui/controls/control.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"

namespace {

// One call a ProbeControl received. TrackMouse stores the actions with key 0, OnKey stores the key
// with actions 0.
struct Track {
    int32_t control;
    uint32_t actions;
    int32_t key;  // 0 for a mouse action
};
std::vector<Track> g_Tracks;

// A control that records what reaches it and releases the input loop itself. Right and bottom are
// left + 39 and top + 19, so one made at 10, 10 covers the point 15, 15 that most scripts press.
// The public fields let a test change its behaviour between events.
class ProbeControl : public Control {
public:
    ProbeControl(WindowBase* owner, int32_t id, int32_t left, int32_t top, uint32_t accepted, bool takesFocus = true)
        : Control(left, top, left + 39, top + 19, id, owner, takesFocus, false, kNoHelpContext), accepted(accepted) {}
    void HitTest(ControlHit* hit) override {
        // A point 5 to the right of the control's left edge gives part 0, one 25 to the right
        // gives part 1.
        hit->part = (hit->x - hit->controlLeft) / 20;  // two parts side by side
        hit->actions = accepted;
    }
    void TrackMouse(ControlHit* hit) override {
        g_Tracks.push_back({GetId(), hit->actions, 0});
        // A correct control releases once; a test sets releases to 0 or 2 to provoke a fault.
        for (int i = 0; i < releases; ++i) ReleaseInputLoop();
    }
    void OnKey(int32_t key) override {
        g_Tracks.push_back({GetId(), 0, key});
        // Keys release the loop once whatever releases says, so that field affects mouse actions
        // alone.
        ReleaseInputLoop();
    }
    void OnLostFocus() override {
        // A refusal is told to the caller through the task error, which stays set until someone
        // clears it.
        if (refusesToLoseFocus) SetTaskError(kErrFocusRefused);
    }
    bool WantsKey(int32_t key) override { return key == wantedKey; }

    uint32_t accepted;
    int releases = 1;
    bool refusesToLoseFocus = false;
    // -1 matches none of the keys sent here, so by default the control claims no key.
    int32_t wantedKey = -1;
};

// An event at a time (input units) and a point relative to the window's
// client area; kind 0 lets the time pass with nothing placed.
struct Placed {
    uint32_t time;
    uint32_t kind;
    int32_t x, y;
};

class InputLoopTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        g_Tracks.clear();
        window = new ProbeWindow(50, 50, 300, 200, 0);
        UseWindow(window);
    }

    // Places each event at its time, steps the loop after each, then lets
    // time run on until everything is decided.
    void Play(const std::vector<Placed>& script) {
        // Script times count from the clock's present unit, so several scripts can be played one
        // after another without the clock going back.
        const uint32_t start = g_TestTicks / kInputTimeUnitMs;
        for (const Placed& p : script) {
            g_TestTicks = (start + p.time) * kInputTimeUnitMs;
            // g_PendingInput holds a single event and a new one overwrites it, which is why the
            // loop runs until quiet after each placement. Script points are relative to the client
            // area, so the origin is added.
            if (p.kind != 0)
                g_PendingInput = InputEvent{start + p.time, p.kind, originX + p.x, originY + p.y, window->GetId()};
            RunUntilQuiet();
        }
        // A press without a release turns into a drag only through time passing. The clock moves
        // one unit per step, so the loop gets to act at each unit instead of seeing one large
        // jump.
        for (int unit = 0; unit < 40; ++unit) {
            g_TestTicks += kInputTimeUnitMs;
            RunUntilQuiet();
        }
    }

    void PressKey(int32_t key) {
        // For a key event the field that holds x for the mouse carries the key code. The clock is
        // not advanced.
        g_PendingInput = InputEvent{g_TestTicks / kInputTimeUnitMs, kInputKey, key, 0, window->GetId()};
        RunUntilQuiet();
    }

    ProbeWindow* window = nullptr;
};

// An event kind combines a button bit with a press or release bit, so a mask such as kInputRelease
// matches the release of either button.
constexpr uint32_t kLP = kInputLeft | kInputPress;
constexpr uint32_t kLR = kInputLeft | kInputRelease;
constexpr uint32_t kRP = kInputRight | kInputPress;
constexpr uint32_t kRR = kInputRight | kInputRelease;

// Each row plays a script on a fresh control and compares the actions in order. With double clicks
// accepted, a second press 2 units after the first release (1 to 3) makes one double click, while
// 8 units (1 to 9) makes two separate clicks.
TEST_F(InputLoopTest, PressesReachTheControlAsTheActionsItAccepts) {
    const uint32_t clickDrag = kActionClick | kActionDrag;
    const uint32_t clickDouble = kActionClick | kActionDoubleClick;
    const uint32_t all = kActionClick | kActionDoubleClick | kActionDrag;
    const struct Case {
        const char* name;
        uint32_t accepted;
        std::vector<Placed> script;
        std::vector<uint32_t> actions;
    } cases[] = {
        {"click", clickDrag, {{0, kLP, 15, 15}, {2, kLR, 15, 15}}, {kActionClick}},
        {"hold becomes a drag", clickDrag, {{0, kLP, 15, 15}}, {kActionDrag}},
        {"double click", clickDouble, {{0, kLP, 15, 15}, {1, kLR, 15, 15}, {3, kLP, 15, 15}, {4, kLR, 15, 15}}, {kActionDoubleClick}},
        {"slow second click", clickDouble, {{0, kLP, 15, 15}, {1, kLR, 15, 15}, {9, kLP, 15, 15}, {10, kLR, 15, 15}}, {kActionClick, kActionClick}},
        {"click then second press held", all, {{0, kLP, 15, 15}, {1, kLR, 15, 15}, {3, kLP, 15, 15}}, {kActionClick, kActionDrag}},
        {"click on press then drag", clickDrag | kAcceptLeftClickOnPress, {{0, kLP, 15, 15}}, {kActionClick, kActionDrag}},
        {"click first then double", clickDouble | kAcceptLeftClickFirst, {{0, kLP, 15, 15}, {1, kLR, 15, 15}, {3, kLP, 15, 15}, {4, kLR, 15, 15}}, {kActionClick, kActionDoubleClick}},
        {"click only, released outside", kActionClick, {{0, kLP, 15, 15}, {2, kLR, 150, 150}}, {}},
        {"nothing accepted", 0, {{0, kLP, 15, 15}, {2, kLR, 15, 15}}, {}},
        {"right click", clickDrag << kRightActionShift, {{0, kRP, 15, 15}, {2, kRR, 15, 15}}, {kActionClick << kRightActionShift}},
        {"press beside every control", clickDrag, {{0, kLP, 150, 150}, {2, kLR, 150, 150}}, {}},
    };
    for (const Case& c : cases) {
        // The control is made anew with the row's accepted actions and deleted at the end of the
        // row, so two controls with id 3 do not meet in the window.
        auto* control = new ProbeControl(window, 3, 10, 10, c.accepted);
        g_Tracks.clear();
        Play(c.script);
        std::vector<uint32_t> actions;
        for (const Track& t : g_Tracks) actions.push_back(t.actions);
        EXPECT_EQ(actions, c.actions) << c.name;
        EXPECT_EQ(window->Lock().count, 0) << c.name << ": the window is left unlocked";
        EXPECT_EQ(g_InputLoopLock.count, 0) << c.name;
        delete control;
    }
    // Checked after the loop, so it covers the input tasks of all rows together.
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// What counts is whether a press came by, not whether anyone took it: in the third row the press
// is dropped by a key mask, yet the release after it is still answered with 1. One press pays for
// one release, so a second release gets 0.
TEST_F(InputLoopTest, AReleaseWhosePressWasNeverTakenIsDropped) {
    // Each row: the events placed one after another, each pumped with the
    // mask and take given; what the last pump answers.
    struct Pumped {
        uint32_t kind;
        uint32_t mask;
        // 1 removes the event, 0 looks at it and leaves it in g_PendingInput.
        int take;
    };
    const struct Case {
        const char* name;
        std::vector<Pumped> pumps;
        int answer;
        bool stillPending;
    } cases[] = {
        {"a lone release", {{kLR, kInputRelease, 1}}, 0, false},
        {"a release after its press", {{kLP, kInputPress, 1}, {kLR, kInputRelease, 1}}, 1, false},
        {"a release after a press dropped by the mask", {{kLP, kInputKey, 1}, {kLR, kInputRelease, 1}}, 1, false},
        {"a release after the press's release", {{kLP, kInputPress, 1}, {kLR, kInputRelease, 1}, {kLR, kInputRelease, 1}}, 0, false},
        {"a peek leaves the event pending", {{kLP, kInputPress, 1}, {kLR, kInputRelease, 0}}, 1, true},
        {"another kind is dropped", {{kLP, kInputRelease, 1}}, 0, false},
    };
    for (const Case& c : cases) {
        // Starts the loop state afresh, so a row does not depend on presses pumped in the row
        // before.
        InitInputLoop();
        // -1 is not an expected answer in any row, so it cannot pass for a result of
        // PumpInputEvent.
        int answer = -1;
        for (const Pumped& p : c.pumps) {
            g_PendingInput = InputEvent{1, p.kind, originX + 5, originY + 5, window->GetId()};
            InputEvent event;
            answer = PumpInputEvent(&event, p.mask, p.take);
        }
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(g_PendingInput.kind != 0, c.stillPending) << c.name;
        // The peek row leaves its release pending; cleared here so that it does not reach later
        // steps.
        g_PendingInput = InputEvent{};
    }
}

// One release is right; none and two each count as one fault. In either case the loop must repair
// its lock, since a count other than 0 would keep later input from being handled as usual.
TEST_F(InputLoopTest, EveryInputTaskReleasesTheLoopExactlyOnce) {
    const struct {
        int releases;
        int faults;
    } cases[] = {{1, 0}, {0, 1}, {2, 1}};
    for (const auto& c : cases) {
        auto* control = new ProbeControl(window, 3, 10, 10, kActionClick | kActionDrag);
        control->releases = c.releases;
        // The count adds up over tasks, so it is set back to compare one row alone.
        g_InputTaskFaults = 0;
        g_Tracks.clear();
        Play({{0, kLP, 15, 15}, {1, kLR, 15, 15}});
        EXPECT_EQ(g_InputTaskFaults, c.faults) << c.releases;
        EXPECT_EQ(g_InputLoopLock.count, 0) << c.releases << ": the loop goes on";
        // The next click is still delivered.
        control->releases = 1;
        Play({{0, kLP, 15, 15}, {1, kLR, 15, 15}});
        // The total covers both clicks: one track from the faulty round and one from the round
        // after it.
        EXPECT_EQ(g_Tracks.size(), 2u) << c.releases;
        delete control;
    }
}

// Each row sends one key with control 4 focused and compares who got it. A key may arrive as a
// click on another control (actions set, key 0) or as the key itself (key set, actions 0).
TEST_F(InputLoopTest, KeysReachTheControlOrWindowThatWantsThem) {
    // Alt letters have consecutive codes from A, so S is kKeyAltLetterFirst + 18.
    const int32_t kAltS = kKeyAltLetterFirst + ('S' - 'A');
    const int32_t kHome = 336;
    const struct Case {
        const char* name;
        int32_t key;
        int32_t focusWants;
        std::vector<Track> tracks;
    } cases[] = {
        {"Enter clicks the default button", kKeyEnter, -1, {{1, kActionClick, 0}}},
        {"Enter to a focus control that wants it", kKeyEnter, kKeyEnter, {{4, 0, kKeyEnter}}},
        {"Esc clicks Cancel", kKeyEscape, -1, {{0, kActionClick, 0}}},
        {"Alt+S clicks the highest id with S", kAltS, -1, {{9, kActionClick, 0}}},
        {"other keys go to the focus control", kHome, -1, {{4, 0, kHome}}},
    };
    auto* field = new ProbeControl(window, 4, 10, 40, kActionClick);  // first to take the focus
    auto* ok = new ProbeControl(window, 1, 10, 70, kActionClick, false);
    // Id 0 is the control that the Esc row expects to be clicked. It takes no focus, like the
    // other buttons here.
    new ProbeControl(window, 0, 60, 70, kActionClick, false);
    auto* first = new ProbeControl(window, 5, 110, 70, kActionClick, false);
    auto* second = new ProbeControl(window, 9, 160, 70, kActionClick, false);
    // Controls 5 and 9 share the letter S on purpose; the Alt+S row expects the click on 9.
    first->SetAccelerator('S');
    second->SetAccelerator('S');
    // Makes control 1 the one that Enter clicks when the focus control does not want the key.
    ok->Activate();
    for (const Case& c : cases) {
        field->wantedKey = c.focusWants;
        // Focus is put back on control 4 for each row, so no row depends on where the key before
        // left it.
        window->FocusControlById(4);
        g_Tracks.clear();
        PressKey(c.key);
        // ASSERT, because the loop below indexes both lists with the same i.
        ASSERT_EQ(g_Tracks.size(), c.tracks.size()) << c.name;
        for (size_t i = 0; i < c.tracks.size(); ++i) {
            EXPECT_EQ(g_Tracks[i].control, c.tracks[i].control) << c.name;
            EXPECT_EQ(g_Tracks[i].actions, c.tracks[i].actions) << c.name;
            EXPECT_EQ(g_Tracks[i].key, c.tracks[i].key) << c.name;
        }
        EXPECT_EQ(window->Lock().count, 0) << c.name;
    }
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// The window has no control made by this test, so no accelerator claims the letter. Y must then
// appear in the queue as WM_SYSCHAR, while X must leave no such message.
TEST_F(InputLoopTest, AnUnclaimedAltLetterGoesToTheSystemMenuExceptX) {
    const struct {
        char letter;
        bool posted;
    } cases[] = {{'Y', true}, {'X', false}};
    for (const auto& c : cases) {
        MSG message;
        // Removes older WM_SYSCHAR messages first, so one found afterwards comes from this step.
        while (PeekMessageA(&message, window->GetHandle(), WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
        }
        g_PendingInput = InputEvent{g_TestTicks / kInputTimeUnitMs, kInputKey, kKeyAltLetterFirst + (c.letter - 'A'), 0,
                                    window->GetId()};
        // One step takes the pending key without pumping the queue again,
        // so the posted message stays there to be seen.
        MainInputLoopStep();
        const bool posted = PeekMessageA(&message, window->GetHandle(), WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE) != 0;
        EXPECT_EQ(posted, c.posted) << c.letter;
        if (posted) {
            EXPECT_EQ(message.wParam, static_cast<WPARAM>(c.letter));
            // In a WM_SYSCHAR message the low 16 bits of lParam are the repeat count and bit 29,
            // 0x20000000, is set while Alt is held.
            EXPECT_EQ(message.lParam & 0xFFFF, 1);
            EXPECT_NE(message.lParam & 0x20000000, 0) << "Alt is down";
        }
    }
}

// The click at 15, 45 lies on control 7, which starts at 10, 40, while control 6 holds the focus.
// If 6 refuses, the focus stays there and the click is lost too, hence 0 tracks.
TEST_F(InputLoopTest, AClickMovesTheFocusUnlessTheFocusControlRefuses) {
    const struct {
        bool refuse;
        int32_t focus;
        size_t tracks;
    } cases[] = {{false, 7, 1}, {true, 6, 0}};
    for (const auto& c : cases) {
        auto* a = new ProbeControl(window, 6, 10, 10, kActionClick);
        auto* b = new ProbeControl(window, 7, 10, 40, kActionClick);
        ASSERT_EQ(window->GetFocusControl(), a) << "the first control made takes the focus";
        a->refusesToLoseFocus = c.refuse;
        g_Tracks.clear();
        Play({{0, kLP, 15, 45}, {1, kLR, 15, 45}});
        EXPECT_EQ(window->GetFocusControl()->GetId(), c.focus) << c.refuse;
        EXPECT_EQ(g_Tracks.size(), c.tracks) << c.refuse;
        EXPECT_EQ(window->Lock().count, 0) << c.refuse;
        // Clears the error left by a refusal, so it does not carry over into the deletes and the
        // next row.
        SetTaskError(0);
        // Both controls go, so that in the next row control 6 is again the first one made and
        // takes the focus.
        delete b;
        delete a;
    }
}

}  // namespace

namespace {

// A dialog whose layout makes focus-taking controls 3, 5 and 7 anew each
// time; control 7 only when the window is wide.
class ControlDialog : public ProbeWindow {
public:
    ControlDialog() : ProbeWindow(60, 60, 300, 150, kStyleResizable) {}
    // A virtual call from the base constructor does not reach this override, so tests call
    // Relayout once before they use the controls. Control 4 takes no focus and is there to be
    // skipped.
    void Layout(int32_t width, int32_t height) override {
        ProbeWindow::Layout(width, height);
        new ProbeControl(this, 3, 10, 10, kActionClick);
        new ProbeControl(this, 4, 60, 10, kActionClick, false);
        new ProbeControl(this, 5, 110, 10, kActionClick);
        // At the initial width of 300 control 7 exists; a resize to 200 lays the dialog out
        // without it.
        if (width >= 250) new ProbeControl(this, 7, 160, 10, kActionClick);
    }
};

// A layout replaces the control objects, so the focus can be carried over by id alone. If the id
// is missing in the new layout, the focus falls to control 3, the first that takes it.
TEST_F(InputLoopTest, AResizeKeepsTheFocusOnTheControlWithTheSameId) {
    const struct {
        int32_t focused;
        int32_t width;
        bool relayout;
        int32_t after;
    } cases[] = {
        {5, 320, false, 5},  // the new control 5
        {7, 330, false, 7},
        {3, 340, false, 3},
        {7, 200, false, 3},  // no control 7 any more: the first that takes focus
        {5, 300, true, 3},   // a relayout does not give the focus back
    };
    for (const auto& c : cases) {
        auto* dialog = new ControlDialog();
        dialog->Relayout();  // the constructor laid out as the base
        Settle();
        dialog->FocusControlById(c.focused);
        ASSERT_EQ(dialog->GetFocusControl()->GetId(), c.focused);
        // The relayout row keeps the dialog's size; its width of 300 serves just the failure
        // messages.
        if (c.relayout) {
            dialog->Relayout();
        } else {
            EXPECT_EQ(dialog->Resize(c.width, 150, kResizeMoveTo), 0);
        }
        ASSERT_NE(dialog->GetFocusControl(), nullptr) << c.focused << " " << c.width;
        EXPECT_EQ(dialog->GetFocusControl()->GetId(), c.after) << c.focused << " " << c.width;
        EXPECT_TRUE(dialog->GetFocusControl()->IsFocused());
        // IsFocused is added up over all controls, so a control that wrongly keeps its mark beside
        // the new focus control gives 2.
        int32_t focusedCount = 0;
        for (int32_t i = 0; i < dialog->ControlCount(); ++i) focusedCount += dialog->ControlAt(i)->IsFocused();
        EXPECT_EQ(focusedCount, 1) << "one control shows the focus";
        delete dialog;
    }
}

// The ring is 3, 5, 7: forward from 7 returns to 3, backward from 3 goes to 7, and control 4 is
// passed over.
TEST_F(InputLoopTest, TabAndShiftTabWrapOverTheControlsThatTakeFocus) {
    auto* dialog = new ControlDialog();
    Settle();
    dialog->Relayout();
    const struct {
        int32_t from;
        bool backward;
        int32_t to;
    } cases[] = {{3, false, 5}, {5, false, 7}, {7, false, 3}, {3, true, 7}, {7, true, 5}, {5, true, 3}};
    for (const auto& c : cases) {
        // Each row sets its own starting control, so one wrong step does not spoil the rows after
        // it.
        dialog->FocusControlById(c.from);
        if (c.backward) {
            dialog->FocusPreviousControl();
        } else {
            dialog->FocusNextControl();
        }
        EXPECT_EQ(dialog->GetFocusControl()->GetId(), c.to) << c.from << (c.backward ? " back" : " on");
    }
    delete dialog;
}

// What happened, in order, while the real loop ran: a task the window
// started and the next input the loop took.
std::vector<std::string> g_Order;

void NoteStartedTask(void*) { g_Order.push_back("started task"); }

// Also ends the run: with g_UserInterfaceEnding set, MainInputLoop returns to the test.
void NoteNextInput(const InputEvent&) {
    g_Order.push_back("next input");
    g_UserInterfaceEnding = true;
}

// A window that starts a task of its own on every key, as a window that
// answers a key with a notice does.
class TaskStartingWindow : public ProbeWindow {
public:
    TaskStartingWindow() : ProbeWindow(60, 60, 200, 120, 0) {}
    int OnEvent(const ControlEvent& event) override {
        // Creates the task without running it; the base class still handles the event afterwards.
        if (event.id == kEventKey) CreateTask(NoteStartedTask, nullptr, kTaskOrdinary);
        return ProbeWindow::OnEvent(event);
    }
};

// Two keys are ready at once. The first is put straight into g_PendingInput and bypasses the hook,
// which is why the expected order holds a single "next input", the one for the posted character.
TEST_F(InputLoopTest, ATaskAStepStartedRunsBeforeTheLoopTakesTheNextInput) {
    auto* starter = new TaskStartingWindow();
    Settle();
    g_Order.clear();
    // The next input waits in the queue while the loop handles the first.
    ASSERT_TRUE(PostMessageA(g_MainWindow, WM_CHAR, 'b', 1));
    g_PendingInput = InputEvent{g_TestTicks / kInputTimeUnitMs, kInputKey, 'a', 0, starter->GetId()};
    g_InputRecordedHook = NoteNextInput;
    MainInputLoop();
    // The hook and the ending flag are globals that outlive the test, so both are put back for
    // whatever runs next.
    g_InputRecordedHook = nullptr;
    g_UserInterfaceEnding = false;
    EXPECT_EQ(g_Order, (std::vector<std::string>{"started task", "next input"}));
}

}  // namespace
