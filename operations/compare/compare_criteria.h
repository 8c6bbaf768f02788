#pragma once
#include <cstdint>

#include "operations/compare/compare_result.h"

// The facts of an entry the criteria look at: the three times in 100-ns
// units, compared exactly (a FAT time and an NTFS time of the same second
// may differ), the attribute word and the size.
struct CompareEntryFacts {
    uint64_t creationTime;
    uint64_t lastWriteTime;
    uint64_t lastAccessTime;
    uint32_t attributes;
    uint64_t size;
};

// The chosen criteria in their fixed order, the first difference winning:
// creation, last write, last access, attributes; then, when the contents
// are not compared, the size. kNoDifference when none differs (with the
// contents chosen, they are compared next: a size difference shows there as
// a difference at the shorter length).
CompareKind CompareEntryCriteria(int32_t flags, const CompareEntryFacts& first, const CompareEntryFacts& second);

// The share done, in percent, for the short title: by bytes when the
// contents are compared, else by entries.
int32_t ComparePercentDone(int32_t flags, uint64_t bytesDone, uint64_t bytesTotal, uint64_t entriesDone,
                           uint64_t entriesTotal);

// The walk's three modes by the operands' kinds; a directory against a file
// is refused before the walk.
enum class CompareMode { kFileWithFile, kFileWithTree, kTreeWithTree, kRefused };
CompareMode SelectCompareMode(int32_t flags);

// Totals of the search for copies of one file among the files of a tree:
// each of the tree's files is compared with the one file, and each
// comparison counts two entries and both sizes.
struct CompareTotals {
    uint64_t entries;
    uint64_t bytes;
};
CompareTotals CopySearchTotals(uint64_t filesOfBothSets, uint64_t treeBytes);
