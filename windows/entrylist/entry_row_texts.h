#pragma once
#include <cstdint>
// The texts of one row of a file window's entry list that need no window:
// the size column (in full or compact, with the packing ratio), where a name
// splits into its name and extension columns, the attribute cells and
// whether a mark byte shows as marked. Free of windows, so every rule is
// checked anywhere. The functions write characters without a terminating
// zero and return their count.

// Room for the longest size text: 26 digits and commas of a 64-bit size,
// " MB", " (99%)".
constexpr int32_t kEntrySizeTextMax = 40;

// Whether a row shows its size in the compact form: the ratio switch is on
// and the entry has a packed size or its file system reports packed sizes.
bool UsesCompactSize(bool ratioSwitch, int64_t packedSize, bool fileSystemShowsPacked);

// The size column of a file. In full: every digit, with ',' every three
// digits when grouping. Compact: below 10,000,000 the number (grouped when
// grouping), else the whole megabytes followed by " MB" (always grouped);
// with a packed size (0 or more) then " (", the saving percentage, "%)". A
// member packed to its size or more saves 0%, also an empty one. A
// negative size (an entry an operation is still creating) shows as 0.
int32_t FormatEntrySizeText(int64_t size, int64_t packedSize, bool compact, bool grouping, char* buffer);

// Where a name splits into the name and the extension column: at its last
// '.', unless the entry is a directory or names are kept whole.
// extensionStart is the index after the '.', or kNoExtension.
constexpr int32_t kNoExtension = -1;
struct EntryNameParts {
    int32_t nameLength;
    int32_t extensionStart;
};
EntryNameParts SplitEntryName(const char* name, int32_t length, bool isDirectory, bool keepWhole);

// The attribute column's four cells, read-only, hidden, system, archive:
// the text id of each cell's letter, or of the absent-attribute mark.
constexpr int32_t kAttributeCellCount = 4;
void AttributeCellTextIds(int32_t attributes, int32_t textIds[kAttributeCellCount]);

// A row shows its entry marked when bit 0 or bit 2 of the mark byte is set
// and bit 1 (a pending unmark) is clear.
bool IsShownMarked(uint8_t markState);
