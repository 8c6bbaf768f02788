#include "archive/archive_texts.h"

#include <cstdint>

int64_t SavingPerMille(int64_t size, int64_t packed) {
    if (size <= 0 || packed < 0 || packed >= size) return 0;
    // 64-bit sizes: the product only overflows for sizes beyond any disk.
    constexpr int64_t kExactLimit = INT64_MAX / 1000;
    const int64_t share = packed <= kExactLimit ? packed * 1000 / size : packed / (size / 1000);
    return share < 1000 ? 1000 - share : 0;
}
