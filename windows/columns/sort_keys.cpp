/*
 * Maps a column code to a sort criterion and brings that criterion to the front of a sort word,
 * which packs one key into each nibble with the primary key lowest. Nothing is stored here: the
 * caller passes the word in and keeps the result.
 */
#include "windows/columns/sort_keys.h"

#include "windows/columns/column_layout.h"

namespace {

constexpr int32_t kNibbleBits = 4;
constexpr uint32_t kNibbleMask = 0xF;
constexpr int32_t kMaxSortKeys = 8;

// The bits of the lowest count nibbles; 64 bits wide so that all eight fit
// without a shift by the word's full width.
uint64_t LowNibblesMask(int32_t count) { return (uint64_t(1) << (count * kNibbleBits)) - 1; }

}  // namespace

int32_t SortCriterionOfColumn(int32_t columnCode) {
    switch (columnCode) {
    case kColumnName: return kSortColumnByName;
    case kColumnExtension: return kSortColumnByExtension;
    case kColumnSize: return kSortColumnBySize;
    case kColumnAttributes: return kSortColumnByAttributes;
    case kColumnCreationDate:
    case kColumnCreationTime: return kSortColumnByCreation;
    case kColumnModificationDate:
    case kColumnModificationTime: return kSortColumnByModification;
    case kColumnAccessDate:
    case kColumnAccessTime: return kSortColumnByAccess;
    case kColumnPath: return kSortColumnByPath;
    default: return kNoSortCriterion;
    }
}

uint32_t SortWordByCriterion(uint32_t sortWord, int32_t keyCount, int32_t criterion) {
    if (keyCount > kMaxSortKeys) keyCount = kMaxSortKeys;
    for (int32_t place = 0; place < keyCount; ++place) {
        const uint32_t key = (sortWord >> (place * kNibbleBits)) & kNibbleMask;
        // The direction bit is left out of the comparison, so a descending key matches too.
        // kNoSortCriterion (-1) matches nothing, as masked keys are 0 to 7.
        if (int32_t(key & kSortCriterionMask) != criterion) continue;
        if (place == 0) return sortWord ^ kSortDescending;
        // For example, 0x210 sorted by criterion 2 finds it at place 2: ahead is 0x10, moves up to
        // 0x100, and the result is 0x102.
        const uint32_t ahead = uint32_t(sortWord & LowNibblesMask(place));
        const uint32_t behind = uint32_t(sortWord & ~LowNibblesMask(place + 1));
        return behind | (ahead << kNibbleBits) | key;
    }
    return sortWord;
}
