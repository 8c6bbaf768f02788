/*
 * Lets dialog code read and change controls through their ids: each call looks the control up,
 * asserts that it exists and passes the request on. The label setter goes through the virtual
 * SetLabel and suits any control; the others cast to a concrete class, so the id must name a
 * control of that class.
 */
#include "foundation/tasks/assert.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/lists/scroll_bar.h"
#include "ui/window/window_base.h"
// Dialog code names controls by id, never by address: the window makes its
// controls anew at every layout.

RcString WindowBase::GetButtonLabelById(int32_t id) const {
    Control* control = FindControlById(id);
    VEL_ASSERT(control);
    return static_cast<PushButton*>(control)->GetLabel();
}

void WindowBase::SetControlLabelById(int32_t id, const RcString& text, int32_t value) {
    Control* control = FindControlById(id);
    VEL_ASSERT(control);
    // A push button takes value 0 as disabled, so a caller that changes only the text must pass
    // nonzero to leave the button enabled.
    control->SetLabel(text, value);
}

int32_t WindowBase::GetCheckById(int32_t id) const {
    Control* control = FindControlById(id);
    VEL_ASSERT(control);
    return static_cast<CheckBox*>(control)->GetChecked();
}

void WindowBase::SetCheckById(int32_t id, int32_t state) {
    Control* control = FindControlById(id);
    VEL_ASSERT(control);
    static_cast<CheckBox*>(control)->SetChecked(state);
}

void WindowBase::SetScrollPositionById(int32_t id, int32_t horizontal, int32_t vertical) {
    Control* control = FindControlById(id);
    VEL_ASSERT(control);
    static_cast<ScrollBar*>(control)->SetPosition(horizontal, vertical);
}

void WindowBase::SetScrollRangeById(int32_t id, int32_t horizontalRange, int32_t horizontalPage,
                                    int32_t verticalRange, int32_t verticalPage) {
    Control* control = FindControlById(id);
    VEL_ASSERT(control);
    static_cast<ScrollBar*>(control)->SetRange(horizontalRange, horizontalPage, verticalRange, verticalPage);
}
