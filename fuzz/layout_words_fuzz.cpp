// Runs the layout words of a file list through the normaliser and the
// layout dialog's edits. The first byte chooses the layout (bit 0), the
// next twelve are the sort word and the two column words (little-endian);
// every further byte pair is an edit: its kind and its arguments. Checks
// that unpacking gives a permutation of the layout's keys and columns, in
// which every code that was allowed and first at its place kept it, with
// the hidden flags and descending bits where the words put them; that
// packing and unpacking again changes nothing; and that every edit keeps
// the permutation. Any crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>

#include "foundation/paths/layout_words.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

uint32_t ReadWord(const uint8_t* data) {
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

uint8_t Nibble(uint32_t word, int32_t index) { return static_cast<uint8_t>((word >> (4 * index)) & 0x0F); }

// The keys and columns are each a permutation of the layout's set.
void CheckPermutations(const UnpackedLayout& layout) {
    uint32_t keys = 0;
    for (int32_t i = 0; i < LayoutKeyCount(layout.layout); ++i) {
        const int32_t key = layout.sortEntries[i] & kSortEntryKeyMask;
        Check(LayoutHasKey(layout.layout, key));
        Check((keys & (1u << key)) == 0);
        keys |= 1u << key;
    }
    uint32_t columns = 0;
    for (int32_t p = 0; p < LayoutColumnCount(layout.layout); ++p) {
        const int32_t code = layout.columns[p];
        Check(LayoutHasColumn(layout.layout, code));
        Check((columns & (1u << code)) == 0);
        columns |= 1u << code;
    }
}

void CheckRoundTrip(const UnpackedLayout& layout) {
    LayoutWords words{};
    PackLayout(layout, &words);
    UnpackedLayout again{};
    bool repaired = true;
    UnpackLayout(layout.layout, words, &again, &repaired);
    Check(!repaired);
    for (int32_t i = 0; i < kSortEntries; ++i) Check(again.sortEntries[i] == layout.sortEntries[i]);
    for (int32_t p = 0; p < kColumnPositions; ++p) Check(again.columns[p] == layout.columns[p]);
    Check(again.hidden == layout.hidden);
}

// Codes allowed and not seen before stay; the other bits of every entry
// and the hidden flags stay at their places.
void CheckKeptInPlace(const LayoutWords& words, const UnpackedLayout& layout) {
    uint32_t seen = 0;
    for (int32_t i = 0; i < LayoutKeyCount(layout.layout); ++i) {
        const uint8_t entry = Nibble(words.sortWord, i);
        const int32_t key = entry & kSortEntryKeyMask;
        Check((layout.sortEntries[i] & kSortEntryDescending) == (entry & kSortEntryDescending));
        if (LayoutHasKey(layout.layout, key) && (seen & (1u << key)) == 0) Check(layout.sortEntries[i] == entry);
        seen |= 1u << key;
    }
    if (layout.layout == kDirectoryLayout) Check(layout.sortEntries[kPlacementEntry] == Nibble(words.sortWord, 7));
    seen = 0;
    for (int32_t p = 0; p < LayoutColumnCount(layout.layout); ++p) {
        const uint8_t code = p < 8 ? Nibble(words.columnWords[0], p) : Nibble(words.columnWords[1], p - 8);
        if (LayoutHasColumn(layout.layout, code) && (seen & (1u << code)) == 0) Check(layout.columns[p] == code);
        seen |= 1u << code;
    }
    Check(layout.hidden == (words.columnWords[1] >> 16));
}

void ApplyEdit(UnpackedLayout* layout, uint8_t kind, uint8_t argument) {
    const int32_t low = argument & 0x0F;
    const int32_t high = argument >> 4;
    switch (kind % 7) {
    case 0: {
        const uint8_t before = layout->sortEntries[high & 7];
        const bool changed = ChooseSortKey(layout, high & 7, low & 7);
        if (changed) Check((layout->sortEntries[high & 7] & kSortEntryKeyMask) == (low & 7));
        if (!changed) Check(layout->sortEntries[high & 7] == before);
        break;
    }
    case 1: {
        const uint16_t hidden = layout->hidden;
        const int32_t position = high % kColumnPositions;
        const bool changed = ChooseColumn(layout, position, low);
        if (changed) Check(layout->columns[position] == low);
        // The number of hidden positions never changes by an exchange.
        Check(__builtin_popcount(hidden) == __builtin_popcount(layout->hidden));
        break;
    }
    case 2: SetDirectoryPlacement(layout, low); break;
    case 3: SetContainersLikeDirectories(layout, (low & 1) != 0); break;
    case 4: ToggleDescending(layout, low); break;
    case 5: ToggleHidden(layout, low); break;
    default: ToggleSwitch(layout, low); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 13;
    if (size < kHeader || size > 4096) return 0;
    const int32_t layoutIndex = (data[0] & 1) ? kMultiDirectoryLayout : kDirectoryLayout;
    LayoutWords words{};
    words.sortWord = ReadWord(data + 1);
    words.columnWords[0] = ReadWord(data + 5);
    words.columnWords[1] = ReadWord(data + 9);
    UnpackedLayout layout{};
    UnpackLayout(layoutIndex, words, &layout, nullptr);
    CheckPermutations(layout);
    CheckKeptInPlace(words, layout);
    CheckRoundTrip(layout);
    for (size_t at = kHeader; at + 1 < size; at += 2) {
        ApplyEdit(&layout, data[at], data[at + 1]);
        CheckPermutations(layout);
        CheckRoundTrip(layout);
    }
    return 0;
}
