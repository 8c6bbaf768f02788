/*
 * Takes packed sort and column words apart into one byte per entry, repairs them, applies single
 * edits and packs them again. UnpackLayout runs both arrays through NormalizeCodes, after which
 * each allowed code stands once among the positions in use. ChooseSortKey and ChooseColumn build
 * on that: they look up the holder of the wanted code and swap, so no code is lost or doubled. The
 * layout number sets how many leading entries take part, and the edits check their index or layout
 * before they touch anything.
 */
#include "foundation/paths/layout_words.h"

namespace {

constexpr int32_t kEntryBits = 4;
constexpr uint32_t kEntryMask = 0x0F;
constexpr uint8_t kColumnCodeMask = 0x0F;
constexpr int32_t kColumnsInFirstWord = 8;
constexpr int32_t kHiddenShift = 16;
constexpr uint32_t kLowHalf = 0xFFFF;

bool IsValidLayout(int32_t layout) { return layout == kDirectoryLayout || layout == kMultiDirectoryLayout; }

// The allowed codes as a bit set.
uint32_t KeySet(int32_t layout) {
    const uint32_t all = (1u << kSortKeyCodes) - 1;
    // 0xFF, or 0xBF without Path: seven bits, as many as LayoutKeyCount answers. NormalizeCodes
    // needs the two to agree.
    return layout == kDirectoryLayout ? all & ~(1u << kSortKeyPath) : all;
}

uint32_t ColumnSet(int32_t layout) {
    const uint32_t all = (1u << kColumnCodes) - 1;
    return layout == kDirectoryLayout ? all & ~(1u << kColumnPath) : all;
}

bool InRange(int32_t value, int32_t count) { return value >= 0 && value < count; }

}  // namespace

int32_t LayoutKeyCount(int32_t layout) { return layout == kDirectoryLayout ? kSortEntries - 1 : kSortEntries; }

int32_t LayoutColumnCount(int32_t layout) {
    return layout == kDirectoryLayout ? kColumnPositions - 1 : kColumnPositions;
}

bool LayoutHasKey(int32_t layout, int32_t key) {
    // The range test comes first because a shift by a negative or too large key is undefined.
    return InRange(key, kSortKeyCodes) && (KeySet(layout) & (1u << key)) != 0;
}

bool LayoutHasColumn(int32_t layout, int32_t code) {
    return InRange(code, kColumnCodes) && (ColumnSet(layout) & (1u << code)) != 0;
}

// Works in two passes, because a missing code is known only once every position has been seen;
// replacing at once could hand out a code that a later position rightly holds. With codes 0, 1, 1,
// 3 and allowed 0x0F, position 2 gives way, code 2 is missing, and the result is 0, 1, 2, 3.
bool NormalizeCodes(uint8_t* codes, int32_t count, uint32_t allowed, uint8_t mask) {
    uint32_t seen = 0;
    // Positions whose code gives way, as a bit set (count is at most 16).
    uint32_t giving = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t code = codes[i] & mask;
        // A code of 32 or more gets no bit, which avoids an undefined shift and makes it count as
        // not allowed.
        const uint32_t bit = code < 32 ? 1u << code : 0;
        if ((allowed & bit) != 0 && (seen & bit) == 0) {
            seen |= bit;
        } else {
            giving |= 1u << i;
        }
    }
    if (giving == 0) return false;
    uint32_t missing = allowed & ~seen;
    for (int32_t i = 0; i < count; ++i) {
        if ((giving & (1u << i)) == 0) continue;
        uint8_t code = 0;
        while (code < 32 && (missing & (1u << code)) == 0) ++code;
        // A set with fewer codes than positions leaves the rest as read.
        if (code >= 32) break;
        missing &= ~(1u << code);
        // Bits outside the mask survive: a sort entry 0x0B that receives key 6 becomes 0x0E, still
        // descending.
        codes[i] = static_cast<uint8_t>((codes[i] & ~mask) | code);
    }
    return true;
}

void UnpackLayout(int32_t layout, const LayoutWords& words, UnpackedLayout* out, bool* repaired) {
    if (!IsValidLayout(layout)) layout = kDirectoryLayout;
    out->layout = layout;
    for (int32_t i = 0; i < kSortEntries; ++i) {
        // Entry 0 is the lowest nibble: 0x17534201 gives keys 1, 0, 2, 4, 3, 5, 7 and, in layout
        // 1, placement 1 as entry 7.
        out->sortEntries[i] = static_cast<uint8_t>((words.sortWord >> (kEntryBits * i)) & kEntryMask);
    }
    for (int32_t p = 0; p < kColumnPositions; ++p) {
        const uint32_t word = p < kColumnsInFirstWord ? words.columnWords[0] : words.columnWords[1];
        const int32_t slot = p < kColumnsInFirstWord ? p : p - kColumnsInFirstWord;
        out->columns[p] = static_cast<uint8_t>((word >> (kEntryBits * slot)) & kEntryMask);
    }
    out->hidden = static_cast<uint16_t>(words.columnWords[1] >> kHiddenShift);
    for (int32_t i = 0; i < kLayoutSwitches; ++i) out->switches[i] = words.switches[i];
    // The hidden flags belong to positions and stay where they are.
    const bool keys = NormalizeCodes(out->sortEntries, LayoutKeyCount(layout), KeySet(layout), kSortEntryKeyMask);
    const bool columns =
        NormalizeCodes(out->columns, LayoutColumnCount(layout), ColumnSet(layout), kColumnCodeMask);
    // Both results are computed beforehand, so damaged keys do not keep the columns from being
    // repaired.
    if (repaired) *repaired = keys || columns;
}

