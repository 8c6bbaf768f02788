#pragma once
#include <cstdint>

#include "ui/input/input_event.h"
// Tells a click, a double click and a drag apart from the presses and
// releases that follow a press on a control, by the program's own time and
// distance rules rather than the system's. It owns no window and waits for
// nothing: the input loop feeds it each pending event (already hit-tested
// against the window) or, with none pending, the current time, and it
// answers whether it took the event, which clicks to deliver at once and,
// at the end, what the press became. The same steps run under tests with
// events placed at chosen times.

// Actions of the left button; the right button's are shifted by kRightActionShift.
enum ControlAction : uint32_t {
    kActionClick = 1,
    kActionDoubleClick = 2,
    kActionDrag = 4,
    kActionFinal = 0x400,
    kActionMoving = 0x800,
};
constexpr int kRightActionShift = 3;

// Extra bits of a control's accepted mask.
enum AcceptFlag : uint32_t {
    // Click and drag accepted: the click goes out at the press.
    kAcceptLeftClickOnPress = 0x1000,
    // Click and double click accepted: the click goes out at the first release.
    kAcceptLeftClickFirst = 0x2000,
    kAcceptRightClickOnPress = 0x4000,
    kAcceptRightClickFirst = 0x8000,
};

// The click time T in input time units for the system's double-click time:
// never below kMinimumClickTime.
constexpr uint32_t kMinimumClickTime = 5;
uint32_t ClickTimeUnits(uint32_t doubleClickMs);

// Two points belong to one click when their squared distance is below this.
constexpr int32_t kClickDistanceSquared = 10;
bool IsWithinClickDistance(const InputEvent& a, const InputEvent& b);

// Where an event landed: the control (opaque to the interpreter; null for
// none) and the part of it the control's hit test named.
struct ClickSpot {
    const void* control;
    int32_t part;
};

// A control that draws a pressed state is redrawn when the pointer leaves or
// re-enters it while a click-only press is held.
enum PressedDrawing : int32_t {
    kDrawUnchanged = 0,
    kDrawPressed = 1,
    kDrawNormal = 2,
};

struct ClickStep {
    bool consumed;    // the event is taken; otherwise it stays pending
    bool done;        // result and resultSpot are final
    uint32_t result;  // kActionClick, kActionDoubleClick, kActionDrag or 0 (unshifted)
    ClickSpot resultSpot;
    int32_t deliveries;  // clicks to deliver now, in order
    ClickSpot deliverAt[2];
    int32_t drawing;  // PressedDrawing
};

class ClickInterpreter {
public:
    // press: a press event of the left or right button at the spot the hit
    // test found; accepted: the control's accepted mask there; clickTime: T.
    ClickStep Start(const InputEvent& press, const ClickSpot& spot, uint32_t accepted, uint32_t clickTime);
    // event: the pending event and its spot, or null when none is pending at
    // time now.
    ClickStep Step(const InputEvent* event, const ClickSpot& spot, uint32_t now);

    int Shift() const { return shift_; }
    bool IsDone() const { return phase_ == kDone; }

private:
    enum Phase {
        kDone,
        kClickOnlyHeld,       // mode 1
        kClickOrDrag,         // mode 5
        kDoubleFirstRelease,  // modes 2, 3
        kDoubleSecondPress,
        kDoubleSecondRelease,
        kTriFirstRelease,     // modes 6, 7
        kTriSecondPress,
        kTriSecondRelease,
    };

    bool SamePlace(const ClickSpot& spot) const;
    bool Near(const InputEvent& event, const ClickSpot& spot);
    bool IsRelease(const InputEvent& event) const;
    bool IsSecondPress(const InputEvent& event) const;
    bool Within(uint32_t time, uint32_t limit) const { return time - press_.time <= limit; }
    void Deliver(ClickStep* step, const ClickSpot& spot);
    ClickStep Finish(ClickStep step, uint32_t result, bool consumed);
    ClickStep EndWithoutDouble(ClickStep step, bool consumed);

    InputEvent press_;
    ClickSpot pressSpot_;
    ClickSpot secondSpot_;
    uint32_t mode_;
    uint32_t button_;
    int shift_;
    uint32_t clickTime_;
    uint32_t pending_;
    bool actOnPress_;
    bool clickFirst_;
    bool allNear_;
    bool inside_;
    Phase phase_;
};
