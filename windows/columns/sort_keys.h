#pragma once
#include <cstdint>
// The sort keys a click on a column header chooses: which criterion a
// column sorts by, and how the sort word changes when the user sorts by it.
// Free of windows.

// Sort criteria, bits 0 to 2 of a key nibble; bit 3 sorts descending.
enum SortCriterion : int32_t {
    kSortColumnByName = 0,
    kSortColumnByExtension = 1,
    kSortColumnBySize = 2,
    kSortColumnByCreation = 3,
    kSortColumnByModification = 4,
    kSortColumnByAccess = 5,
    kSortColumnByPath = 6,
    kSortColumnByAttributes = 7,
};
constexpr uint32_t kSortCriterionMask = 0x7;
constexpr uint32_t kSortDescending = 0x8;

// A header that sorts by nothing: the icon column chooses a file mask
// instead, and a value that is no column code does nothing.
constexpr int32_t kNoSortCriterion = -1;

// The criterion of a column's header, or kNoSortCriterion. A date and the
// time of the same moment sort alike.
int32_t SortCriterionOfColumn(int32_t columnCode);

// The sort word after sorting by criterion, among the lowest keyCount
// nibbles (7 or 8; the lowest is the primary key). The first key of that
// criterion, when it is already primary, turns round; any other becomes
// primary and the keys that were ahead of it move one place back, so the
// order of the others stays. Keys behind it and the nibble above the keys
// (the placements of a 7-key word) stay. No key of that criterion: the word
// is unchanged.
uint32_t SortWordByCriterion(uint32_t sortWord, int32_t keyCount, int32_t criterion);
