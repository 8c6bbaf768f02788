/*
 * Empties vectors and lists together with the elements they hold. Two general functions detach
 * elements from a vector and then run a destroy callback on them; the wrappers pick the callback
 * that matches how the element was allocated. A vector that does not own its elements loses only
 * its array or the one entry.
 */
#include "foundation/containers/container_cleanup.h"

#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/tasks/tasks.h"

void ClearVectorWith(SortedVector* vector, ElementDeleter destroy) {
    if (!vector->items) return;
    // Emptied first: a destructor may reach a switch point, and no other task
    // may then find freed elements in the vector.
    void** items = vector->items;
    int32_t count = vector->count;
    bool owning = vector->OwnsElements();
    vector->items = nullptr;
    vector->count = 0;
    vector->capacity = 0;
    if (owning) {
        for (int32_t index = 0; index < count; ++index)
            if (items[index]) destroy(items[index]);
    }
    // Freed last because the loop above still reads it; this also runs when the elements are not
    // owned.
    MemFree(items);
}

void RemoveVectorItemWith(SortedVector* vector, int32_t index, ElementDeleter destroy) {
    if (index < 0 || index >= vector->count) return;
    void* element = vector->items[index];
    // The pointer is saved beforehand, since the index no longer leads to this element after the
    // removal.
    vector->RemoveAt(index);
    if (element && vector->OwnsElements()) destroy(element);
}

namespace {

void DestroyString(void* element) { DeleteString(static_cast<RcString*>(element)); }

void DestroyActivity(void* element) {
    ActivityRecord* activity = static_cast<ActivityRecord*>(element);
    // Clear needs a live object, so it runs before the delete.
    activity->Clear();
    delete activity;
}

}  // namespace

void ClearStringVector(SortedVector* vector) { ClearVectorWith(vector, DestroyString); }
void RemoveStringAt(SortedVector* vector, int32_t index) { RemoveVectorItemWith(vector, index, DestroyString); }

void ClearPlainVector(SortedVector* vector) { ClearVectorWith(vector, MemFree); }
void RemovePlainAt(SortedVector* vector, int32_t index) { RemoveVectorItemWith(vector, index, MemFree); }

void ClearActivityVector(SortedVector* vector) { ClearVectorWith(vector, DestroyActivity); }
void RemoveActivityAt(SortedVector* vector, int32_t index) {
    RemoveVectorItemWith(vector, index, DestroyActivity);
}

void DeleteStringList(CountedList* list) { DeleteListWith(list, DestroyString); }
void DeleteLineAt(CountedList* list, int32_t position) { DeleteListItemWith(list, position, DestroyString); }
// Null needs no test here, because DeleteListWith returns at once for it.
void DeleteLineListIfAny(CountedList* list) { DeleteStringList(list); }
void DeleteLineListTask(void* list) { DeleteLineListIfAny(static_cast<CountedList*>(list)); }
