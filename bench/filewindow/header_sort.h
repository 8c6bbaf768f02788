#pragma once
#include <cstdint>
// The sort word a click on a column header gives, in a unit of its own: the
// column sort keys and the listing's entry criteria name their values alike
// and cannot share a source file.

// Whether the column's header sorts at all.
bool HeaderSorts(int32_t columnCode);
// The sort word after a click on the header of the column.
uint32_t SortWordAfterHeaderClick(uint32_t sortWord, int32_t keyCount, int32_t columnCode);
