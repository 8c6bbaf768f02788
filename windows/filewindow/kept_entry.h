#pragma once
#include <cstdint>
// Where the list scrolls to show the entry kept current across a reload:
// an entry that would lie in the last two visible rows or below shows as
// the third row from the bottom; one above stays where it is. Free of
// windows.
inline int32_t KeptEntryTop(int32_t index, int32_t visibleRows, int32_t top) {
    if (index >= visibleRows - 2) return index - visibleRows + 3;
    return top;
}
