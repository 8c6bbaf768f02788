/*
 * Keeps drop areas in a doubly linked ring around a head element, so that adding and removing need
 * no special case for an empty ring. Init must run before any other ring call. The ring frees an
 * area itself in RemoveById; after Detach the caller owns the chain and frees it with
 * FreeHitAreaChain.
 */
#include "ui/controls/drop_areas.h"

#include "ui/controls/control.h"

void HitArea::Init(int32_t areaId, uint32_t kinds, int32_t areaLeft, int32_t areaTop, int32_t areaRight,
                   int32_t areaBottom) {
    next = prev = nullptr;
    id = areaId;
    dropKinds = kinds;
    left = areaLeft, top = areaTop, right = areaRight, bottom = areaBottom;
}

void HitArea::InitFromControl(int32_t areaId, uint32_t kinds, const Control* control) {
    if (control)
        Init(areaId, kinds, control->GetLeft(), control->GetTop(), control->GetRight(), control->GetBottom());
    else
        Init(areaId, kinds, areaId, areaId, areaId, areaId);
}

void HitArea::ToLocal(int32_t* x, int32_t* y) const {
    *x -= left;
    *y -= top;
}

void HitAreaRing::Init() {
    head.Init(0, 0, 0, 0, -1, -1);
    head.next = head.prev = &head;
}

void HitAreaRing::PushFront(HitArea* area) {
    area->next = head.next;
    area->prev = &head;
    // head.next is still the old first area here, or the head itself in an empty ring, so it must
    // be changed last.
    head.next->prev = area;
    head.next = area;
}

HitArea* HitAreaRing::FindById(int32_t areaId) const {
    for (HitArea* area = head.next; area != &head; area = area->next)
        if (area->id == areaId) return area;
    return nullptr;
}

HitArea* HitAreaRing::FindAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0) return FindById(kWholeWindowArea);
    for (HitArea* area = head.next; area != &head; area = area->next)
        if (x >= area->left && x <= area->right && y >= area->top && y <= area->bottom) return area;
    return nullptr;
}

bool HitAreaRing::RemoveById(int32_t areaId) {
    HitArea* area = FindById(areaId);
    if (!area) return false;
    area->prev->next = area->next;
    area->next->prev = area->prev;
    delete area;
    return true;
}

HitArea* HitAreaRing::Detach() {
    if (IsEmpty()) return nullptr;
    HitArea* first = head.next;
    // The last area pointed back at the head; null ends the chain, which may be followed through
    // next only.
    head.prev->next = nullptr;
    head.next = head.prev = &head;
    return first;
}

void FreeHitAreaChain(HitArea* first) {
    while (first) {
        HitArea* next = first->next;
        delete first;
        first = next;
    }
}
