/*
 * Gives derived controls their shared behaviour: membership of the owner window's control list,
 * event delivery, the active mark, help and the moves of the focus on Tab. The constructor adds
 * the control to its owner, so the owner must exist first, and the destructor takes it out again.
 * A mouse or key action normally ends in Deliver, which pairs one event with the release of the
 * input loop, while PostDuringHold sends events without giving up the loop unless a handler ends
 * the hold.
 */
#include "ui/controls/control.h"

#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"

Control::Control(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id, WindowBase* owner,
                 bool takesFocus, bool drawsPressed, int32_t helpContext)
    : helpContext_(helpContext),
      id_(id),
      left_(left),
      top_(top),
      right_(right),
      bottom_(bottom),
      focused_(false),
      active_(false),
      owner_(owner),
      accelerator_(0),
      drawsPressed_(drawsPressed),
      takesFocus_(takesFocus),
      rightClickHelp_(false) {
    // Context help is offered only for a context that differs from the window's own.
    if (helpContext != kNoHelpContext && helpContext != owner->GetHelpContext()) owner->SetContextHelpOffered(true);
    owner->AddControl(this);
}

Control::~Control() {
    if (owner_) owner_->RemoveControl(this);
}

void Control::TrackMouse(ControlHit*) { ReleaseInputLoop(); }

void Control::OnKey(int32_t) { ReleaseInputLoop(); }

void Control::OnGotFocus() { owner_->ActivateDefaultButton(); }

void Control::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    left_ = left, top_ = top, right_ = right, bottom_ = bottom;
}

void Control::Activate() {
    if (active_) return;
    Control* previous = owner_->FindActiveControl();
    if (previous) {
        // Cleared before the redraw, so that the previous control draws itself as inactive.
        previous->active_ = false;
        previous->DrawFocusState();
    }
    active_ = true;
    DrawFocusState();
}

void Control::ShowHelp() {
    const int32_t context = helpContext_ != kNoHelpContext ? helpContext_ : owner_->GetHelpContext();
    if (context != kNoHelpContext) g_UiUpcalls.showHelpContext(context);
}

void Control::Post(const ControlEvent& event, bool toSelf) {
    if (toSelf) {
        OnEvent(event);
    } else {
        owner_->DispatchEvent(event);
    }
}

void Control::Deliver(const ControlEvent& event, bool postFirst, bool toSelf) {
    if (!postFirst) {
        ReleaseInputLoop();
        Post(event, toSelf);
        return;
    }
    Post(event, toSelf);
    // kErrHandled means that the handler has released the loop already; a second release would
    // break the once-only rule.
    if (TakeTaskError(0) != kErrHandled) ReleaseInputLoop();
}

uint32_t Control::WithRightClickHelp(uint32_t flags) {
    if (flags & kAcceptsRightClick) return flags;
    rightClickHelp_ = true;
    return flags | kAcceptsRightClick;
}

void Control::DeliverAction(const ControlEvent& event, uint32_t flags, bool toSelf) {
    // The bit tested is the event's own action moved up by six: code 1 looks at flag 64, code 2 at
    // flag 128.
    Deliver(event, (flags & (static_cast<uint32_t>(event.code & kAcceptedActionsMask) << kPostFirstShift)) != 0,
            toSelf);
}

bool Control::PostDuringHold(const ControlEvent& event, bool toSelf) {
    Post(event, toSelf);
    const int32_t error = TakeTaskError(0);
    if (error == 0) return true;
    if (error != kErrHandled) ReleaseInputLoop();
    return false;
}

int32_t Control::LabelWidth(const RcString& label) const {
    HDC dc = owner_->GetDc();
    // The window's DC gets its former font back after measuring.
    HGDIOBJ previous = SelectObject(dc, g_WindowFont);
    const int32_t width = TextWidth(label, dc);
    SelectObject(dc, previous);
    return width;
}

bool Control::PassFocusOnTab(int32_t key) {
    if (key != kKeyTab && key != kKeyShiftTab) return false;
    ReleaseInputLoop();
    if (key == kKeyTab) {
        owner_->FocusNextControl();
    } else {
        owner_->FocusPreviousControl();
    }
    return true;
}
