#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
// The rows of the directory browser.
//
// Every row has an upper-case search key (its name; empty for the start
// directory). All rows are kept sorted by key; a typed prefix is then a
// range of them found by two binary searches (the text and its successor),
// and a wildcard pattern scans them once. The shown rows are kept in path
// order.

// One row: a directory below the start directory (or the start directory
// itself), a file, or a container file (its name with ":").
struct BrowserItem {
    RcString key;           // the name in upper case; empty for the start row
    RcString relativePath;  // directory rows: the path below the start; others: their directory's
    FileNameString name;    // file rows: the name; container rows: name + ":"; directory rows: empty
    int32_t caseMode = 0;   // the case rule of the name
    int32_t iconId = 0;     // worked out when first drawn
    uint64_t size = 0;      // file size in bytes
    uint8_t isDirectory = 0;  // 1 for directory rows and the start row
    uint8_t inContainer = 0;  // 1 below a container, and for container rows
    int32_t pathRank = -1;    // place in path order, given when the walk has ended
    int32_t rowWidth = 0;     // the list row's width in pixels, 0 until first measured
};

// A new row with empty texts, and its end (texts released); the clearing
// of an owning row vector.
[[nodiscard]] BrowserItem* NewBrowserItem();
void DeleteBrowserItem(BrowserItem* item);
void ClearBrowserItems(SortedVector* items);

// Orders of CompareBrowserItems. The path order is that of the tree:
// component by component (ComparePathTexts), a directory right before what
// lies below it, container rows after the plain names of their directory,
// the start row first. Once the walk has ended every row has its rank in
// that order, and the two orders the vectors keep compare ranks.
constexpr uint32_t kBrowserItemsByKey = 0;       // key, then path: the search order of all rows
constexpr uint32_t kBrowserItemsByPath = 1;      // path (by rank): the order rows are shown in
constexpr uint32_t kBrowserItemsByPathText = 2;  // path, from the texts: gives the ranks
int CompareBrowserItems(const void* a, const void* b, uint32_t mode);
// Gives every row its rank in path order and leaves the vector sorted by
// key (kBrowserItemsByKey).
void RankAndSortBrowserItems(SortedVector* items);

// The full path of a row below the start path (new string), and the path
// kind it is chosen as: kPathIsDirectory for directories and container
// rows, kPathIsFile for files.
[[nodiscard]] RcString BrowserItemPath(const BrowserItem& item, const RcString& startPath);
int32_t BrowserItemPathKind(const BrowserItem& item);

// The rows whose keys begin with the upper-case prefix: the first index
// and the count, in allItems (sorted by key); see browser_filter.h.
struct PrefixRange;
PrefixRange FindItemPrefixRange(const SortedVector& allItems, const RcString& prefix);

// What the status line counts of the shown rows: container rows count in
// neither.
struct BrowserCounts {
    int32_t directories = 0;
    int32_t files = 0;
    uint64_t fileBytes = 0;
};
BrowserCounts CountBrowserItems(const SortedVector& shownItems);
