/*
 * Maps mouse positions to rows and acts on the resulting events. HitTest and RowAt turn pixels
 * into a row of the view, TrackMouse packs the hit row into an event, and OnEvent adds top_ to get
 * the item. Scroll bar events also arrive in OnEvent and move the view.
 */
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
    // Division rounds toward zero, so without this test a point 5 pixels above a 16-pixel row
    // would count as row 0.
    if (y < GetTop()) return -1;
    const int32_t row = (y - GetTop()) / GetPitch();
    return row < visibleRows_ ? row : visibleRows_;
}

void ListBox::HitTest(ControlHit* hit) {
    hit->part = (hit->y - hit->controlTop) / GetPitch();
    hit->actions = mouseFlags_ & kAcceptedActionsMask;
}

bool ListBox::DragPoint(int32_t x, int32_t y, ControlEvent* event) {
    event->value = x - GetLeft();
    const int32_t row = RowAt(y);
    // A move within one row reports no change, though value has already taken the new x.
    if (row == event->value2) return false;
    event->value2 = row;
    return true;
}

bool ListBox::DragOutside(const ControlEvent& event) const {
    return event.value2 == -1 || event.value2 == visibleRows_;
}

void ListBox::TrackMouse(ControlHit* hit) {
    const int32_t action = static_cast<int32_t>(hit->actions);
    ControlEvent event = {hit->x - hit->controlLeft, hit->part, GetId(), action};
    const bool drag = action == kActionDrag || action == kRightDrag;
    if (!drag || TrackCellDrag(*hit, &event)) DeliverAction(event, mouseFlags_, true);
    SetTaskError(0);
}

void ListBox::OnEvent(const ControlEvent& event) {
    ClearTypeAhead();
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
    // The release is judged by the item where the drag began, so it can reach the owner even when
    // the pointer ends up below the items; the event keeps its own row.
    if (event.code == kRightDragReleased) item = remembered_;
    if (item >= 0 && item < count_) GetOwner()->DispatchEvent(event);
}
