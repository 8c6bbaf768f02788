/*
 * Turns one press and the events after it into a click, a double click, a drag or nothing, as a
 * small state machine. Start saves the press, reduces the accepted mask to a mode and picks the
 * first phase; Step then takes one event, or just the current time, and moves the phase on until
 * Finish sets kDone. Start must come first, since Step measures times and distances from the saved
 * press. pending_ holds a click that is not delivered yet, which keeps the same click from going
 * out twice.
 */
#include "ui/input/click_interpreter.h"

namespace {

constexpr uint32_t kModeMask = kActionClick | kActionDoubleClick | kActionDrag;

ClickStep EmptyStep() {
    ClickStep step = {};
    step.resultSpot = ClickSpot{nullptr, 0};
    return step;
}

}  // namespace

// The division rounds down, so a short double-click time could come to very few units or 0; the
// minimum keeps the limit at 5 or more.
uint32_t ClickTimeUnits(uint32_t doubleClickMs) {
    const uint32_t units = doubleClickMs / kInputTimeUnitMs;
    return units < kMinimumClickTime ? kMinimumClickTime : units;
}

bool IsWithinClickDistance(const InputEvent& a, const InputEvent& b) {
    // Screen points are 16-bit values, so the squares stay inside 64 bits.
    const int64_t dx = static_cast<int64_t>(a.x) - b.x;
    const int64_t dy = static_cast<int64_t>(a.y) - b.y;
    // The bound is exclusive: an offset of (3, 0) gives 9 and is near, (3, 1) gives 10 and is not.
    return dx * dx + dy * dy < kClickDistanceSquared;
}

bool ClickInterpreter::SamePlace(const ClickSpot& spot) const {
    return spot.control == pressSpot_.control && spot.part == pressSpot_.part;
}

// Nearness lasts only while every event since the press stayed within the
// click distance, so a pointer that wandered off and came back is not near.
bool ClickInterpreter::Near(const InputEvent& event, const ClickSpot& spot) {
    // allNear_ is cleared here and set again only by Start, so callers that ignore the answer
    // still need the call. A spot on the same part counts as near at any distance; another part of
    // the same control counts only while allNear_ holds.
    if (!IsWithinClickDistance(event, press_)) allNear_ = false;
    return spot.control == pressSpot_.control && (spot.part == pressSpot_.part || allNear_);
}

bool ClickInterpreter::IsRelease(const InputEvent& event) const { return (event.kind & kInputRelease) != 0; }

bool ClickInterpreter::IsSecondPress(const InputEvent& event) const {
    // A press of the other button does not count, and ends the wait for a double click.
    return (event.kind & kInputPress) != 0 && (event.kind & kInputButtonMask) == button_;
}

void ClickInterpreter::Deliver(ClickStep* step, const ClickSpot& spot) {
    if (step->deliveries < 2) step->deliverAt[step->deliveries++] = spot;
}

ClickStep ClickInterpreter::Finish(ClickStep step, uint32_t result, bool consumed) {
    // With double click and drag the mode itself is the accepted set: a click
    // kept pending for a control that takes no clicks comes to nothing.
    if (mode_ >= (kActionDoubleClick | kActionDrag)) result &= mode_;
    step.consumed = consumed;
    step.done = true;
    step.result = result;
    // phase_ still names the phase that is ending, so the spot is chosen before kDone overwrites
    // it. Only a drag that grows out of the second press starts at secondSpot_.
    step.resultSpot = phase_ == kTriSecondRelease && result == kActionDrag ? secondSpot_ : pressSpot_;
    phase_ = kDone;
    return step;
}

// A second press that did not become a double click: the first press keeps
// its click, and the second press starts a drag of its own.
ClickStep ClickInterpreter::EndWithoutDouble(ClickStep step, bool consumed) {
    // At most one of the two clicks goes out: with actOnPress_ set, pending_ stays 0 because the
    // first click left at the press. In mode 6 the mask drops the pending click, as 1 & 6 is 0.
    if ((pending_ & mode_) != 0) Deliver(&step, pressSpot_);
    if (actOnPress_) Deliver(&step, secondSpot_);
    return Finish(step, kActionDrag, consumed);
}

ClickStep ClickInterpreter::Start(const InputEvent& press, const ClickSpot& spot, uint32_t accepted,
                                  uint32_t clickTime) {
    press_ = press;
    pressSpot_ = spot;
    secondSpot_ = spot;
    button_ = press.kind & kInputButtonMask;
    shift_ = button_ == kInputRight ? kRightActionShift : 0;
    clickTime_ = clickTime;
    const uint32_t onPress = button_ == kInputRight ? kAcceptRightClickOnPress : kAcceptLeftClickOnPress;
    const uint32_t first = button_ == kInputRight ? kAcceptRightClickFirst : kAcceptLeftClickFirst;
    const uint32_t click = kActionClick << shift_;
    actOnPress_ = (accepted & click) && (accepted & onPress) && (accepted & (kActionDrag << shift_));
    clickFirst_ = (accepted & click) && (accepted & first) && (accepted & (kActionDoubleClick << shift_));
    // Example: accepted 0x28 with the right button shifts down by 3 to 5, click and drag, so both
    // buttons share the phases below. The flags from 0x1000 up fall outside the mask.
    mode_ = (accepted >> shift_) & kModeMask;
    pending_ = 0;
    allNear_ = true;
    inside_ = true;

    ClickStep step = EmptyStep();
    switch (mode_) {
    case 0:
        // Finish reads phase_ to choose the spot, so it is set even though the press is over at
        // once.
        phase_ = kClickOrDrag;
        return Finish(step, 0, true);
    case kActionDrag:
        phase_ = kClickOrDrag;
        return Finish(step, kActionDrag, true);
    case kActionClick:
        phase_ = kClickOnlyHeld;
        return step;
    case kActionClick | kActionDrag:
        phase_ = kClickOrDrag;
        break;
    case kActionDoubleClick:
    case kActionDoubleClick | kActionClick:
        phase_ = kDoubleFirstRelease;
        return step;
    default:
        phase_ = kTriFirstRelease;
        break;
    }
    // Modes 5, 6 and 7 reach this point. The click either goes out now or waits in pending_, never
    // both.
    if (actOnPress_) {
        Deliver(&step, pressSpot_);
    } else {
        pending_ = kActionClick;
    }
    return step;
}

