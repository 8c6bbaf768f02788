#pragma once
#include <cstddef>
#include <cstdint>
// Layout of the pool chunks and heap blocks. The 32-bit program packs chunks
// in 12-byte steps behind 4-byte headers; the 64-bit one computes its own
// steps so that every address it hands out is 16-byte aligned, as `new`
// requires there.

namespace memlayout {

constexpr bool kIs32Bit = sizeof(void*) == 4;

// Bytes in front of a heap block's address (0 in all of them).
constexpr size_t kHeapHeader = kIs32Bit ? 4 : 16;
// Chunk header: 16-bit previous-chunk size, spare bytes, status byte last.
constexpr size_t kChunkHeader = kIs32Bit ? 4 : 8;
// Chunk sizes are multiples of the granule.
constexpr size_t kGranule = kIs32Bit ? 12 : 16;
// Smallest chunk: a header and the two links of a free chunk.
constexpr size_t kMinChunk =
    (kChunkHeader + 2 * sizeof(void*) + kGranule - 1) / kGranule * kGranule;
constexpr int kSizeClasses = 6;
// Chunk size of size class k.
constexpr size_t ClassChunkSize(int k) { return kMinChunk + size_t(k) * kGranule; }
// Largest request served from the pool.
constexpr size_t kMaxPoolRequest = ClassChunkSize(kSizeClasses - 1) - kChunkHeader;
// Free chunks of this size or more are "large": they live in the last list
// and keep their size in the chunk and in a footer.
constexpr size_t kLargeChunk = ClassChunkSize(kSizeClasses);
constexpr int kFreeLists = kSizeClasses + 1;

// Sentinel chunks at both ends of a pool block are a bare header, rounded to
// keep the addresses behind the first free chunk aligned.
constexpr size_t kSentinelChunk = kIs32Bit ? 12 : 8;
constexpr size_t kPoolBlockSize = 48000;
constexpr size_t kPoolFreeChunk = kPoolBlockSize - 2 * kSentinelChunk;
constexpr size_t kEndSentinelOffset = kPoolBlockSize - kSentinelChunk;

// Status byte values. The byte before every address handed out is 0 for a
// heap block and kPoolStatusMin or more for a pool chunk.
constexpr unsigned kStatusUnit = kIs32Bit ? 1 : kGranule;
constexpr unsigned kPoolStatusMin = 16;
constexpr unsigned kInUseBase = 16;
constexpr unsigned kFreeSmallBase = 144;
constexpr unsigned kFreeLargeStatus = 228;
constexpr unsigned InUseStatus(size_t size) { return kInUseBase + unsigned(size / kStatusUnit); }
constexpr unsigned FreeSmallStatus(size_t size) { return kFreeSmallBase + unsigned(size / kStatusUnit); }

// Offsets inside a free chunk.
constexpr size_t kNextLinkOffset = kChunkHeader;
constexpr size_t kPrevLinkOffset = kChunkHeader + sizeof(void*);
constexpr size_t kLargeSizeOffset = kChunkHeader + 2 * sizeof(void*);

constexpr size_t kEmergencyReserve = 65536;

static_assert(kPoolFreeChunk % kGranule == 0, "the first free chunk must be whole granules");
static_assert((kChunkHeader + kSentinelChunk) % (kIs32Bit ? 4 : 16) == 0,
              "addresses behind the first free chunk's header must be aligned");
static_assert(kLargeSizeOffset + 4 + 4 <= kLargeChunk, "a large free chunk holds its size and footer");
static_assert(InUseStatus(ClassChunkSize(kSizeClasses - 1)) < kFreeSmallBase, "status ranges must not overlap");
static_assert(FreeSmallStatus(ClassChunkSize(kSizeClasses - 1)) < kFreeLargeStatus, "status ranges must not overlap");
static_assert(InUseStatus(kSentinelChunk) >= kPoolStatusMin, "sentinels read as pool chunks");

#if defined(__i386__)
// The 32-bit program's numbers.
static_assert(kHeapHeader == 4 && kChunkHeader == 4 && kGranule == 12, "32-bit chunk steps");
static_assert(kMinChunk == 12 && ClassChunkSize(5) == 72, "32-bit size classes are 12 to 72 bytes");
static_assert(kMaxPoolRequest == 68, "requests of 1 to 68 bytes come from the pool");
static_assert(kLargeChunk == 84, "free chunks of 84 bytes or more are large");
static_assert(kPoolFreeChunk == 47976 && kEndSentinelOffset == 47988, "pool block layout");
static_assert(InUseStatus(12) == 28 && InUseStatus(72) == 88, "in-use status 28 to 88");
static_assert(FreeSmallStatus(12) == 156 && FreeSmallStatus(72) == 216, "free status 156 to 216");
static_assert(kPrevLinkOffset == 8 && kLargeSizeOffset == 12, "free chunk fields");
#endif

}  // namespace memlayout
