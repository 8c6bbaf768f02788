#include "foundation/tasks/tasks.h"
#include "ui/controls/control.h"
#include "ui/window/window_base.h"

// A window's drop areas. The ring changes only inside no-switch regions:
// the window procedures and the drag feedback read it at any time.

void WindowBase::AddDropArea(int32_t areaId, uint32_t kinds, int32_t left, int32_t top, int32_t right,
                             int32_t bottom) {
    auto* area = new HitArea;
    area->Init(areaId, kinds, left, top, right, bottom);
    EnterNoSwitch();
    dropAreas_.PushFront(area);
    LeaveNoSwitch();
}

void WindowBase::AddControlDropArea(int32_t areaId, uint32_t kinds, int32_t controlId) {
    const Control* control = nullptr;
    if (controlId != kWholeWindowArea) {
        control = FindControlById(controlId);
        if (!control) return;
    }
    auto* area = new HitArea;
    area->InitFromControl(areaId, kinds, control);
    EnterNoSwitch();
    dropAreas_.PushFront(area);
    LeaveNoSwitch();
}

void WindowBase::RemoveDropArea(int32_t areaId) {
    EnterNoSwitch();
    dropAreas_.RemoveById(areaId);
    LeaveNoSwitch();
}

void WindowBase::FreeDropAreas() {
    EnterNoSwitch();
    HitArea* detached = dropAreas_.Detach();
    LeaveNoSwitchNoYield();
    FreeHitAreaChain(detached);
}
