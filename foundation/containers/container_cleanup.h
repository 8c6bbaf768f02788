#pragma once
#include <cstdint>
#include "foundation/containers/sorted_vector.h"
#include "foundation/containers/counted_list.h"
// Typed clean-up of container elements, one small set per element type. All
// follow one of four forms:
//  - clear a vector: nothing without an array; the vector is emptied (count
//    and capacity 0, array freed) and, unless it does not own its elements,
//    every non-null one is destroyed and freed;
//  - remove at an index: nothing when out of range; SortedVector::RemoveAt;
//    unless the vector does not own its elements, destroy and free it;
//  - delete a counted list: destroy and free every element from the last to
//    the first, free the nodes and the list object (null is ignored);
//  - delete at a position: remove the element, collapse the root, destroy
//    and free the element (out of range is ignored).
// Units that bring a new element type add their own functions of these forms
// with ClearVectorWith / RemoveVectorItemWith below and DeleteListWith /
// DeleteListItemWith of counted_list.h. Removal comes before destruction,
// so no other task sees a freed element while a destructor reaches a switch
// point.

void ClearVectorWith(SortedVector* vector, ElementDeleter destroy);
void RemoveVectorItemWith(SortedVector* vector, int32_t index, ElementDeleter destroy);

// RcString elements (NewStringCopy and the like; freed with DeleteString).
void ClearStringVector(SortedVector* vector);
void RemoveStringAt(SortedVector* vector, int32_t index);
// Plain memory from MemAlloc.
void ClearPlainVector(SortedVector* vector);
void RemovePlainAt(SortedVector* vector, int32_t index);
// ActivityRecord objects (new ActivityRecord): Clear, then delete.
void ClearActivityVector(SortedVector* vector);
void RemoveActivityAt(SortedVector* vector, int32_t index);

// Counted lists of RcString lines (NewStringCopy and the like).
void DeleteStringList(CountedList* list);
void DeleteLineAt(CountedList* list, int32_t position);
// DeleteStringList of a list that may be null.
void DeleteLineListIfAny(CountedList* list);
// The same as a task body (argument: the list or null).
void DeleteLineListTask(void* list);
// DeletePlainList and CountedList::DeleteAt: see counted_list.h.
