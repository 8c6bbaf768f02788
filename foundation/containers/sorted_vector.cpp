/*
 * Keeps an array of element pointers searchable by binary search and resizes it in steps. Insert
 * finds the place through IndexOf, makes room and shifts the tail, while Append and
 * RemoveAtUnordered ignore the order, so Sort must run before the next search. The searches
 * compare with the stored mode, which is why SetMode sorts again. Inserting, appending and
 * resizing run in no-switch regions, because other tasks may use the same vector.
 */
#include "foundation/containers/sorted_vector.h"

#include "foundation/tasks/assert.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"

void SortedVector::Init(uint32_t initialFlags, OrderComparator order, uint32_t initialMode) {
    items = nullptr;
    count = 0;
    capacity = 0;
    flags = initialFlags;
    mode = initialMode;
    comparator = order;
}

void SortedVector::SetMode(uint32_t newMode) {
    mode = newMode;
    Sort();
}

void SortedVector::Sort() {
    if (count > 1) HeapSortPointers(items, count, mode, comparator);
}

void SortedVector::Resize() {
    // One step without a switch: other tasks must never see the array that
    // is being replaced, nor change the count that sizes its successor.
    EnterNoSwitch();
    ResizeNoSwitch();
    LeaveNoSwitch();
}

void SortedVector::ResizeNoSwitch() {
    // A count of 35 still gives a step of 8, 36 gives 9 and 100 gives 25.
    int32_t step = count > kVectorSmallCount ? count / 4 : kVectorSmallStep;
    int32_t freeSlots = capacity - count;
    int32_t newCapacity;
    void** array;
    // Growing with one slot still free means that room for an insertion is there on return.
    // Shrinking waits for two free steps and gives back one: count 100 with capacity 150 goes to
    // 125. The gap between the limits keeps alternating insertions and removals from reallocating
    // each time.
    if (freeSlots <= 1) {
        VEL_ASSERT(capacity <= INT32_MAX - step);
        newCapacity = capacity + step;
        array = static_cast<void**>(MemAlloc(ptrdiff_t(newCapacity) * ptrdiff_t(sizeof(void*))));
    } else if (freeSlots >= 2 * step) {
        newCapacity = capacity - step;
        array = static_cast<void**>(TryAllocMem(ptrdiff_t(newCapacity) * ptrdiff_t(sizeof(void*))));
        if (!array) return;  // memory is short: keep the larger array
    } else {
        return;
    }
    MoveBytes(array, items, ptrdiff_t(count) * ptrdiff_t(sizeof(void*)));
    MemFree(items);
    items = array;
    capacity = newCapacity;
}

void SortedVector::FreeArray() {
    MemFree(items);
    items = nullptr;
    count = 0;
    capacity = 0;
}

int32_t SortedVector::LowerBound(const void* probe) const {
    int32_t low = 0, high = count;
    // Elements below low come before the probe, those from high on do not; the loop ends when the
    // two meet.
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        if (comparator(items[middle], probe, mode) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int32_t SortedVector::UpperBound(const void* probe) const {
    int32_t low = 0, high = count;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        // The one difference from LowerBound: equal elements also move low up, so the result lies
        // just past the equal run.
        if (comparator(items[middle], probe, mode) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int32_t SortedVector::IndexOf(const void* element) const {
    if (!element) return -1;
    VEL_ASSERT(comparator != nullptr || count == 0);
    int32_t first = LowerBound(element);
    if (first == count) return ~first;
    int32_t end = UpperBound(element);
    // Elements equal in the order may be different objects, so the equal run is scanned for the
    // pointer itself. A miss returns the complement, which is negative even for position 0: ~0 is
    // -1, ~3 is -4.
    for (int32_t index = first; index < end; ++index)
        if (items[index] == element) return index;
    return ~first;
}

int32_t SortedVector::Insert(void* element) {
    // A null element cannot be ordered; comparators would dereference it.
    if (!element) return -1;
    // The place is found and filled without a switch in between.
    EnterNoSwitch();
    int32_t found = IndexOf(element);
    if (found < 0) {
        found = ~found;
        // Must come before the shift, since it may replace items; found is an index and stays
        // valid.
        ResizeNoSwitch();
        MoveBytes(items + found + 1, items + found, ptrdiff_t(count - found) * ptrdiff_t(sizeof(void*)));
        items[found] = element;
        ++count;
    }
    LeaveNoSwitch();
    return found;
}

int32_t SortedVector::Append(void* element) {
    EnterNoSwitch();
    ResizeNoSwitch();
    int32_t at = count++;
    items[at] = element;
    LeaveNoSwitch();
    return at;
}

void SortedVector::RemoveAt(int32_t index) {
    if (index < 0 || index >= count) return;
    MoveBytes(items + index, items + index + 1, ptrdiff_t(count - index - 1) * ptrdiff_t(sizeof(void*)));
    --count;
    Resize();
}

void SortedVector::RemoveAtUnordered(int32_t index) {
    if (index < 0 || index >= count) return;
    // Removing the last element just copies it onto itself.
    items[index] = items[count - 1];
    --count;
    Resize();
}

int32_t SortedVector::Remove(const void* element) {
    int32_t index = IndexOf(element);
    if (index >= 0) RemoveAt(index);
    return index;
}

void* SortedVector::FindEqual(const void* probe) const {
    if (count == 0) return nullptr;
    int32_t at = LowerBound(probe);
    if (at < count && comparator(items[at], probe, mode) == 0) return items[at];
    return nullptr;
}

int32_t SortedVector::SearchIndex(KeyComparator compare, const void* key) const {
    int32_t low = 0, high = count;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        // The key comparator gets no mode, so it must itself follow the vector's current
        // direction. A match moves high down, which leads to the first of several matches.
        if (compare(items[middle], key) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < count && compare(items[low], key) == 0) return low;
    return -1;
}

void* SortedVector::Search(KeyComparator compare, const void* key) const {
    int32_t index = SearchIndex(compare, key);
    return index >= 0 ? items[index] : nullptr;
}

namespace {

// Sinks the element at root down the max-heap of the first size slots.
void SiftDown(void** array, int32_t root, int32_t size, uint32_t mode, OrderComparator compare) {
    // The sinking element is held aside while larger children move up, so each level costs one
    // store instead of a swap.
    void* moving = array[root];
    for (;;) {
        int32_t child = 2 * root + 1;
        if (child >= size) break;
        if (child + 1 < size && compare(array[child + 1], array[child], mode) > 0) ++child;
        if (compare(array[child], moving, mode) <= 0) break;
        array[root] = array[child];
        root = child;
    }
    array[root] = moving;
}

}  // namespace

void HeapSortPointers(void** array, int32_t count, uint32_t mode, OrderComparator compare) {
    if (count < 2) return;
    // Starts at the last slot that has a child: with 10 elements that is 4, whose child is 9.
    // Later slots are leaves and already heaps.
    for (int32_t root = count / 2 - 1; root >= 0; --root) SiftDown(array, root, count, mode, compare);
    // Each round moves the largest remaining element behind the shrinking heap, which leaves the
    // array ascending.
    for (int32_t end = count - 1; end > 0; --end) {
        void* largest = array[0];
        array[0] = array[end];
        array[end] = largest;
        SiftDown(array, 0, end, mode, compare);
    }
}
