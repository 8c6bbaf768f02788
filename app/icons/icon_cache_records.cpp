/*
 * Turns the bytes of the cache file into checked values and back, moving each number as four bytes
 * through ReadLe32 and WriteLe32 instead of copying structs. CheckIconCache goes over the whole
 * file once, and the count it gives bounds the indexes that ReadIconCacheEntry may be called with,
 * since that function checks nothing itself. ReadIconCacheBlock tests its block anew on every call
 * and so can stand alone. The write functions rely on the caller for a buffer that is large
 * enough.
 */
#include "app/icons/icon_cache_records.h"

#include "foundation/system/byte_order.h"

namespace {

constexpr uint32_t kHashFactor = 97;
// Colour (3 bytes) and mask (1 byte) of a pixel.
constexpr size_t kBytesPerCachedPixel = 4;

bool SideAllowed(int32_t side) { return side >= 1 && side <= kMaxCachedIconSide; }

const uint8_t* EntryBytes(const uint8_t* file, uint32_t index) {
    return file + kIconCacheCountSize + size_t(index) * kIconCacheEntrySize;
}

// lastId carries the previous file icon id from one entry to the next. Placeholders return before
// touching it, so they may stand anywhere in the index and more than once.
IconCacheFault CheckEntry(const uint8_t* file, size_t size, const IconCacheEntry& entry, uint64_t indexEnd,
                          int64_t* lastId) {
    if (entry.id == kPlaceholderIconId)
        return entry.offset == 0 && entry.hash == 0 ? IconCacheFault::None : IconCacheFault::BadPlaceholder;
    if (entry.id < kFirstFileIconId) return IconCacheFault::IdTooLow;
    if (entry.id <= *lastId) return IconCacheFault::IdsUnordered;
    *lastId = entry.id;
    // With two entries the index ends at 4 + 2 * 12 = 28, the lowest offset a block may then have.
    if (entry.offset < 0 || uint64_t(entry.offset) < indexEnd || uint64_t(entry.offset) >= size)
        return IconCacheFault::OffsetOutside;
    // The subtraction cannot wrap, as the offset was just found to be below size.
    if (size - size_t(entry.offset) < kIconCacheBlockHeaderSize) return IconCacheFault::Truncated;
    const uint8_t* header = file + entry.offset;
    const int32_t width = int32_t(ReadLe32(header));
    const int32_t height = int32_t(ReadLe32(header + 4));
    if (!SideAllowed(width) || !SideAllowed(height)) return IconCacheFault::BadSize;
    // With both sides at most 256 the product is at most 256 * 256 * 4 = 262144 bytes, so it
    // cannot overflow.
    if (size - size_t(entry.offset) - kIconCacheBlockHeaderSize < IconPixelBytes(width, height))
        return IconCacheFault::Truncated;
    return IconCacheFault::None;
}

}  // namespace

size_t IconPixelBytes(int32_t width, int32_t height) {
    return size_t(width) * size_t(height) * kBytesPerCachedPixel;
}

uint64_t IconCacheIndexBytes(uint64_t count) { return kIconCacheCountSize + count * kIconCacheEntrySize; }

IconCacheFault CheckIconCache(const uint8_t* file, size_t size, uint32_t* count) {
    if (size < kIconCacheCountSize) return IconCacheFault::Truncated;
    const uint32_t claimed = ReadLe32(file);
    // 64 bits: twelve times a 32-bit count does not fit 32.
    const uint64_t indexEnd = IconCacheIndexBytes(claimed);
    if (indexEnd > size) return IconCacheFault::CountTooLarge;
    // Lower than the ids CheckEntry compares with it, so the first file icon passes.
    int64_t lastId = -1;
    for (uint32_t i = 0; i < claimed; ++i) {
        const IconCacheFault fault = CheckEntry(file, size, ReadIconCacheEntry(file, i), indexEnd, &lastId);
        if (fault != IconCacheFault::None) return fault;
    }
    *count = claimed;
    return IconCacheFault::None;
}

IconCacheEntry ReadIconCacheEntry(const uint8_t* file, uint32_t index) {
    const uint8_t* at = EntryBytes(file, index);
    return {int32_t(ReadLe32(at)), int32_t(ReadLe32(at + 4)), ReadLe32(at + 8)};
}

bool ReadIconCacheBlock(const uint8_t* file, size_t size, int64_t offset, IconCacheBlockHeader* header,
                        const uint8_t** pixels) {
    // The count is not known here, so an offset inside the index is not refused, only one inside
    // the count.
    if (offset < int64_t(kIconCacheCountSize) || uint64_t(offset) > size ||
        size - size_t(offset) < kIconCacheBlockHeaderSize)
        return false;
    const uint8_t* at = file + offset;
    header->width = int32_t(ReadLe32(at));
    header->height = int32_t(ReadLe32(at + 4));
    if (!SideAllowed(header->width) || !SideAllowed(header->height)) return false;
    if (size - size_t(offset) - kIconCacheBlockHeaderSize < IconPixelBytes(header->width, header->height))
        return false;
    *pixels = at + kIconCacheBlockHeaderSize;
    return true;
}

void WriteIconCacheCount(uint8_t* file, uint32_t count) { WriteLe32(file, count); }

void WriteIconCacheEntry(uint8_t* file, uint32_t index, const IconCacheEntry& entry) {
    uint8_t* at = file + kIconCacheCountSize + size_t(index) * kIconCacheEntrySize;
    WriteLe32(at, uint32_t(entry.id));
    WriteLe32(at + 4, uint32_t(entry.offset));
    WriteLe32(at + 8, entry.hash);
}

void WriteIconCacheBlockHeader(uint8_t* at, const IconCacheBlockHeader& header) {
    WriteLe32(at, uint32_t(header.width));
    WriteLe32(at + 4, uint32_t(header.height));
}

// Wraps modulo 2^32, which is defined for unsigned numbers; the bytes 1, 2 give 1 * 97 + 2 = 99.
// The result is stored in the file and compared in later runs, so with another factor stored icons
// would no longer match new equal ones.
uint32_t HashIconPixels(const uint8_t* pixels, size_t size) {
    uint32_t hash = 0;
    for (size_t i = 0; i < size; ++i) hash = hash * kHashFactor + pixels[i];
    return hash;
}