ClickStep ClickInterpreter::Step(const InputEvent* event, const ClickSpot& spot, uint32_t now) {
    ClickStep step = EmptyStep();
    step.resultSpot = pressSpot_;
    // Both limits run from the first press. With T = 5 and a press at time 100 in mode 7, the
    // second press counts up to 105 and its release up to 110. Events are judged by their own
    // time, so one that is read late can still count.
    const uint32_t twice = clickTime_ * 2;
    switch (phase_) {
    case kDone:
        step.done = true;
        return step;

    case kClickOnlyHeld: {
        if (!event) return step;
        step.consumed = true;
        const bool inside = SamePlace(spot);
        // Only a change between inside and outside asks for drawing; other moves leave it at
        // kDrawUnchanged.
        if (inside != inside_) {
            inside_ = inside;
            step.drawing = inside ? kDrawPressed : kDrawNormal;
        }
        if (IsRelease(*event)) return Finish(step, inside ? uint32_t{kActionClick} : 0u, true);
        return step;
    }

    case kClickOrDrag:
        if (!event) return Within(now, clickTime_) ? step : Finish(step, kActionDrag, false);
        if (!Within(event->time, clickTime_)) return Finish(step, kActionDrag, false);
        if (IsRelease(*event)) {
            // A quick release that moved away is a short drag; the release
            // stays for the drag to end on.
            if (Near(*event, spot)) return Finish(step, pending_, true);
            return Finish(step, kActionDrag, false);
        }
        // Moving away does not start the drag in this phase. It only clears allNear_, and the drag
        // waits for the time limit or for a release that is not near.
        Near(*event, spot);
        step.consumed = true;
        return step;

    case kDoubleFirstRelease:
        // The first release has no time limit: modes 2 and 3 have no drag that a long hold could
        // turn into.
        if (!event) return step;
        step.consumed = true;
        if (!IsRelease(*event)) return step;
        if (!SamePlace(spot)) return Finish(step, 0, true);
        if (clickFirst_) {
            Deliver(&step, pressSpot_);
        } else {
            pending_ = kActionClick;
        }
        phase_ = kDoubleSecondPress;
        return step;

    case kDoubleSecondPress:
        if (!event) return Within(now, clickTime_) ? step : Finish(step, pending_, false);
        if (IsSecondPress(*event) && Within(event->time, clickTime_) && SamePlace(spot)) {
            step.consumed = true;
            phase_ = kDoubleSecondRelease;
            return step;
        }
        // Whatever else arrives, a move included, ends the wait and is not consumed, so the caller
        // can still handle it as an event of its own.
        return Finish(step, pending_, false);

    case kDoubleSecondRelease:
        if (!event) return step;
        step.consumed = true;
        if (!IsRelease(*event)) return step;
        // A second release elsewhere falls back to the click of the first press, or to 0 when
        // clickFirst_ has already sent it.
        return Finish(step, SamePlace(spot) ? uint32_t{kActionDoubleClick} : pending_, true);

    case kTriFirstRelease:
        if (!event) return Within(now, clickTime_) ? step : Finish(step, kActionDrag, false);
        if (!Within(event->time, clickTime_)) return Finish(step, kActionDrag, false);
        if (IsRelease(*event)) {
            if (!Near(*event, spot)) return Finish(step, kActionDrag, false);
            step.consumed = true;
            // pending_ is already 0 here when the click went out at the press, which keeps it from
            // being delivered again.
            if (clickFirst_ && pending_ != 0) {
                Deliver(&step, pressSpot_);
                pending_ = 0;
            }
            phase_ = kTriSecondPress;
            return step;
        }
        // A pointer that left the click distance can no longer make a click
        // or a double click: the drag starts with this move, so that what
        // it drags follows the pointer from the first move on.
        if (!Near(*event, spot) || !allNear_) return Finish(step, kActionDrag, false);
        step.consumed = true;
        return step;

    case kTriSecondPress:
        if (!event) return Within(now, clickTime_) ? step : Finish(step, pending_, false);
        if (IsSecondPress(*event) && Within(event->time, clickTime_) && Near(*event, spot)) {
            step.consumed = true;
            // Near lets the second press land on another part of the control, and a drag that
            // follows starts from that part. press_ is left alone, so times and distances still
            // run from the first press.
            secondSpot_ = spot;
            phase_ = kTriSecondRelease;
            return step;
        }
        return Finish(step, pending_, false);

    case kTriSecondRelease:
        if (!event) return Within(now, twice) ? step : EndWithoutDouble(step, false);
        if (!Within(event->time, twice)) return EndWithoutDouble(step, false);
        if (IsRelease(*event)) {
            if (Near(*event, spot)) return Finish(step, kActionDoubleClick, true);
            return EndWithoutDouble(step, false);
        }
        Near(*event, spot);
        step.consumed = true;
        return step;
    }
    return step;
}
