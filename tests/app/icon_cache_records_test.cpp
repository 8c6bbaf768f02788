/*
 * Tests the icon cache's record format: the check of a whole file, the reading of entries and
 * blocks, and the pixel hash. A helper builds well-formed files in memory: a count, then an index
 * of entries with id, offset and hash, then one block per icon with its size and pixels. The
 * damage tests change single fields of such a file and name the fault expected; the others read it
 * back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/icons/icon_cache_records.h"
#include "foundation/system/byte_order.h"

namespace {

struct BlockSpec {
    int32_t id;
    int32_t width, height;
};

// A well-formed file with one block per entry, filled with a pattern.
std::vector<uint8_t> MakeCache(const std::vector<BlockSpec>& blocks) {
    const uint32_t count = uint32_t(blocks.size());
    // The whole index is reserved before the first block, so each block's offset is simply the
    // length of the file when it is appended.
    std::vector<uint8_t> file(size_t(IconCacheIndexBytes(count)));
    WriteIconCacheCount(file.data(), count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t offset = file.size();
        const size_t pixelBytes = IconPixelBytes(blocks[i].width, blocks[i].height);
        // Resizing can move the buffer, so pointers into it are taken afresh from data()
        // afterwards. The fill value i + 1 tells the blocks apart when they are read back.
        file.resize(offset + kIconCacheBlockHeaderSize + pixelBytes, uint8_t(i + 1));
        WriteIconCacheBlockHeader(file.data() + offset, {blocks[i].width, blocks[i].height});
        // Only the pixels are hashed, not the width and height in front of them.
        const uint32_t hash = HashIconPixels(file.data() + offset + kIconCacheBlockHeaderSize, pixelBytes);
        WriteIconCacheEntry(file.data(), i, {blocks[i].id, int32_t(offset), hash});
    }
    return file;
}

// Field 0 is the id, 1 the block's offset and 2 the hash, four bytes each. With a 4-byte count and
// 12-byte entries, the offset of entry 1 is at 4 + 12 + 4 = 20.
uint8_t* EntryField(std::vector<uint8_t>& file, uint32_t index, int field) {
    return file.data() + kIconCacheCountSize + index * kIconCacheEntrySize + field * 4;
}

// One change to a good file of two icons, with the fault that the check must give for it.
struct DamageCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>& file);
    IconCacheFault fault;
};

// The limits are met closely. 0x15555556 times 12 is 2^32 + 8, which leaves 8 in 32 bits. The
// header cut at the end has 4 bytes left, enough for a width but not for a height. A file of 10
// bytes still holds its count but not the index it promises, while 3 bytes do not even hold the
// count.
const DamageCase kDamageCases[] = {
    {"huge count", [](std::vector<uint8_t>& f) { WriteLe32(f.data(), 0xFFFFFFFFu); }, IconCacheFault::CountTooLarge},
    // 12 times this count wraps to a small number in 32 bits.
    {"count that wraps", [](std::vector<uint8_t>& f) { WriteLe32(f.data(), 0x15555556u); },
     IconCacheFault::CountTooLarge},
    {"huge width", [](std::vector<uint8_t>& f) { WriteLe32(f.data() + ReadLe32(EntryField(f, 0, 1)), 0x7FFFFFFF); },
     IconCacheFault::BadSize},
    {"negative height",
     [](std::vector<uint8_t>& f) { WriteLe32(f.data() + ReadLe32(EntryField(f, 1, 1)) + 4, 0xFFFFFFFFu); },
     IconCacheFault::BadSize},
    {"zero width", [](std::vector<uint8_t>& f) { WriteLe32(f.data() + ReadLe32(EntryField(f, 1, 1)), 0); },
     IconCacheFault::BadSize},
    {"width past the limit",
     [](std::vector<uint8_t>& f) { WriteLe32(f.data() + ReadLe32(EntryField(f, 0, 1)), kMaxCachedIconSide + 1); },
     IconCacheFault::BadSize},
    {"offset beyond the end", [](std::vector<uint8_t>& f) { WriteLe32(EntryField(f, 1, 1), uint32_t(f.size())); },
     IconCacheFault::OffsetOutside},
    {"negative offset", [](std::vector<uint8_t>& f) { WriteLe32(EntryField(f, 0, 1), 0x80000000u); },
     IconCacheFault::OffsetOutside},
    {"offset inside the index", [](std::vector<uint8_t>& f) { WriteLe32(EntryField(f, 0, 1), 4); },
     IconCacheFault::OffsetOutside},
    {"block running past the end", [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); },
     IconCacheFault::Truncated},
    {"header cut at the end", [](std::vector<uint8_t>& f) { WriteLe32(EntryField(f, 1, 1), uint32_t(f.size() - 4)); },
     IconCacheFault::Truncated},
    {"low id", [](std::vector<uint8_t>& f) { WriteLe32(EntryField(f, 0, 0), 9001); }, IconCacheFault::IdTooLow},
    {"negative id", [](std::vector<uint8_t>& f) { WriteLe32(EntryField(f, 0, 0), 0xFFFFFFF6u); },
     IconCacheFault::IdTooLow},
    {"unordered ids", [](std::vector<uint8_t>& f) { WriteLe32(EntryField(f, 1, 0), 10000); },
     IconCacheFault::IdsUnordered},
    {"repeated id", [](std::vector<uint8_t>& f) { WriteLe32(EntryField(f, 1, 0), 10001); },
     IconCacheFault::IdsUnordered},
    {"placeholder with an offset", [](std::vector<uint8_t>& f) { WriteLe32(EntryField(f, 0, 0), 9999); },
     IconCacheFault::BadPlaceholder},
    {"index cut short", [](std::vector<uint8_t>& f) { f.resize(10); }, IconCacheFault::CountTooLarge},
    {"no count", [](std::vector<uint8_t>& f) { f.resize(3); }, IconCacheFault::Truncated},
};

TEST(IconCacheRecords, DamagedFilesAreRefusedWithTheirFault) {
    for (const DamageCase& c : kDamageCases) {
        // Built anew for each case, so damage does not add up. The first icon has id 10001 and the
        // second 10005, which is why 10000 and 10001 in the second entry break the order.
        std::vector<uint8_t> file = MakeCache({{10001, 32, 32}, {10005, 16, 16}});
        c.damage(file);
        // An arbitrary value that must survive: a refused file leaves the caller's count
        // untouched.
        uint32_t count = 77;
        EXPECT_EQ(int(c.fault), int(CheckIconCache(file.data(), file.size(), &count))) << c.name;
        EXPECT_EQ(77u, count) << c.name;
    }
}

TEST(IconCacheRecords, WrittenFilesReadBackEntryByEntry) {
    // The ids have gaps and the sizes run from 1 × 1 to 256 × 256, with one that is not square, so
    // that swapped sides would show.
    const std::vector<BlockSpec> blocks = {{10000, 32, 32}, {10002, 1, 1}, {10100, 256, 256}, {2000000000, 20, 24}};
    std::vector<uint8_t> file = MakeCache(blocks);
    uint32_t count = 0;
    ASSERT_EQ(int(IconCacheFault::None), int(CheckIconCache(file.data(), file.size(), &count)));
    ASSERT_EQ(blocks.size(), count);
    for (uint32_t i = 0; i < count; ++i) {
        const IconCacheEntry entry = ReadIconCacheEntry(file.data(), i);
        EXPECT_EQ(blocks[i].id, entry.id);
        IconCacheBlockHeader header;
        const uint8_t* pixels = nullptr;
        ASSERT_TRUE(ReadIconCacheBlock(file.data(), file.size(), entry.offset, &header, &pixels));
        EXPECT_EQ(blocks[i].width, header.width);
        EXPECT_EQ(blocks[i].height, header.height);
        // The fill value proves that the pointer lands in this entry's block, just behind its
        // header.
        EXPECT_EQ(uint8_t(i + 1), pixels[0]);
        EXPECT_EQ(HashIconPixels(pixels, IconPixelBytes(header.width, header.height)), entry.hash);
    }
}

TEST(IconCacheRecords, EmptyIndexAndPlaceholdersAreAccepted) {
    // Four zero bytes are a complete file: a count of 0 with no index and no blocks.
    std::vector<uint8_t> empty(4, 0);
    uint32_t count = 5;
    EXPECT_EQ(int(IconCacheFault::None), int(CheckIconCache(empty.data(), empty.size(), &count)));
    EXPECT_EQ(0u, count);

    // A placeholder stands where an icon's pixels were missing, between
    // ascending ids.
    std::vector<uint8_t> file = MakeCache({{10001, 8, 8}, {10002, 8, 8}, {10003, 8, 8}});
    // The placeholder has neither offset nor hash and is left out of the ascending order. The
    // second icon's block stays in the file with no entry pointing to it, and that is no fault
    // either.
    WriteIconCacheEntry(file.data(), 1, {kPlaceholderIconId, 0, 0});
    EXPECT_EQ(int(IconCacheFault::None), int(CheckIconCache(file.data(), file.size(), &count)));
    EXPECT_EQ(3u, count);
}

TEST(IconCacheRecords, BlockReadsStayInsideTheFile) {
    std::vector<uint8_t> file = MakeCache({{10001, 4, 4}});
    IconCacheBlockHeader header;
    const uint8_t* pixels = nullptr;
    // Besides a negative offset these are places inside the count, the end itself, 7 bytes before
    // the end, where the two 4-byte sides no longer fit, and 2^40, which would shrink to 0 if it
    // were cut to 32 bits.
    const int64_t offsets[] = {-1, 0, 3, int64_t(file.size()), int64_t(file.size()) - 7, int64_t(1) << 40};
    for (int64_t offset : offsets)
        EXPECT_FALSE(ReadIconCacheBlock(file.data(), file.size(), offset, &header, &pixels)) << offset;
}

TEST(IconCacheRecords, HashFollowsEveryByteInOrder) {
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {1, 3, 2};
    // Each step multiplies by 97 and adds the next byte: 1, then 99, then 9606. With the last two
    // bytes swapped the result is 9702.
    EXPECT_EQ(uint32_t((1 * 97 + 2) * 97 + 3), HashIconPixels(a, sizeof a));
    EXPECT_NE(HashIconPixels(a, sizeof a), HashIconPixels(b, sizeof b));
    EXPECT_EQ(0u, HashIconPixels(a, 0));
}

}  // namespace
