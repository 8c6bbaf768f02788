#pragma once
#include <cstdint>

// What comparing one pair of entries, or meeting one unpaired entry, found.
// The kind and the offset of a contents difference are kept apart so that an
// offset of any size (past 2 GiB, past 4 GiB) stays an offset.

// The boxes of the compare dialog and the kinds of the two operands.
constexpr int32_t kCompareFilterApplies = 0x001;
constexpr int32_t kCompareContents = 0x002;
constexpr int32_t kCompareCreationTimes = 0x004;
constexpr int32_t kCompareLastWriteTimes = 0x008;
constexpr int32_t kCompareLastAccessTimes = 0x010;
constexpr int32_t kCompareAttributes = 0x020;
constexpr int32_t kCompareFirstIsFile = 0x040;
constexpr int32_t kCompareFirstIsDirectory = 0x080;
constexpr int32_t kCompareSecondIsFile = 0x100;
constexpr int32_t kCompareSecondIsDirectory = 0x200;
constexpr int32_t kCompareIgnoreSubdirectories = 0x400;
constexpr int32_t kCompareUseContents = 0x800;

enum class CompareKind : int32_t {
    kContentsDiffer = 0,  // the offset tells where
    kNoDifference = -1,
    kCreationDiffers = -2,
    kLastWriteDiffers = -3,
    kLastAccessDiffers = -4,
    kAttributesDiffer = -5,
    kSizesDiffer = -6,
    kReadCancelled = -7,
    kOnlyInSecond = -8,
    kOnlyInFirst = -9,
    kDirectoryOnlyInSecond = -10,
    kDirectoryOnlyInFirst = -11,
};

struct CompareResult {
    CompareKind kind;
    // The first differing byte (the shorter length when one file begins the
    // other); 0 for every other kind.
    uint64_t offset;

    static CompareResult Of(CompareKind kind) { return CompareResult{kind, 0}; }
    static CompareResult DifferAt(uint64_t offset) { return CompareResult{CompareKind::kContentsDiffer, offset}; }
    bool IsDifference() const { return kind != CompareKind::kNoDifference; }
};

// The texts of a result: the heading above both entries and the line below.
constexpr int kCompareResultHeadingText = 425;
constexpr int kCompareOnlyFileHeadingText = 433;
constexpr int kCompareOnlyDirectoryHeadingText = 436;
constexpr int kCompareOffsetLeadText = 439;
int CompareResultHeadingText(CompareKind kind);
// For kContentsDiffer the lead that the decimal offset follows.
int CompareResultLineText(CompareKind kind);

// Writes the offset in decimal into buffer (at least 21 bytes) and returns
// the number of digits.
int FormatCompareOffset(uint64_t offset, char* buffer);
