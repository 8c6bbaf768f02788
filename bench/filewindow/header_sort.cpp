/*
 * Maps a column code to its sort criterion, which tells whether the header sorts and which sort
 * word a click gives.
 */
#include "bench/filewindow/header_sort.h"

#include "windows/columns/sort_keys.h"

bool HeaderSorts(int32_t columnCode) { return SortCriterionOfColumn(columnCode) != kNoSortCriterion; }

uint32_t SortWordAfterHeaderClick(uint32_t sortWord, int32_t keyCount, int32_t columnCode) {
    return SortWordByCriterion(sortWord, keyCount, SortCriterionOfColumn(columnCode));
}
