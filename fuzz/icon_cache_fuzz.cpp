// Reads arbitrary bytes as an icon cache file: a file that passes the check
// must give every entry's block inside the bytes with an allowed size, and a
// refused one must leave the count untouched. Any crash, sanitizer report or
// abort is a finding.
#include <cstdint>
#include <cstdlib>

#include "app/icons/icon_cache_records.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t count = 0xFFFFFFFFu;
    if (CheckIconCache(data, size, &count) != IconCacheFault::None) {
        Check(count == 0xFFFFFFFFu);
        return 0;
    }
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const IconCacheEntry entry = ReadIconCacheEntry(data, i);
        if (entry.id == kPlaceholderIconId) continue;
        Check(entry.id >= kFirstFileIconId);
        IconCacheBlockHeader header;
        const uint8_t* pixels = nullptr;
        Check(ReadIconCacheBlock(data, size, entry.offset, &header, &pixels));
        const size_t bytes = IconPixelBytes(header.width, header.height);
        Check(pixels >= data && pixels + bytes <= data + size);
        sum += HashIconPixels(pixels, bytes);
    }
    return int(sum & 0);
}
