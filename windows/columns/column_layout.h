#pragma once
#include <cstdint>
// The columns of a file window: which column each display position shows and
// whether it is visible, read from the column words of the display filter.
// Free of windows, so the layout rules are checked anywhere.

enum ColumnCode : int32_t {
    kColumnIcon = 0,
    kColumnName = 1,
    kColumnExtension = 2,
    kColumnSize = 3,
    kColumnAttributes = 4,
    kColumnCreationDate = 5,
    kColumnCreationTime = 6,
    kColumnModificationDate = 7,
    kColumnModificationTime = 8,
    kColumnAccessDate = 9,
    kColumnAccessTime = 10,
    kColumnPath = 11,
};
constexpr int32_t kColumnCodeCount = 12;
// A position whose nibble names no column (12 to 15, or a position the
// layout does not use).
constexpr int32_t kNoColumn = -1;

// The plain name of a column, as the header popup lists it; "" for a value
// that is no column code.
const char* ColumnName(int32_t code);

constexpr int32_t kMaxColumnPositions = 12;
// Directory windows have no path column, so their layout has one position
// less than that of multi-directory and search-result windows.
constexpr int32_t kDirectoryLayoutPositions = 11;
constexpr int32_t kDirectoryLayoutSortKeys = 7;
constexpr int32_t kMultiDirectoryLayoutSortKeys = 8;

// In the second column word, bit kColumnHiddenShift + p set hides position p.
constexpr int32_t kColumnHiddenShift = 16;
constexpr uint32_t ColumnHiddenBit(int32_t position) { return uint32_t(1) << (kColumnHiddenShift + position); }

// Where a display filter keeps the layout of its directory mode: the first
// of its two column words, its sort word, and their sizes.
struct LayoutChoice {
    int32_t columnWordIndex;  // into FileFilter::columnWords: 0 or 2
    int32_t sortWordIndex;    // into FileFilter::sortWords: 0 or 1
    int32_t positionCount;    // 11 or 12
    int32_t sortKeyCount;     // key nibbles of the sort word: 7 or 8
};

// Directory mode 1 (directory and tree-directory windows) takes the first
// layout; every other mode the second.
LayoutChoice ChooseLayout(int32_t directoryMode);

struct ColumnLayout {
    int32_t positionCount;
    int32_t codes[kMaxColumnPositions];     // ColumnCode or kNoColumn
    bool visible[kMaxColumnPositions];      // never set for kNoColumn
};

// Positions 0 to 7 are the nibbles of the first word from the lowest,
// positions 8 to 11 the low nibbles of the second word; the second word's
// high half holds the hidden bits. positionCount is clamped to 0..12; the
// positions past it hold kNoColumn.
void DecodeColumnLayout(uint32_t firstWord, uint32_t secondWord, int32_t positionCount, ColumnLayout* layout);
