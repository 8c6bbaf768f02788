#include "archive/archive_texts.h"

#include <cstdint>

#include "foundation/text/text_table.h"

namespace {

constexpr int kTextTotalSize = 853;
constexpr int kTextPackedSize = 854;
constexpr int kTextDecimalPoint = 95;
constexpr int kTextPercent = 856;

}  // namespace

int64_t PackedPerMille(int64_t size, int64_t packed) {
    if (size <= 0 || packed < 0 || packed >= size) return 1000;
    // 64-bit sizes: the product only overflows for sizes beyond any disk.
    constexpr int64_t kExactLimit = INT64_MAX / 1000;
    return packed <= kExactLimit ? packed * 1000 / size : packed / (size / 1000);
}

int64_t SavingPerMille(int64_t size, int64_t packed) { return 1000 - PackedPerMille(size, packed); }

void AppendSizesAndShare(RcString& text, int64_t size, int64_t packed, int32_t shareLabel, int64_t perMille) {
    AppendStr(text, GetText(kTextTotalSize));
    AppendDecimal(text, size);
    AppendStr(text, GetText(kTextPackedSize));
    AppendDecimal(text, packed);
    AppendStr(text, GetText(shareLabel));
    AppendDecimal(text, perMille / 10);
    AppendStr(text, GetText(kTextDecimalPoint));
    AppendDecimal(text, perMille % 10);
    AppendStr(text, GetText(kTextPercent));
}
