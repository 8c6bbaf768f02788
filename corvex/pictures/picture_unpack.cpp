/*
 * Expands a picture's packed bytes into a buffer of fixed capacity. UnpackPicture allocates it and
 * picks the decoder; for the combined packing it runs LZ77 into a second buffer and feeds that to
 * UnpackRunLength.
 */
#include "corvex/pictures/picture_unpack.h"

#include <cstring>

#include "corvex/reader/help_lz77.h"

namespace {

constexpr uint8_t kCopyFlag = 0x80;
constexpr uint8_t kCountMask = 0x7F;
// LZ77 gives at most 18 bytes for every two it reads (a flag byte and
// eight references make 144 of 17), so ten times the input never cuts
// sound data short.
constexpr uint32_t kLz77Growth = 10;

uint32_t Lz77Capacity(uint32_t size) {
    // Multiplied in 64 bits and then capped: 1000 bytes get room for 10000, and no input gets more
    // than kMaxPictureBytes.
    uint64_t grown = static_cast<uint64_t>(size) * kLz77Growth;
    return grown > kMaxPictureBytes ? kMaxPictureBytes : static_cast<uint32_t>(grown);
}

}  // namespace

bool UnpackRunLength(const uint8_t* in, uint32_t size, uint8_t* out, uint32_t capacity, uint32_t* produced) {
    uint32_t read = 0;
    uint32_t written = 0;
    *produced = 0;
    // The bytes 83 61 62 63 02 7A copy three and then repeat one twice, giving "abczz". Two bytes
    // left guarantee a fill its value; a lone last byte is ignored.
    while (size - read >= 2) {
        uint8_t control = in[read++];
        uint32_t count = control & kCountMask;
        // Compared with the room left rather than as a sum, so nothing can wrap. After a failure
        // *produced is still 0, though `out` may be partly written.
        if (count > capacity - written)
            return false;
        if (control & kCopyFlag) {
            if (count > size - read)
                return false;
            memcpy(out + written, in + read, count);
            read += count;
        } else {
            memset(out + written, in[read++], count);
        }
        written += count;
    }
    *produced = written;
    return true;
}

bool UnpackPicture(uint8_t packing, const uint8_t* in, uint32_t size, uint32_t capacity, HelpBytes* out,
                   uint32_t* produced, bool* noMemory) {
    *produced = 0;
    *noMemory = false;
    // A failure here sets *noMemory too, so the caller can tell it from damaged data.
    if (!out->Allocate(capacity)) {
        *noMemory = true;
        return false;
    }
    switch (packing) {
    case kPackNone:
        // Data shorter than the capacity is accepted; *produced then tells how much of the block
        // is filled.
        if (size > capacity)
            return false;
        memcpy(out->Data(), in, size);
        *produced = size;
        return true;
    case kPackRunLength:
        return UnpackRunLength(in, size, out->Data(), capacity, produced);
    case kPackLz77:
        return LzDecompress(in, size, out->Data(), capacity, produced);
    case kPackLz77RunLength: {
        HelpBytes middle;
        if (!middle.Allocate(Lz77Capacity(size))) {
            *noMemory = true;
            return false;
        }
        uint32_t middleSize;
        // && matters: middleSize is read only after LzDecompress has succeeded.
        return LzDecompress(in, size, middle.Data(), middle.Size(), &middleSize) &&
               UnpackRunLength(middle.Data(), middleSize, out->Data(), capacity, produced);
    }
    default:
        return false;
    }
}
