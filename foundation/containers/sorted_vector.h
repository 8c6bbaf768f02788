#pragma once
#include <cstdint>
// An array of element pointers kept in the order of a comparator, or used as
// a plain growable array. A plain record with explicit Init (no constructor),
// so it can be embedded in other plain records. Elements are destroyed by the
// typed clear/remove functions of container_cleanup.h, not by the vector.

// Negative when a comes before b, 0 when equal in the order, positive after.
// The mode word carries direction and criteria.
typedef int (*OrderComparator)(const void* a, const void* b, uint32_t mode);
// Negative when the element lies before the key, 0 when it matches. Must
// agree with the order of the vector it searches.
typedef int (*KeyComparator)(const void* element, const void* key);

// Flags bit: the vector is a view on elements owned elsewhere.
constexpr uint32_t kVectorNotOwning = 1;

// Slots added while the count is at most kVectorSmallCount; beyond it the
// step is a quarter of the count.
constexpr int32_t kVectorSmallStep = 8;
constexpr int32_t kVectorSmallCount = 35;

struct SortedVector {
    void** items;      // null while empty and never grown
    int32_t count;
    int32_t capacity;
    uint32_t flags;
    uint32_t mode;
    OrderComparator comparator;

    // Empty, with the given flags, comparator and mode.
    void Init(uint32_t initialFlags, OrderComparator order = nullptr, uint32_t initialMode = 0);
    void SetFlags(uint32_t newFlags) { flags = newFlags; }
    // Sets the mode and re-sorts.
    void SetMode(uint32_t newMode);
    // Re-sorts with the comparator and mode (heap sort, not stable).
    void Sort();
    bool OwnsElements() const { return (flags & kVectorNotOwning) == 0; }

    // Inserts in order before all equal elements and returns the index; the
    // very same pointer already present is not inserted again (its index).
    int32_t Insert(void* element);
    // Adds at the end without regard to order; returns the index.
    int32_t Append(void* element);
    // Removes without freeing, keeping the order; out of range is ignored.
    void RemoveAt(int32_t index);
    // Moves the last element into the hole; out of range is ignored.
    void RemoveAtUnordered(int32_t index);
    // IndexOf, then RemoveAt; the (negative) IndexOf result when absent.
    int32_t Remove(const void* element);

    // Null when the index is out of range.
    void* GetAt(int32_t index) const {
        return index >= 0 && index < count ? items[index] : nullptr;
    }
    int32_t LastIndex() const { return count - 1; }
    int32_t Count() const { return count; }

    // The index of this very pointer. When absent, the one's complement of
    // the first equal position (or of the insertion position): the insertion
    // index is -1 - result. -1 for a null pointer.
    int32_t IndexOf(const void* element) const;
    // The first element equal to the probe in the vector's order, or null.
    void* FindEqual(const void* probe) const;
    // The first element for which the key comparator gives 0: its index or
    // -1, the element or null.
    int32_t SearchIndex(KeyComparator compare, const void* key) const;
    void* Search(KeyComparator compare, const void* key) const;

    // Grows or shrinks the array around the count; run before each insertion
    // and after each removal. Growth is fatal on exhaustion; shrinking is
    // skipped when memory is short.
    void Resize();
    // Frees the array only (elements untouched); count and capacity become 0.
    void FreeArray();

private:
    // Resize inside a no-switch region (allocations then cannot switch).
    void ResizeNoSwitch();
    // First index whose element is not before the probe.
    int32_t LowerBound(const void* probe) const;
    // First index whose element is after the probe.
    int32_t UpperBound(const void* probe) const;
};

// Same as SortedVector::GetAt; tolerates a null vector.
inline void* GetVectorItem(const SortedVector* vector, int32_t index) {
    return vector ? vector->GetAt(index) : nullptr;
}

// Sorts the pointer array ascending by the comparator with its mode; heap
// sort, not stable.
void HeapSortPointers(void** array, int32_t count, uint32_t mode, OrderComparator compare);
