/*
 * ChooseLayout supplies the word indexes and position count for a directory mode, and
 * DecodeColumnLayout unpacks a pair of column words into codes and visibility flags.
 */
#include "windows/columns/column_layout.h"

#include <algorithm>

namespace {

constexpr int32_t kNibbleBits = 4;
constexpr uint32_t kNibbleMask = 0xF;
constexpr int32_t kPositionsInFirstWord = 8;
constexpr int32_t kDirectoryModeWithoutPath = 1;

// Indexed by ColumnCode, so the order must follow the enum.
const char* const kColumnNames[kColumnCodeCount] = {
    "Icon",
    "Name",
    "Extension",
    "Size",
    "Attributes",
    "Date of Creation",
    "Time of Creation",
    "Date of Last Modification",
    "Time of Last Modification",
    "Date of Last Access",
    "Time of Last Access",
    "Path",
};

}  // namespace

const char* ColumnName(int32_t code) {
    if (code < 0 || code >= kColumnCodeCount) return "";
    return kColumnNames[code];
}

LayoutChoice ChooseLayout(int32_t directoryMode) {
    if (directoryMode == kDirectoryModeWithoutPath)
        return {0, 0, kDirectoryLayoutPositions, kDirectoryLayoutSortKeys};
    return {2, 1, kMaxColumnPositions, kMultiDirectoryLayoutSortKeys};
}

void DecodeColumnLayout(uint32_t firstWord, uint32_t secondWord, int32_t positionCount, ColumnLayout* layout) {
    positionCount = std::clamp<int32_t>(positionCount, 0, kMaxColumnPositions);
    layout->positionCount = positionCount;
    for (int32_t p = 0; p < kMaxColumnPositions; ++p) {
        const bool inFirst = p < kPositionsInFirstWord;
        const uint32_t word = inFirst ? firstWord : secondWord;
        // Position 9 is read from the second word at shift 4, that is bits 4 to 7; its hidden bit
        // is bit 25, clear of the nibbles.
        const int32_t shift = (inFirst ? p : p - kPositionsInFirstWord) * kNibbleBits;
        const int32_t code = int32_t((word >> shift) & kNibbleMask);
        // The count test matters because a zero nibble in an unused position would otherwise read
        // as kColumnIcon.
        const bool known = p < positionCount && code < kColumnCodeCount;
        layout->codes[p] = known ? code : kNoColumn;
        layout->visible[p] = known && (secondWord & ColumnHiddenBit(p)) == 0;
    }
}
