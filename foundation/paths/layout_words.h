#pragma once
#include <cstdint>
// The layout words of a file list, taken apart and put together again: a
// sort word of eight 4-bit entries (bits 0-2 a sort key, bit 3 descending)
// and two column words (twelve 4-bit column codes, then sixteen hidden
// flags, one per display position). Layout 1 (directory windows) sorts by
// seven keys, Path left out, and keeps its eighth entry for the placement
// of directories and container files; it shows eleven columns, Path left
// out. Layout 2 (lists from several directories) sorts by all eight keys
// and shows all twelve columns.
//
// Words read from a configuration file may be damaged: a code outside the
// layout's set or a code given twice. Unpacking puts every word through one
// normaliser, so that the keys and columns are always a permutation of the
// layout's set and the exchanges below never lose one.

// Sort keys.
constexpr uint8_t kSortKeyName = 0;
constexpr uint8_t kSortKeyExtension = 1;
constexpr uint8_t kSortKeySize = 2;
constexpr uint8_t kSortKeyCreation = 3;
constexpr uint8_t kSortKeyLastWrite = 4;
constexpr uint8_t kSortKeyLastAccess = 5;
constexpr uint8_t kSortKeyPath = 6;
constexpr uint8_t kSortKeyAttributes = 7;
constexpr int32_t kSortKeyCodes = 8;

// A sort entry: the key in bits 0-2, descending in bit 3.
constexpr uint8_t kSortEntryKeyMask = 0x07;
constexpr uint8_t kSortEntryDescending = 0x08;
// Layout 1's eighth entry: directory placement in bits 0-1, container files
// placed like directories in bit 2.
constexpr uint8_t kPlacementDirectoryMask = 0x03;
constexpr uint8_t kPlacementContainersLikeDirectories = 0x04;
constexpr int32_t kPlacementEntry = 7;
constexpr int32_t kDirectoryPlacements = 4;  // leave out, first, sorted, last

// Column codes.
constexpr uint8_t kColumnIcon = 0;
constexpr uint8_t kColumnName = 1;
constexpr uint8_t kColumnExtension = 2;
constexpr uint8_t kColumnSize = 3;
constexpr uint8_t kColumnAttributes = 4;
constexpr uint8_t kColumnCreationDate = 5;
constexpr uint8_t kColumnCreationTime = 6;
constexpr uint8_t kColumnLastWriteDate = 7;
constexpr uint8_t kColumnLastWriteTime = 8;
constexpr uint8_t kColumnLastAccessDate = 9;
constexpr uint8_t kColumnLastAccessTime = 10;
constexpr uint8_t kColumnPath = 11;
constexpr int32_t kColumnCodes = 12;

constexpr int32_t kSortEntries = 8;
constexpr int32_t kColumnPositions = 12;
constexpr int32_t kLayoutSwitches = 3;

// The two layouts.
constexpr int32_t kDirectoryLayout = 1;
constexpr int32_t kMultiDirectoryLayout = 2;

// One layout taken apart. Positions and entries a layout does not use (the
// twelfth column position and hidden flags 12-15 of layout 1) are kept as
// read, so that packing gives them back unchanged.
struct UnpackedLayout {
    int32_t layout;                      // kDirectoryLayout or kMultiDirectoryLayout
    uint8_t sortEntries[kSortEntries];   // 4-bit entries
    uint8_t columns[kColumnPositions];   // column code of each display position
    uint16_t hidden;                     // bit p: position p hidden
    int32_t switches[kLayoutSwitches];
};

// The packed words of one layout.
struct LayoutWords {
    uint32_t sortWord;
    uint32_t columnWords[2];
    int32_t switches[kLayoutSwitches];
};

// The number of sort keys (7 or 8) and of columns (11 or 12) of a layout.
int32_t LayoutKeyCount(int32_t layout);
int32_t LayoutColumnCount(int32_t layout);
// Whether a key or column code belongs to the layout's set.
bool LayoutHasKey(int32_t layout, int32_t key);
bool LayoutHasColumn(int32_t layout, int32_t code);

// Puts codes[0, count) in order: a code outside the allowed set (bit c of
// allowed for code c, exactly count bits set) or one seen before gives way
// to the missing codes in ascending order, every allowed code keeping the
// first position it held. Only the bits of mask are a code; the others stay
// with their position. Returns whether anything changed.
bool NormalizeCodes(uint8_t* codes, int32_t count, uint32_t allowed, uint8_t mask);

// A layout's words taken apart through the normaliser; *repaired (may be
// null) tells whether a word was damaged.
void UnpackLayout(int32_t layout, const LayoutWords& words, UnpackedLayout* out, bool* repaired);
// The reverse; of a normalised layout, UnpackLayout gives it back.
void PackLayout(const UnpackedLayout& layout, LayoutWords* words);

// The edits the layout dialog makes. The exchanges keep the keys and columns
// a permutation; each answers whether the layout changed.
// The sort entry holding key (among the layout's keys) and the given entry
// swap their whole entries, descending bits included.
bool ChooseSortKey(UnpackedLayout* layout, int32_t entry, int32_t key);
// The position holding code and the given position swap codes and hidden
// flags.
bool ChooseColumn(UnpackedLayout* layout, int32_t position, int32_t code);
// Layout 1's placements.
bool SetDirectoryPlacement(UnpackedLayout* layout, int32_t placement);
bool SetContainersLikeDirectories(UnpackedLayout* layout, bool likeDirectories);
void ToggleDescending(UnpackedLayout* layout, int32_t entry);
void ToggleHidden(UnpackedLayout* layout, int32_t position);
void ToggleSwitch(UnpackedLayout* layout, int32_t index);

// The key popup's entries: layout 1 offers every key but Path (its seventh
// entry is Attributes), layout 2 all eight in code order. -1 past the end.
int32_t SortKeyOfPopupEntry(int32_t layout, int32_t entry);
int32_t PopupEntryOfSortKey(int32_t layout, int32_t key);
