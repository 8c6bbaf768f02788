/*
 * Keeps drawing records in a circular list around a head node, so that linking and unlinking need
 * no null checks.
 */
#include "ui/drawing/display_record.h"

#include "foundation/tasks/tasks.h"

void DisplayRecord::Unlink() {
    prev->next = next;
    next->prev = prev;
    // Linked to itself, the record can be unlinked again without touching its old neighbours.
    next = prev = this;
    if (kind == kDisplayText && value4) {
        DeleteString(Text());
        value4 = 0;
    }
}

void DisplayList::Init() {
    // Records still linked at this point would be lost, not freed.
    head = DisplayRecord{};
    head.next = head.prev = &head;
    head.kind = kDisplayRingHead;
    head.pane = -2;
}

void DisplayList::Append(DisplayRecord* record) {
    record->prev = head.prev;
    record->next = &head;
    head.prev->next = record;
    head.prev = record;
}

void DisplayList::Free(DisplayRecord* record) {
    record->Unlink();
    delete record;
}

void DisplayList::FreeAll() {
    // One region: a repaint must never meet a half-emptied ring.
    EnterNoSwitch();
    while (!IsEmpty()) Free(head.next);
    LeaveNoSwitch();
}
