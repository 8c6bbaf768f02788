#include <windows.h>

#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/lists/list_box.h"
#include "ui/lists/scroll_bar.h"
#include "ui/window/window_base.h"

namespace {

constexpr int32_t kRightDrag = kActionDrag << kRightActionShift;
constexpr int32_t kRightDragReleased = kRightDrag | kActionFinal;

}  // namespace

int32_t ListBox::RowAt(int32_t y) const {
    if (y < GetTop()) return -1;
    const int32_t row = (y - GetTop()) / GetPitch();
    return row < visibleRows_ ? row : visibleRows_;
}

void ListBox::HitTest(ControlHit* hit) {
    hit->part = (hit->y - hit->controlTop) / GetPitch();
    hit->actions = mouseFlags_ & kAcceptedActionsMask;
}

bool ListBox::TrackDrag(const ControlHit& hit, ControlEvent* event) {
    const int32_t action = event->code;
    if (!PostDuringHold(*event, true)) return false;
    event->code = action | kActionMoving;
    POINT cursor = {hit.x, hit.y};
    GetCursorPos(&cursor);
    InputEvent input = {0, kInputHeldMove, cursor.x, cursor.y, GetOwner()->GetId()};
    bool pending = true;
    int32_t row = event->value2;
    uint32_t posted = GetCoarseTicks();
    for (;;) {
        if (pending && (input.kind & kInputRelease)) {
            if (action == kRightDrag) event->value = input.x, event->value2 = input.y;
            break;
        }
        if (pending) {
            const int32_t at = RowAt(input.y - hit.originY);
            event->value = input.x - hit.controlLeft;
            if (at != row) {
                row = event->value2 = at;
                if (!PostDuringHold(*event, true)) return false;
                posted = GetCoarseTicks();
            }
        }
        // Outside the rows the event repeats each time unit, so the list scrolls on.
        if ((row == -1 || row == visibleRows_) && GetCoarseTicks() != posted) {
            if (!PostDuringHold(*event, true)) return false;
            posted = GetCoarseTicks();
        }
        pending = PumpInputEvent(&input, kInputRelease | kInputHeldMove, 1) != 0;
        if (!pending) YieldTask();
    }
    event->code = action | kActionFinal;
    return true;
}

void ListBox::TrackMouse(ControlHit* hit) {
    const int32_t action = static_cast<int32_t>(hit->actions);
    ControlEvent event = {hit->x - hit->controlLeft, hit->part, GetId(), action};
    const bool drag = action == kActionDrag || action == kRightDrag;
    if (!drag || TrackDrag(*hit, &event)) DeliverAction(event, mouseFlags_, true);
    SetTaskError(0);
}

void ListBox::OnEvent(const ControlEvent& event) {
    typeAhead_.AssignCStr("");
    if (event.id == BarId(kListVerticalBar)) {
        ScrollBar* bar = static_cast<ScrollBar*>(GetOwner()->FindControlById(event.id));
        if (bar) ScrollTo(bar->GetVerticalPosition(), 1);
        return;
    }
    if (event.id == BarId(kListHorizontalBar)) {
        ScrollBar* bar = static_cast<ScrollBar*>(GetOwner()->FindControlById(event.id));
        if (bar && event.code == kScrollChanging) SetOffset(bar->GetHorizontalPosition());
        return;
    }
    if (event.id != GetId()) return;
    int32_t item = top_ + event.value2;
    if (event.code == kActionClick) {
        if (item >= 0 && item < count_) SetCurrent(item, false);
        return;
    }
    if (event.code == kRightDrag) remembered_ = item;
    if (event.code == kRightDragReleased) item = remembered_;
    if (item >= 0 && item < count_) GetOwner()->DispatchEvent(event);
}
