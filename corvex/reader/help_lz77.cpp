/*
 * Expands LZ77 data in which a flag byte announces up to eight items, a clear bit meaning a
 * literal byte and a set bit a two-byte back reference.
 */
#include "corvex/reader/help_lz77.h"

namespace {
constexpr unsigned kItemsPerFlag = 8;
constexpr uint32_t kMinMatch = 3;
}

bool LzDecompress(const uint8_t* in, uint32_t size, uint8_t* out, uint32_t capacity, uint32_t* produced) {
    uint32_t read = 0;
    uint32_t written = 0;
    *produced = 0;
    while (read < size) {
        uint8_t flags = in[read++];
        for (unsigned bit = 0; bit < kItemsPerFlag && read < size; ++bit) {
            if (!(flags & (1u << bit))) {
                if (written == capacity)
                    return false;
                out[written++] = in[read++];
                continue;
            }
            if (size - read < 2) {
                // A reference cut by the end of the data: nothing to copy.
                read = size;
                break;
            }
            uint8_t lo = in[read];
            uint8_t hi = in[read + 1];
            read += 2;
            uint32_t length = (hi >> 4) + kMinMatch;
            // Bytes 0x04 0x10 give length 1 + 3 = 4 and distance 4 + 1 = 5; the limits are 18 and
            // 4096.
            uint32_t distance = (static_cast<uint32_t>(hi & 0x0F) << 8 | lo) + 1;
            if (length > capacity - written)
                return false;
            // Copying bytewise lets a reference overlap its own output: distance 1 repeats the
            // last byte.
            for (uint32_t i = 0; i < length; ++i, ++written)
                out[written] = written >= distance ? out[written - distance] : 0;
        }
    }
    *produced = written;
    return true;
}
