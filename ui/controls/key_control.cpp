/*
 * Turns keys and focus changes into events for the owner window; a key goes through Deliver, which
 * also releases the input loop, while focus events are dispatched directly and leave the loop
 * alone.
 */
#include "ui/controls/key_control.h"

#include "ui/window/window_base.h"

// The empty rectangle: no point of the window lies in it.
KeyControl::KeyControl(WindowBase* owner, int32_t id, int32_t deliveryMode, int32_t helpContext)
    : Control(0, 0, -1, -1, id, owner, true, false, helpContext), deliveryMode_(deliveryMode) {}

void KeyControl::OnKey(int32_t key) {
    Deliver(ControlEvent{key, 0, GetId(), kKeyEventCode}, deliveryMode_ == kKeyPostFirst);
}

void KeyControl::OnGotFocus() {
    GetOwner()->ActivateDefaultButton();
    GetOwner()->DispatchEvent(ControlEvent{kKeyControlGotFocus, 0, GetId(), kKeyEventCode});
}

void KeyControl::OnLostFocus() {
    GetOwner()->DispatchEvent(ControlEvent{kKeyControlLostFocus, 0, GetId(), kKeyEventCode});
}