void PackLayout(const UnpackedLayout& layout, LayoutWords* words) {
    words->sortWord = 0;
    for (int32_t i = 0; i < kSortEntries; ++i) {
        words->sortWord |= uint32_t(layout.sortEntries[i] & kEntryMask) << (kEntryBits * i);
    }
    words->columnWords[0] = 0;
    // Flags go in the upper half first; the four codes of positions 8 to 11 are then merged into
    // the lower half.
    words->columnWords[1] = uint32_t(layout.hidden) << kHiddenShift;
    for (int32_t p = 0; p < kColumnPositions; ++p) {
        const uint32_t code = layout.columns[p] & kEntryMask;
        if (p < kColumnsInFirstWord) {
            words->columnWords[0] |= code << (kEntryBits * p);
        } else {
            words->columnWords[1] |= (code << (kEntryBits * (p - kColumnsInFirstWord))) & kLowHalf;
        }
    }
    for (int32_t i = 0; i < kLayoutSwitches; ++i) words->switches[i] = layout.switches[i];
}

bool ChooseSortKey(UnpackedLayout* layout, int32_t entry, int32_t key) {
    const int32_t keys = LayoutKeyCount(layout->layout);
    if (!InRange(entry, keys) || !LayoutHasKey(layout->layout, key)) return false;
    for (int32_t other = 0; other < keys; ++other) {
        // The descending bit is masked off, so an entry 0x0C is found as key 4.
        if ((layout->sortEntries[other] & kSortEntryKeyMask) != key) continue;
        if (other == entry) return false;
        const uint8_t held = layout->sortEntries[entry];
        // The previous key moves to where the wanted one was: choosing key 2 for entry 0 of 1, 0,
        // 2 gives 2, 0, 1.
        layout->sortEntries[entry] = layout->sortEntries[other];
        layout->sortEntries[other] = held;
        return true;
    }
    return false;
}

bool ChooseColumn(UnpackedLayout* layout, int32_t position, int32_t code) {
    const int32_t columns = LayoutColumnCount(layout->layout);
    if (!InRange(position, columns) || !LayoutHasColumn(layout->layout, code)) return false;
    for (int32_t other = 0; other < columns; ++other) {
        // Column codes carry no flag bits, so the whole byte is compared.
        if (layout->columns[other] != code) continue;
        if (other == position) return false;
        const uint8_t held = layout->columns[position];
        layout->columns[position] = layout->columns[other];
        layout->columns[other] = held;
        const uint16_t positionBit = static_cast<uint16_t>(1u << position);
        const uint16_t otherBit = static_cast<uint16_t>(1u << other);
        const bool positionHidden = (layout->hidden & positionBit) != 0;
        const bool otherHidden = (layout->hidden & otherBit) != 0;
        // Equal flags need no exchange, and differing ones swap by flipping both: hidden 0x0040
        // with positions 6 and 2 becomes 0x0004.
        if (positionHidden != otherHidden) layout->hidden ^= positionBit | otherBit;
        return true;
    }
    return false;
}

bool SetDirectoryPlacement(UnpackedLayout* layout, int32_t placement) {
    if (layout->layout != kDirectoryLayout || !InRange(placement, kDirectoryPlacements)) return false;
    uint8_t& entry = layout->sortEntries[kPlacementEntry];
    // The range check keeps placement within bits 0-1, so the container bit is untouched: entry 5
    // with placement 3 becomes 7.
    const uint8_t changed = static_cast<uint8_t>((entry & ~kPlacementDirectoryMask) | placement);
    if (changed == entry) return false;
    entry = changed;
    return true;
}

bool SetContainersLikeDirectories(UnpackedLayout* layout, bool likeDirectories) {
    // In layout 2 this entry is a sort key, and setting bit 2 would turn it into another key and
    // break the permutation.
    if (layout->layout != kDirectoryLayout) return false;
    uint8_t& entry = layout->sortEntries[kPlacementEntry];
    const uint8_t changed = static_cast<uint8_t>(likeDirectories ? entry | kPlacementContainersLikeDirectories
                                                                 : entry & ~kPlacementContainersLikeDirectories);
    if (changed == entry) return false;
    entry = changed;
    return true;
}

void ToggleDescending(UnpackedLayout* layout, int32_t entry) {
    // The key count excludes layout 1's placement entry, whose bit 3 has no descending meaning.
    if (InRange(entry, LayoutKeyCount(layout->layout))) layout->sortEntries[entry] ^= kSortEntryDescending;
}

void ToggleHidden(UnpackedLayout* layout, int32_t position) {
    if (InRange(position, LayoutColumnCount(layout->layout))) {
        layout->hidden = static_cast<uint16_t>(layout->hidden ^ (1u << position));
    }
}

void ToggleSwitch(UnpackedLayout* layout, int32_t index) {
    // Any nonzero value read from the words counts as on and becomes 0; after that the switch
    // alternates between 0 and 1.
    if (InRange(index, kLayoutSwitches)) layout->switches[index] = layout->switches[index] ? 0 : 1;
}

int32_t SortKeyOfPopupEntry(int32_t layout, int32_t entry) {
    if (!InRange(entry, LayoutKeyCount(layout))) return -1;
    // Layout 1 leaves Path out: its seventh entry is the key after it.
    if (layout == kDirectoryLayout && entry >= kSortKeyPath) return entry + 1;
    return entry;
}

int32_t PopupEntryOfSortKey(int32_t layout, int32_t key) {
    if (!LayoutHasKey(layout, key)) return -1;
    // Undoes the shift in SortKeyOfPopupEntry: key 7 becomes entry 6. Path itself was already
    // answered with -1 above.
    if (layout == kDirectoryLayout && key > kSortKeyPath) return key - 1;
    return key;
}
