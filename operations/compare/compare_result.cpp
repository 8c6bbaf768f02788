/*
 * Turns a compare result into what the window prints: the text ids of its heading and line, and
 * the decimal digits of an offset.
 */
#include "operations/compare/compare_result.h"

namespace {

// Result line texts by kind, from -1 down to -11.
constexpr int kNegativeKindTexts[] = {426, 427, 428, 429, 430, 431, 432, 434, 435, 437, 438};

}  // namespace

int CompareResultHeadingText(CompareKind kind) {
    switch (kind) {
    case CompareKind::kOnlyInFirst:
    case CompareKind::kOnlyInSecond: return kCompareOnlyFileHeadingText;
    case CompareKind::kDirectoryOnlyInFirst:
    case CompareKind::kDirectoryOnlyInSecond: return kCompareOnlyDirectoryHeadingText;
    default: return kCompareResultHeadingText;
    }
}

int CompareResultLineText(CompareKind kind) {
    const int32_t value = static_cast<int32_t>(kind);
    if (value >= 0) return kCompareOffsetLeadText;
    // kSizesDiffer (-6) takes index 5, text 431. A new kind needs its entry at the matching place,
    // as the index is not checked.
    return kNegativeKindTexts[-value - 1];
}

int FormatCompareOffset(uint64_t offset, char* buffer) {
    // The largest 64-bit value has 20 digits, hence 21 bytes with the closing zero. The loop runs
    // at least once, so offset 0 gives "0".
    char reversed[20];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + offset % 10);
        offset /= 10;
    } while (offset != 0);
    for (int i = 0; i < count; ++i) buffer[i] = reversed[count - 1 - i];
    buffer[count] = 0;
    return count;
}
