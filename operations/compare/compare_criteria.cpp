/*
 * Answers questions for the compare from flags and plain numbers alone: which chosen criterion
 * tells two entries apart, what share is done, which kind of walk the operands call for and how
 * many entries a copy search counts. Nothing here keeps state, reads a file or reports an error,
 * so the functions can be called in any order.
 */
#include "operations/compare/compare_criteria.h"

namespace {

// Below this many bytes done the percentage is computed exactly; above it
// the total is divided first, so that done * 100 cannot overflow.
constexpr uint64_t kExactPercentLimit = 10000000;

// Keeps a divisor from being zero: the total is 0 when the files are empty, and total / 100 is 0
// for a total below 100.
uint64_t AtLeastOne(uint64_t value) { return value == 0 ? 1 : value; }

}  // namespace

CompareKind CompareEntryCriteria(int32_t flags, const CompareEntryFacts& first, const CompareEntryFacts& second) {
    if ((flags & kCompareCreationTimes) && first.creationTime != second.creationTime)
        return CompareKind::kCreationDiffers;
    if ((flags & kCompareLastWriteTimes) && first.lastWriteTime != second.lastWriteTime)
        return CompareKind::kLastWriteDiffers;
    if ((flags & kCompareLastAccessTimes) && first.lastAccessTime != second.lastAccessTime)
        return CompareKind::kLastAccessDiffers;
    if ((flags & kCompareAttributes) && first.attributes != second.attributes) return CompareKind::kAttributesDiffer;
    if (!(flags & kCompareContents) && first.size != second.size) return CompareKind::kSizesDiffer;
    return CompareKind::kNoDifference;
}

int32_t ComparePercentDone(int32_t flags, uint64_t bytesDone, uint64_t bytesTotal, uint64_t entriesDone,
                           uint64_t entriesTotal) {
    if (flags & kCompareContents) {
        if (bytesDone <= kExactPercentLimit) return static_cast<int32_t>(bytesDone * 100 / AtLeastOne(bytesTotal));
        // 30000000 of 40000000 bytes is 30000000 / 400000, which gives 75.
        return static_cast<int32_t>(bytesDone / AtLeastOne(bytesTotal / 100));
    }
    return static_cast<int32_t>(entriesDone * 100 / AtLeastOne(entriesTotal));
}

CompareMode SelectCompareMode(int32_t flags) {
    if (flags & kCompareFirstIsFile) {
        return (flags & kCompareSecondIsFile) ? CompareMode::kFileWithFile : CompareMode::kFileWithTree;
    }
    // The first operand is no file here, so only a second directory makes a walk; flags without
    // that bit are refused.
    return (flags & kCompareSecondIsDirectory) ? CompareMode::kTreeWithTree : CompareMode::kRefused;
}

CompareTotals CopySearchTotals(uint64_t filesOfBothSets, uint64_t treeBytes) {
    // The one file is in the count but is no pair of its own: 5 tree files give 6 here and 2 * 6 -
    // 2 = 10 entries, two for each pair. The test keeps an unsigned 0 from wrapping round.
    const uint64_t entries = filesOfBothSets >= 1 ? 2 * filesOfBothSets - 2 : 0;
    return CompareTotals{entries, 2 * treeBytes};
}
