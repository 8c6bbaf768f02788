#pragma once
#include <cstdint>

#include "foundation/dates/date_time.h"
#include "foundation/text/file_name_string.h"
#include "foundation/paths/name_lists.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
// What a file list shows and how: which entries pass (name patterns, three
// date ranges, an attribute condition, a size range, the treatment of
// directories and container files) and the layout (two column layouts, two
// sort words, three switches). File windows, the file-set dialog, find and
// the file operations keep one each and store it in a configuration section
// of their own.

// Attribute condition word: a 4-bit field per attribute, 0 no condition,
// 1 the attribute must be clear, 2 it must be set (other values: none).
constexpr int kFilterReadOnlyShift = 28;
constexpr int kFilterArchiveShift = 24;
constexpr int kFilterSystemShift = 20;
constexpr int kFilterHiddenShift = 16;
// Bit 0: 0 every condition must hold, 1 at least one.
constexpr uint32_t kFilterAnyCondition = 1;

// Directory modes: 1 display filters (directories follow sort word 1),
// 2 multi-directory lists (directories pass), 3 never directories.
constexpr int32_t kFilterDirsBySortWord = 1;
constexpr int32_t kFilterDirsPass = 2;
constexpr int32_t kFilterNoDirs = 3;

// Entry attribute bits tested by the filter.
constexpr uint32_t kEntryReadOnly = 0x01;
constexpr uint32_t kEntryHidden = 0x02;
constexpr uint32_t kEntrySystem = 0x04;
constexpr uint32_t kEntryArchive = 0x20;

// The facts of a directory entry that the filter looks at. Directory
// entries fill one in to be tested.
struct FilterEntryInfo {
    const FileNameString* name;
    bool isDirectory;
    uint32_t attributes;
    uint64_t size;
    DateTime creationTime;   // no date: not tested
    DateTime lastWriteTime;
    DateTime lastAccessTime;
};

// Fills in the facts of one element of an entry vector.
typedef void (*DescribeEntry)(const void* element, FilterEntryInfo* info);

// Indexes of FileFilter::dates.
enum FilterDate {
    kCreationFrom = 0,
    kCreationTo = 1,
    kLastWriteFrom = 2,
    kLastWriteTo = 3,
    kLastAccessFrom = 4,
    kLastAccessTo = 5,
    kFilterDateCount = 6,
};

struct FileFilter {
    int32_t directoryMode;
    RcString selectionText;      // the name of the selection settings
    NameLists nameLists;
    DateTime dates[kFilterDateCount];   // no date: no limit
    uint32_t attributeCondition;
    uint32_t sizeMinimum;
    uint32_t sizeMaximum;        // 0xFFFFFFFF: no limit
    RcString layoutText;         // the name of the layout settings
    int32_t containersPass;      // container files pass without further tests
    uint32_t columnWords[4];     // two column layouts of two words each
    uint32_t sortWords[2];       // CompareEntriesBySortWord format
    int32_t switches[3];

    // Empty texts and lists, no dates, Reset, directory mode 1.
    void Init();
    void Destroy();
    // Both halves to their defaults.
    void Reset();
    // Selection text 106, no dates, attribute word 0, sizes 0 to 0xFFFFFFFF,
    // containers flag 0, name lists reset.
    void ResetSelection();
    // Layout text 107, the default column words, sort words and switches.
    void ResetLayout();

    // Both halves from the section; 1 when both read, else 0 and the filter
    // unchanged.
    int Load(const RcString& section);
    // The selection half; 1, or 0 with the filter unchanged.
    int LoadSelection(const RcString& section);
    // The layout half; 1, or 0 with the filter unchanged.
    int LoadLayout(const RcString& section);
    // Both halves. The directory mode and the containers flag belong to the
    // filter's user and are not written.
    void Save(const RcString& section) const;

    bool MatchEntry(const FilterEntryInfo& entry) const;
    // Removes (without freeing) every file element that MatchEntry rejects,
    // keeping the order of the rest; directories stay.
    void RemoveRejected(SortedVector* entries, DescribeEntry describe) const;

    // Every field.
    void Assign(const FileFilter& other);
    bool Equals(const FileFilter& other) const;

private:
    void CopyLayout(const FileFilter& other);
    bool AttributesPass(uint32_t attributes) const;
};

// The layout defaults.
constexpr uint32_t kDefaultColumnWords[4] = {0x58743210, 0x07C00A96, 0x58743210, 0x07C0BA96};
constexpr uint32_t kDefaultSortWords[2] = {0x17534201, 0x76534201};
constexpr int32_t kDefaultSwitches[3] = {1, 1, 0};

// Sort words of the older 3-bit format (six or seven criteria counted from
// 1, word 1 with its placement in bits 18-20) in today's format; false when a
// field holds no criterion.
bool ConvertOldSortWord1(uint32_t old, uint32_t* converted);
bool ConvertOldSortWord2(uint32_t old, uint32_t* converted);
