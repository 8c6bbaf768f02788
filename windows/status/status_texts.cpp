/*
 * Turns counts, sizes and savings into short texts with integer arithmetic, cutting fractions off
 * instead of rounding. Size and ratio texts place their digits through the fixed-width number
 * routine. Both ratio functions rest on one percentage and differ in what they make of no saving:
 * an empty text or 0.
 */
#include "windows/status/status_texts.h"

namespace {

constexpr char kOverflowMark = '#';

// Below 10 MB a size shows in KB, from there in MB.
constexpr uint64_t kMegabyteUnitFrom = 0xA00000;
// A value (in bytes or KB) below 1000 of the next unit shows one decimal.
constexpr uint64_t kDecimalBelow = 1024000;
constexpr int32_t kWholePartDigits = 3;
constexpr int32_t kWholeNumberDigits = 5;
constexpr int32_t kUnitShift = 10;
constexpr uint64_t kUnitFractionMask = 0x3FF;

// Above this difference d * 100 is not formed: the percentage is taken as
// (d - 99) / (total / 100), which stays below 100 as well.
constexpr int64_t kLargeDifference = 9999999;
constexpr int32_t kAllSaved = 99;

int32_t CountDigits(uint64_t number) {
    int32_t digits = 1;
    while (number >= 10) {
        number /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

int32_t FormatFixedWidthNumber(uint64_t number, char* buffer, int32_t width) {
    if (width <= 0) return 0;
    const int32_t digits = CountDigits(number);
    if (digits > width) {
        for (int32_t i = 0; i < width; ++i) buffer[i] = kOverflowMark;
        return width;
    }
    // Digits come out lowest first, so they are written from the last place back.
    for (int32_t i = digits - 1; i >= 0; --i) {
        buffer[i] = char('0' + number % 10);
        number /= 10;
    }
    return digits;
}

int32_t FormatStatusSizeText(uint64_t size, char* buffer) {
    const bool megabytes = size >= kMegabyteUnitFrom;
    // This shift and the one below together turn bytes into MB: 10485760 bytes become 10240 and
    // show as "MB 10.0".
    const uint64_t value = megabytes ? size >> kUnitShift : size;
    int32_t length = 0;
    buffer[length++] = megabytes ? 'M' : 'K';
    buffer[length++] = 'B';
    buffer[length++] = ' ';
    // The limit is 1000 * 1024, so the whole part is at most 999 and fits three digits. 1536 shows
    // as "KB 1.5", and 0 as "KB 0" without a decimal.
    if (value != 0 && value < kDecimalBelow) {
        length += FormatFixedWidthNumber(value >> kUnitShift, buffer + length, kWholePartDigits);
        buffer[length++] = '.';
        buffer[length++] = char('0' + (((value & kUnitFractionMask) * 10) >> kUnitShift));
    } else {
        length += FormatFixedWidthNumber(value >> kUnitShift, buffer + length, kWholeNumberDigits);
    }
    return length;
}

int32_t SavingPercent(int64_t total, int64_t packed) {
    if (packed < 0 || packed >= total) return kNoSavingPercent;
    if (packed == 0) return kAllSaved;
    const int64_t saved = total - packed;
    // Total is above saved, so the divisor is not zero. 20000000 bytes packed into 5000000 give
    // 14999901 / 200000, which is 74.
    if (saved > kLargeDifference) return int32_t((saved - 99) / (total / 100));
    return int32_t(saved * 100 / total);
}

int32_t FormatStatusRatioText(int64_t total, int64_t packed, char* buffer) {
    const int32_t percent = SavingPercent(total, packed);
    if (percent == kNoSavingPercent) return 0;
    // The percentage is at most 99, so two digits suffice and the last place is left for the sign.
    int32_t length = FormatFixedWidthNumber(uint64_t(percent), buffer, kRatioTextMax - 1);
    buffer[length++] = '%';
    return length;
}

int32_t EntryRatioPercent(int64_t size, int64_t packed) {
    const int32_t percent = SavingPercent(size, packed);
    return percent == kNoSavingPercent ? 0 : percent;
}
