#pragma once
#include <cstddef>
#include <cstdint>
// The byte layout of the icon cache file, free of any platform header so
// that the program and the native fuzzer share it: a count, an index of
// (id, offset, hash) entries in ascending id order, then one block per icon
// (width, height, 3 colour bytes a pixel, then 1 mask byte a pixel). The
// file is written by the program but lives beside the user's configuration,
// where anything can change it, so every field is checked before it is used
// as a size or an offset.

// Ids below this are the program's own icons and never come from the file.
constexpr int32_t kFirstFileIconId = 10000;
// An index entry whose pixels were not available when the file was written.
constexpr int32_t kPlaceholderIconId = 9999;
// Blocks of larger icons are refused: no system icon size comes near it, and
// it bounds the pixel bytes of one block to a megabyte.
constexpr int32_t kMaxCachedIconSide = 256;

struct IconCacheEntry {
    int32_t id;
    int32_t offset;  // of the block from the start of the file; 0 for a placeholder
    uint32_t hash;
};
struct IconCacheBlockHeader {
    int32_t width;
    int32_t height;
};
// The records are read and written field by field; the sizes state the
// file's layout.
constexpr size_t kIconCacheCountSize = 4;
constexpr size_t kIconCacheEntrySize = 12;
constexpr size_t kIconCacheBlockHeaderSize = 8;
static_assert(sizeof(IconCacheEntry) == kIconCacheEntrySize, "an index entry is 12 bytes");
static_assert(sizeof(IconCacheBlockHeader) == kIconCacheBlockHeaderSize, "a block header is 8 bytes");

enum class IconCacheFault {
    None,
    Truncated,      // shorter than its count or one of its blocks needs
    CountTooLarge,  // the index alone would not fit the file
    IdTooLow,       // an id of the program's own icons
    IdsUnordered,   // file icon ids do not ascend
    BadPlaceholder, // a placeholder with an offset or hash
    OffsetOutside,  // a block offset in the index or past the end
    BadSize,        // a width or height outside 1..kMaxCachedIconSide
};

// Colour and mask bytes of a block of this size (both sides already checked).
size_t IconPixelBytes(int32_t width, int32_t height);
// Bytes of the count and an index of this many entries.
uint64_t IconCacheIndexBytes(uint64_t count);

// Checks a whole cache file: the count fits, the ids, the offsets and every
// block lie inside it. On success gives the entry count.
IconCacheFault CheckIconCache(const uint8_t* file, size_t size, uint32_t* count);
// The entry at an index of a checked file.
IconCacheEntry ReadIconCacheEntry(const uint8_t* file, uint32_t index);
// The block at an offset: false unless its header and pixels lie inside the
// file and its size is allowed.
bool ReadIconCacheBlock(const uint8_t* file, size_t size, int64_t offset, IconCacheBlockHeader* header,
                        const uint8_t** pixels);

void WriteIconCacheCount(uint8_t* file, uint32_t count);
void WriteIconCacheEntry(uint8_t* file, uint32_t index, const IconCacheEntry& entry);
void WriteIconCacheBlockHeader(uint8_t* at, const IconCacheBlockHeader& header);

// The hash of an icon's rendered pixels: equal pixels give equal hashes from
// run to run, which is all the file needs.
uint32_t HashIconPixels(const uint8_t* pixels, size_t size);
