// Presses, releases and holds placed at chosen times decide between click,
// double click and drag exactly as the control's accepted actions ask.
#include <gtest/gtest.h>

#include <vector>

#include "ui/input/click_interpreter.h"

namespace {

constexpr uint32_t kT = 7;  // the click time for a 500 ms double-click time
// The two values are not read; the addresses serve as identities, so any two distinct objects
// would do.
const int kControlA = 1;
const int kControlB = 2;

// One placed event, or (kind 0) the time moving on to `time` with nothing pending.
struct Placed {
    // In click time units counted from the press, which Interpret places at 0.
    uint32_t time;
    uint32_t kind;
    int32_t x, y;
    // Together with part this forms the ClickSpot under the pointer. The same control with another
    // part is a different spot.
    const void* control;
    int32_t part;
};

constexpr uint32_t kLeftRelease = kInputLeft | kInputRelease;
constexpr uint32_t kLeftPress = kInputLeft | kInputPress;
constexpr uint32_t kLeftMove = kInputLeft | kInputHeldMove;
constexpr uint32_t kRightPress = kInputRight | kInputPress;
constexpr uint32_t kRightRelease = kInputRight | kInputRelease;

// Everything one interpretation produced, added up over its steps. A click can be delivered on the
// way and still be followed by a result, so the two are kept apart: a click delivered at the press
// and a later drag give one delivery and the result kActionDrag.
struct Outcome {
    uint32_t result = 0;
    int deliveries = 0;
    std::vector<ClickSpot> deliveredAt;
    ClickSpot resultSpot = {nullptr, 0};
    // An event is left pending when it decides the press but belongs to what follows, such as the
    // release that ends a drag just recognized.
    int leftPending = -1;  // index of the event left pending at the end, -1 none
    // Holds changes only, in order; steps that leave the drawing as it was add nothing.
    std::vector<int32_t> drawings;
};

// Presses at (100, 100) on control A part 0 at time 0, feeds the script, then
// lets time run with no events (a held button or an idle mouse).
Outcome Interpret(uint32_t pressKind, uint32_t accepted, const std::vector<Placed>& script) {
    ClickInterpreter interpreter;
    Outcome outcome;
    const InputEvent press = {0, pressKind, 100, 100, 5};
    const ClickSpot pressSpot = {&kControlA, 0};
    // Folds one step into the outcome. Deliveries and drawings are collected from each step, but
    // the result and its spot are taken only from the step that decides the press.
    auto note = [&](const ClickStep& step) {
        for (int i = 0; i < step.deliveries; ++i) outcome.deliveredAt.push_back(step.deliverAt[i]);
        outcome.deliveries += step.deliveries;
        if (step.drawing != kDrawUnchanged) outcome.drawings.push_back(step.drawing);
        if (step.done) {
            outcome.result = step.result;
            outcome.resultSpot = step.resultSpot;
        }
    };
    // Start can already decide: a control that accepts only drags gets its result at the press,
    // and then neither loop below runs.
    ClickStep step = interpreter.Start(press, pressSpot, accepted, kT);
    note(step);
    // Stops at the deciding step, so later script entries are not fed. In the case of a quick move
    // away, event 0 decides and stays pending, and the release after it is not looked at.
    for (size_t i = 0; i < script.size() && !step.done; ++i) {
        const Placed& p = script[i];
        if (p.kind == 0) {
            // A step without an event tells the interpreter just that time has passed.
            step = interpreter.Step(nullptr, ClickSpot{nullptr, 0}, p.time);
            note(step);
            continue;
        }
        const InputEvent event = {p.time, p.kind, p.x, p.y, 5};
        step = interpreter.Step(&event, ClickSpot{p.control, p.part}, p.time);
        note(step);
        // Only the deciding step may refuse its event; refusing one earlier would lose it, as the
        // loop moves on to the next.
        if (!step.consumed) {
            EXPECT_TRUE(step.done) << "an event is left pending only when the press is decided";
            outcome.leftPending = static_cast<int>(i);
        }
    }
    // Time now runs on without events, one unit per step, from the last scripted time or from the
    // press if the script is empty. This is what turns a held button into a drag or a lone click
    // into a single click. The limit keeps an undecided press from looping without end and lets
    // the check below report it.
    for (uint32_t now = 1; now < 100 && !step.done; ++now) {
        step = interpreter.Step(nullptr, ClickSpot{nullptr, 0}, script.empty() ? now : script.back().time + now);
        note(step);
    }
    EXPECT_TRUE(step.done) << "the press is always decided once time runs out";
    return outcome;
}

// Offsets are horizontal from the press at x 100, so dx is also the distance. The defaults place
// the event on the very spot that was pressed.
Placed At(uint32_t time, uint32_t kind, int32_t dx = 0, const void* control = &kControlA, int32_t part = 0) {
    return Placed{time, kind, 100 + dx, 100, control, part};
}

// One press with the actions its control accepts, the events that follow, and the expected result,
// early deliveries and pending event index.
struct ClickCase {
    const char* name;
    uint32_t pressKind;
    uint32_t accepted;
    std::vector<Placed> script;
    uint32_t result;
    int deliveries;
    int leftPending;
};

TEST(ClickInterpreter, PlacedEventsGiveTheActionTheControlAccepts) {
    // The time limits are tried on both sides. With click and drag accepted, a release at 7 is
    // still a click and one at 8 ends a drag. With all three, a second release at 14 completes a
    // double click, while at 15 it is a drag: the first click is delivered separately and the
    // release, event 2, stays pending.
    const ClickCase cases[] = {
        {"nothing accepted", kLeftPress, 0, {At(1, kLeftRelease)}, 0, 0, -1},
        {"drag only is decided at the press", kLeftPress, kActionDrag, {}, kActionDrag, 0, -1},
        {"click only, released in place", kLeftPress, kActionClick, {At(30, kLeftRelease)}, kActionClick, 0, -1},
        {"click only, released on another part", kLeftPress, kActionClick, {At(2, kLeftRelease, 0, &kControlA, 1)}, 0, 0, -1},
        {"click only, released on another control", kLeftPress, kActionClick, {At(2, kLeftMove, 40, &kControlB), At(3, kLeftRelease, 40, &kControlB)}, 0, 0, -1},
        {"click or drag, quick release", kLeftPress, kActionClick | kActionDrag, {At(2, kLeftRelease)}, kActionClick, 0, -1},
        {"click or drag, release at T still a click", kLeftPress, kActionClick | kActionDrag, {At(kT, kLeftRelease)}, kActionClick, 0, -1},
        {"click or drag, held past T without moving", kLeftPress, kActionClick | kActionDrag, {}, kActionDrag, 0, -1},
        {"click or drag, late release ends a drag", kLeftPress, kActionClick | kActionDrag, {At(kT + 1, kLeftRelease)}, kActionDrag, 0, 0},
        {"click or drag, quick release far away is a drag", kLeftPress, kActionClick | kActionDrag, {At(1, kLeftMove, 30), At(2, kLeftRelease, 30, &kControlA, 1)}, kActionDrag, 0, 1},
        {"click or drag, nearby release on another part", kLeftPress, kActionClick | kActionDrag, {At(1, kLeftMove, 2, &kControlA, 1), At(2, kLeftRelease, 2, &kControlA, 1)}, kActionClick, 0, -1},
        {"click or drag, wandered off and back", kLeftPress, kActionClick | kActionDrag, {At(1, kLeftMove, 5, &kControlA, 1), At(2, kLeftRelease, 1, &kControlA, 1)}, kActionDrag, 0, 1},
        {"click or drag, click on press then release", kLeftPress, kActionClick | kActionDrag | kAcceptLeftClickOnPress, {At(1, kLeftRelease)}, 0, 1, -1},
        {"click or drag, click on press then drag", kLeftPress, kActionClick | kActionDrag | kAcceptLeftClickOnPress, {}, kActionDrag, 1, -1},
        {"double, two clicks in time", kLeftPress, kActionClick | kActionDoubleClick, {At(1, kLeftRelease), At(3, kLeftPress), At(4, kLeftRelease)}, kActionDoubleClick, 0, -1},
        {"double, a single click", kLeftPress, kActionClick | kActionDoubleClick, {At(1, kLeftRelease)}, kActionClick, 0, -1},
        {"double, click first then double", kLeftPress, kActionClick | kActionDoubleClick | kAcceptLeftClickFirst, {At(1, kLeftRelease), At(3, kLeftPress), At(4, kLeftRelease)}, kActionDoubleClick, 1, -1},
        {"double, click first then nothing", kLeftPress, kActionClick | kActionDoubleClick | kAcceptLeftClickFirst, {At(1, kLeftRelease)}, 0, 1, -1},
        {"double only, second click on another part", kLeftPress, kActionDoubleClick, {At(1, kLeftRelease), At(3, kLeftPress), At(4, kLeftRelease, 0, &kControlA, 1)}, kActionClick, 0, -1},
        {"double only, first release elsewhere", kLeftPress, kActionDoubleClick, {At(1, kLeftRelease, 0, &kControlB)}, 0, 0, -1},
        {"double, second press too late", kLeftPress, kActionClick | kActionDoubleClick, {At(1, kLeftRelease), At(kT + 1, kLeftPress)}, kActionClick, 0, 1},
        {"double, other button second", kLeftPress, kActionClick | kActionDoubleClick, {At(1, kLeftRelease), At(3, kRightPress)}, kActionClick, 0, 1},
        {"all three, press release press and hold", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag, {At(1, kLeftRelease), At(3, kLeftPress)}, kActionDrag, 1, -1},
        {"all three, double click", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag, {At(1, kLeftRelease), At(3, kLeftPress), At(5, kLeftRelease)}, kActionDoubleClick, 0, -1},
        {"all three, second release within 2T", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag, {At(1, kLeftRelease), At(3, kLeftPress), At(2 * kT, kLeftRelease)}, kActionDoubleClick, 0, -1},
        {"all three, second release after 2T", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag, {At(1, kLeftRelease), At(3, kLeftPress), At(2 * kT + 1, kLeftRelease)}, kActionDrag, 1, 2},
        {"all three, single click", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag, {At(1, kLeftRelease)}, kActionClick, 0, -1},
        {"all three, held", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag, {At(2, kLeftMove)}, kActionDrag, 0, -1},
        {"all three, a quick move away is a drag from that move", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag, {At(1, kLeftMove, 30), At(2, kLeftRelease, 30)}, kActionDrag, 0, 0},
        {"all three, a move within the click distance still clicks", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag, {At(1, kLeftMove, 2), At(2, kLeftRelease, 2)}, kActionClick, 0, -1},
        {"double and drag, single click gives nothing", kLeftPress, kActionDoubleClick | kActionDrag, {At(1, kLeftRelease)}, 0, 0, -1},
        {"double and drag, second press and hold", kLeftPress, kActionDoubleClick | kActionDrag, {At(1, kLeftRelease), At(3, kLeftPress)}, kActionDrag, 0, -1},
        {"all three, 3 pixels apart on another part", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag, {At(1, kLeftRelease), At(3, kLeftPress, 3, &kControlA, 1), At(4, kLeftRelease, 3, &kControlA, 1)}, kActionDoubleClick, 0, -1},
        {"all three, 4 pixels apart on another part", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag, {At(1, kLeftRelease), At(3, kLeftPress, 4, &kControlA, 1)}, kActionClick, 0, 1},
        {"all three, click on press and click first", kLeftPress, kActionClick | kActionDoubleClick | kActionDrag | kAcceptLeftClickOnPress | kAcceptLeftClickFirst, {At(1, kLeftRelease), At(3, kLeftPress), At(4, kLeftRelease)}, kActionDoubleClick, 1, -1},
        {"right click or drag, quick release", kRightPress, (kActionClick | kActionDrag) << kRightActionShift, {At(2, kRightRelease)}, kActionClick, 0, -1},
        {"right click on press", kRightPress, ((kActionClick | kActionDrag) << kRightActionShift) | kAcceptRightClickOnPress, {At(2, kRightRelease)}, 0, 1, -1},
        {"right press ignores left bits", kRightPress, kActionClick | kActionDrag, {At(2, kRightRelease)}, 0, 0, -1},
    };
    for (const ClickCase& c : cases) {
        // For right presses the accepted bits are shifted but the result is not: a right click
        // also comes back as plain kActionClick. Unshifted bits mean nothing to a right press,
        // which then gives 0.
        const Outcome outcome = Interpret(c.pressKind, c.accepted, c.script);
        EXPECT_EQ(outcome.result, c.result) << c.name;
        // Tells apart cases that share a result. A double click has 0 deliveries normally, but 1
        // when the control wanted the first click at once.
        EXPECT_EQ(outcome.deliveries, c.deliveries) << c.name;
        EXPECT_EQ(outcome.leftPending, c.leftPending) << c.name;
    }
}

// The second press is 2 pixels away on part 3, near enough to count as the second of a pair. Held
// down, it becomes a drag that starts on part 3, while the first click is delivered for part 0,
// where it was made.
TEST(ClickInterpreter, ASecondPressThatBecomesADragIsTheDragsPlace) {
    const Outcome outcome = Interpret(kLeftPress, kActionClick | kActionDoubleClick | kActionDrag,
                                      {At(1, kLeftRelease), At(3, kLeftPress, 2, &kControlA, 3)});
    ASSERT_EQ(outcome.result, kActionDrag);
    EXPECT_EQ(outcome.resultSpot.part, 3);
    // Checked fatally because the next line reads the first entry.
    ASSERT_EQ(outcome.deliveredAt.size(), 1u);
    EXPECT_EQ(outcome.deliveredAt[0].part, 0) << "the first press keeps its click";
}

// Leaving for the other control at 1 draws the button normal, moving further on that control at 2
// draws nothing, and returning at 3 draws it pressed again. The release at 40 is still a click:
// without drag or double click accepted there is no time limit.
TEST(ClickInterpreter, AClickOnlyPressRedrawsWhenThePointerLeavesAndReturns) {
    const Outcome outcome =
        Interpret(kLeftPress, kActionClick,
                  {At(1, kLeftMove, 20, &kControlB), At(2, kLeftMove, 25, &kControlB), At(3, kLeftMove), At(40, kLeftRelease)});
    EXPECT_EQ(outcome.result, kActionClick);
    EXPECT_EQ(outcome.drawings, (std::vector<int32_t>{kDrawNormal, kDrawPressed}));
}

TEST(ClickInterpreter, ClickTimeAndDistance) {
    const struct {
        uint32_t ms, units;
    } times[] = {{500, 7}, {300, 5}, {200, 5}, {0, 5}, {640, 10}};
    for (const auto& t : times) EXPECT_EQ(ClickTimeUnits(t.ms), t.units) << t.ms;

    // The expected results fit a circle of radius 3 and not a square or a sum of both offsets: (2,
    // 2) has the squared length 8, within 9, while (3, 1) has 10 and is outside, although both add
    // up to 4. The sign of an offset makes no difference.
    const struct {
        int32_t dx, dy;
        bool within;
    } distances[] = {{0, 0, true}, {3, 0, true}, {4, 0, false}, {2, 2, true}, {3, 1, false}, {-3, 0, true}, {0, -4, false}};
    const InputEvent origin = {0, kLeftPress, 500, 500, 1};
    for (const auto& d : distances) {
        const InputEvent other = {0, kLeftPress, 500 + d.dx, 500 + d.dy, 1};
        EXPECT_EQ(IsWithinClickDistance(origin, other), d.within) << d.dx << "," << d.dy;
    }
}

}  // namespace
