#include "archive/archive_texts.h"

#include <cstdint>

void AppendDecimal(RcString& text, int64_t value) {
    char digits[24];
    int32_t at = static_cast<int32_t>(sizeof digits);
    const bool negative = value < 0;
    uint64_t rest = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative) digits[--at] = '-';
    RcString number;
    number.InitBuffer(digits + at, static_cast<int32_t>(sizeof digits) - at);
    AppendStr(text, number);
    number.Release();
}

int64_t SavingPerMille(int64_t size, int64_t packed) {
    if (size <= 0 || packed < 0 || packed >= size) return 0;
    // 64-bit sizes: the product only overflows for sizes beyond any disk.
    constexpr int64_t kExactLimit = INT64_MAX / 1000;
    const int64_t share = packed <= kExactLimit ? packed * 1000 / size : packed / (size / 1000);
    return share < 1000 ? 1000 - share : 0;
}
