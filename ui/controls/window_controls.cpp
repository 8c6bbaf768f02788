/*
 * Keeps a window's controls in one array sorted by ascending id and routes focus and events
 * through it. That order is also the order of focus stepping, of hit testing and of the search for
 * the active control. AddControl and RemoveControl maintain the array together with the focus and
 * tab strip pointers, which must not outlive their controls. Focus moves go through
 * SetFocusControl, where the old control can refuse.
 */
#include <cstring>

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "ui/controls/control.h"
#include "ui/controls/tab_strip.h"
#include "ui/window/window_base.h"

namespace {

constexpr int32_t kFirstControlCapacity = 8;
// Ids at and above this name a control's sub-controls.
constexpr int32_t kSubControlIdStart = 256;
constexpr int32_t kWideSubControlBits = 0xF000;
constexpr int32_t kWideControlIdMask = 0xFFF;
constexpr int32_t kControlIdMask = 0xFF;
constexpr int32_t kRightClickCode = 8;

}  // namespace

void WindowBase::AddControl(Control* control) {
    if (controlCount_ == controlCapacity_) {
        // Capacity goes 8, 16, 32 and so on.
        const int32_t capacity = controlCapacity_ ? controlCapacity_ * 2 : kFirstControlCapacity;
        auto** grown = new Control*[capacity];
        if (controlCount_) memcpy(grown, controls_, sizeof(Control*) * controlCount_);
        delete[] controls_;
        controls_ = grown;
        controlCapacity_ = capacity;
    }
    int32_t at = controlCount_;
    // The strict comparison puts an equal id behind those already there: adding 5 to 2, 5, 9 gives
    // 2, 5, new 5, 9, and FindControlById still finds the older one. The id must be set before
    // this call.
    while (at > 0 && controls_[at - 1]->GetId() > control->GetId()) {
        controls_[at] = controls_[at - 1];
        --at;
    }
    controls_[at] = control;
    ++controlCount_;
    // The first control made that takes the focus has it.
    if (control->TakesFocus() && !focusControl_) {
        focusControl_ = control;
        // Only the flag is set, without OnGotFocus; a control that shows its focus checks
        // IsFocused itself, as the TabStrip constructor does.
        control->SetFocused(true);
    }
}

// Takes the control off the list without deleting it or calling OnLostFocus.
void WindowBase::RemoveControl(Control* control) {
    for (int32_t i = 0; i < controlCount_; ++i) {
        if (controls_[i] != control) continue;
        memmove(controls_ + i, controls_ + i + 1, sizeof(Control*) * (controlCount_ - i - 1));
        --controlCount_;
        break;
    }
    if (focusControl_ == control) focusControl_ = nullptr;
    if (tabStrip_ == control) tabStrip_ = nullptr;
}

void WindowBase::DeleteControls() {
    while (controlCount_ > 0) {
        Control* control = controls_[controlCount_ - 1];
        // The control leaves the list and loses its owner before its destructor runs, so the
        // window holds no pointer to a dying control. Working from the end leaves no later
        // pointers to shift.
        RemoveControl(control);
        control->owner_ = nullptr;
        delete control;
    }
    delete[] controls_;
    controls_ = nullptr;
    // With no array and zero capacity, AddControl can start afresh.
    controlCapacity_ = 0;
}

Control* WindowBase::FindControlById(int32_t id) const {
    for (int32_t i = 0; i < controlCount_; ++i)
        if (controls_[i]->GetId() == id) return controls_[i];
    return nullptr;
}

Control* WindowBase::FindControlAt(int32_t x, int32_t y) const {
    // Where controls overlap, the lowest id wins.
    for (int32_t i = 0; i < controlCount_; ++i)
        if (controls_[i]->ContainsPoint(x, y)) return controls_[i];
    return nullptr;
}

Control* WindowBase::FindActiveControl() const {
    // The default button is the active control with the highest id.
    for (int32_t i = controlCount_ - 1; i >= 0; --i)
        if (controls_[i]->IsActive()) return controls_[i];
    return nullptr;
}

void WindowBase::SetFocusControl(Control* control) {
    if (!control) return;
    if (control == focusControl_ || !control->TakesFocus()) {
        // A button pressed by the mouse shows itself as the one operated.
        if (control->DrawsPressed()) control->OnGotFocus();
        return;
    }
    Control* previous = focusControl_;
    if (previous) {
        previous->OnLostFocus();
        // The old control is asked before anything changes, so a refusal leaves the focus pointer
        // as it was.
        if (TakeTaskError(0) == kErrFocusRefused) return;
        previous->SetFocused(false);
        previous->DrawFocusState();
    }
    focusControl_ = control;
    control->SetFocused(true);
    control->OnGotFocus();
    control->DrawFocusState();
}

void WindowBase::FocusControlById(int32_t id) { SetFocusControl(FindControlById(id)); }

// Steps from the focus control through the list (wrapping) to the next
// control that takes the focus; the focus control itself when none other does.
static Control* NextFocusTaker(Control* const* controls, int32_t count, Control* focus, int32_t direction) {
    int32_t at = -1;
    for (int32_t i = 0; i < count; ++i)
        if (controls[i] == focus) at = i;
    // Without a focus control, the start is chosen so that the first step lands on an end of the
    // list: with 4 controls, forward goes from 3 to 0, and backward from 0 to 3.
    if (at < 0) at = direction > 0 ? count - 1 : 0;
    for (int32_t step = 1; step <= count; ++step) {
        // C++ remainders keep the sign, so -1 % 4 is -1; adding count and reducing again gives 3.
        Control* candidate = controls[((at + direction * step) % count + count) % count];
        if (candidate->TakesFocus()) return candidate;
    }
    return focus;
}

void WindowBase::FocusNextControl() {
    if (controlCount_ > 0) SetFocusControl(NextFocusTaker(controls_, controlCount_, focusControl_, 1));
}

void WindowBase::FocusPreviousControl() {
    if (controlCount_ > 0) SetFocusControl(NextFocusTaker(controls_, controlCount_, focusControl_, -1));
}

int WindowBase::RemoveControlById(int32_t id) {
    Control* control = FindControlById(id);
    if (!control) return 0;
    if (control == focusControl_) {
        // Focus moves on while the control still exists, because SetFocusControl calls its
        // OnLostFocus.
        FocusNextControl();
        // The only control that takes the focus leaves the window without one.
        if (focusControl_ == control) {
            // A control that refused to give up the focus also ends here.
            control->SetFocused(false);
            focusControl_ = nullptr;
        }
    }
    delete control;
    return 1;
}

// Ids below 256 go to the window's own OnEvent, higher ones to the control they belong to; with no
// such control the event is dropped.
void WindowBase::DispatchEvent(const ControlEvent& event) {
    if (event.id < 0) {
        OnEvent(event);
        return;
    }
    Control* addressed = nullptr;
    // A wide id keeps 12 bits: 0x12305 belongs to control 0x305. For 0x1205 this looks for 0x205
    // and, if there is none, the 8-bit mask below finds control 5.
    if (event.id >= kSubControlIdStart && (event.id & kWideSubControlBits))
        addressed = FindControlById(event.id & kWideControlIdMask);
    if (!addressed) addressed = FindControlById(event.id & kControlIdMask);
    if (event.code == kRightClickCode && addressed && addressed->RightClickMeansHelp()) {
        addressed->ShowHelp();
        return;
    }
    if (event.id < kSubControlIdStart) {
        OnEvent(event);
    } else if (addressed) {
        addressed->OnEvent(event);
    }
}
