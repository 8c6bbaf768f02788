/*
 * Converts between the raw bytes of a gzip member's header and trailer and the structures
 * describing them, and judges whether given bytes could be such records at all. Parsing moves one
 * cursor through the optional parts in the order extra field, name, comment, header CRC, and
 * building writes them in that same order once the size function has accepted them. No state is
 * kept between calls: a parsed header holds offsets, not copies, so it is useful only together
 * with the buffer it was read from.
 */
#include "archive/gzip/gzip_records.h"

#include <cstring>

#include "archive/codec/crc.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr int32_t kIdOffset = 0;
constexpr int32_t kMethodOffset = 2;
constexpr int32_t kFlagsOffset = 3;
constexpr int32_t kTimeOffset = 4;
constexpr int32_t kExtraFlagsOffset = 8;
constexpr int32_t kOsOffset = 9;
constexpr int32_t kExtraLengthBytes = 2;
constexpr uint32_t kHeaderCrcMask = 0xFFFF;
// What a stream of any size spends beside its data at most: block headers
// (a dynamic block's tables take a few hundred bytes) and the empty final
// block of a writer that ends that way.
constexpr int64_t kDeflateStreamSlack = 1024;
// The smallest deflate stream: a final fixed block holding only its end code.
constexpr int64_t kDeflateSmallestStream = 2;
// An empty member's stream takes at most a stored empty block and slack.
constexpr int64_t kEmptyStreamMost = 16;
constexpr uint64_t kSizeFieldRange = uint64_t{1} << 32;

// The length of a zero-terminated string starting at `at` (without the
// zero), or -1 when no zero comes before `count`.
int32_t TerminatedLength(const uint8_t* bytes, int32_t at, int32_t count) {
    // `at` may equal count, which searches nothing and gives -1, but must not exceed it: the
    // difference would turn into a huge size_t.
    const void* zero = memchr(bytes + at, 0, static_cast<size_t>(count - at));
    if (zero == nullptr) return -1;
    return static_cast<int32_t>(static_cast<const uint8_t*>(zero) - (bytes + at));
}

// The low half of the CRC-32 over the header bytes before the CRC field: 0x12345678 would be
// stored as 0x5678.
uint16_t HeaderCrc(const uint8_t* bytes, int32_t length) {
    return static_cast<uint16_t>(ComputeCrc32(bytes, static_cast<size_t>(length)) & kHeaderCrcMask);
}

}  // namespace

int32_t ParseGzipHeader(const uint8_t* bytes, int32_t count, GzipHeader* out) {
    // Absent parts keep offset and length 0, and headerLength stays 0 unless the whole header is
    // read.
    memset(out, 0, sizeof *out);
    if (count < 2) return kGzipHeaderShort;
    // Tested before the fixed part's length, so a few foreign bytes count as not gzip instead of
    // short, the verdict on which ReadGzipHeaderAt reads again.
    if (bytes[kIdOffset] != kGzipId1 || (bytes[kIdOffset + 1] != kGzipId2 && bytes[kIdOffset + 1] != kGzipId2Old)) {
        return kGzipHeaderNotGzip;
    }
    if (count < kGzipFixedHeaderSize) return kGzipHeaderShort;
    out->id2 = bytes[kIdOffset + 1];
    out->method = bytes[kMethodOffset];
    out->flags = bytes[kFlagsOffset];
    out->mtime = ReadLe32(bytes + kTimeOffset);
    out->extraFlags = bytes[kExtraFlagsOffset];
    out->os = bytes[kOsOffset];
    if (out->flags & kGzipFlagsReserved) return kGzipHeaderReserved;
    int32_t at = kGzipFixedHeaderSize;
    if (out->flags & kGzipFlagExtra) {
        if (count - at < kExtraLengthBytes) return kGzipHeaderShort;
        // The length counts its own prefix: a prefix of 5 gives 7, and the largest is 65,537.
        const int32_t length = kExtraLengthBytes + ReadLe16(bytes + at);
        if (count - at < length) return kGzipHeaderShort;
        out->extraOffset = at;
        out->extraLength = length;
        at += length;
    }
    if (out->flags & kGzipFlagName) {
        const int32_t length = TerminatedLength(bytes, at, count);
        if (length < 0) return kGzipHeaderShort;
        out->nameOffset = at;
        out->nameLength = length;
        at += length + 1;
    }
    if (out->flags & kGzipFlagComment) {
        const int32_t length = TerminatedLength(bytes, at, count);
        if (length < 0) return kGzipHeaderShort;
        out->commentOffset = at;
        // Counting the zero tells an empty comment (1) from an absent one (0); an empty name has
        // length 0 either way, so only its flag or offset shows it.
        out->commentLength = length + 1;
        at += length + 1;
    }
    if (out->flags & kGzipFlagHeaderCrc) {
        if (count - at < kGzipHeaderCrcSize) return kGzipHeaderShort;
        out->headerCrc = ReadLe16(bytes + at);
        if (out->headerCrc != HeaderCrc(bytes, at)) return kGzipHeaderBadCrc;
        at += kGzipHeaderCrcSize;
    }
    out->headerLength = at;
    return kGzipHeaderRead;
}

int32_t GzipHeaderSize(const GzipHeaderParts& parts) {
    int64_t size = kGzipFixedHeaderSize;
    if (parts.extraLength > 0) {
        // The minimum length is tested first, so the prefix is read only when both its bytes
        // exist.
        if (parts.extraLength < kExtraLengthBytes || parts.extraLength - kExtraLengthBytes > 0xFFFF ||
            ReadLe16(parts.extra) != parts.extraLength - kExtraLengthBytes) {
            return -1;
        }
        size += parts.extraLength;
    }
    if (parts.hasName) {
        // A zero inside the name would end it early for the parser, which would take the rest for
        // the next part.
        if (parts.nameLength < 0 || (parts.nameLength > 0 && memchr(parts.name, 0, size_t(parts.nameLength)))) {
            return -1;
        }
        size += parts.nameLength + 1;
    }
    if (parts.commentLength > 0) {
        if (parts.comment[parts.commentLength - 1] != 0 ||
            memchr(parts.comment, 0, size_t(parts.commentLength - 1)) != nullptr) {
            return -1;
        }
        size += parts.commentLength;
    }
    if (parts.flags & kGzipFlagHeaderCrc) size += kGzipHeaderCrcSize;
    // Keeps what is built within the parser's buffer: the largest extra field leaves 131,072 - 10
    // - 65,537 = 65,525 bytes for the other parts.
    return size <= kGzipMaxHeaderBytes ? static_cast<int32_t>(size) : -1;
}

int32_t BuildGzipHeader(const GzipHeaderParts& parts, uint8_t* out) {
    // Checked before the first write, so a refused header leaves out untouched.
    const int32_t size = GzipHeaderSize(parts);
    if (size < 0) return -1;
    // Stale part flags are dropped and set again from the parts, so none announces a missing part;
    // the other bits pass through.
    uint8_t flags = static_cast<uint8_t>(parts.flags & ~(kGzipFlagExtra | kGzipFlagName | kGzipFlagComment));
    if (parts.extraLength > 0) flags |= kGzipFlagExtra;
    if (parts.hasName) flags |= kGzipFlagName;
    if (parts.commentLength > 0) flags |= kGzipFlagComment;
    out[kIdOffset] = kGzipId1;
    out[kIdOffset + 1] = parts.id2;
    out[kMethodOffset] = parts.method;
    out[kFlagsOffset] = flags;
    WriteLe32(out + kTimeOffset, parts.mtime);
    out[kExtraFlagsOffset] = parts.extraFlags;
    out[kOsOffset] = parts.os;
    int32_t at = kGzipFixedHeaderSize;
    if (parts.extraLength > 0) {
        memcpy(out + at, parts.extra, static_cast<size_t>(parts.extraLength));
        at += parts.extraLength;
    }
    if (parts.hasName) {
        if (parts.nameLength > 0) memcpy(out + at, parts.name, static_cast<size_t>(parts.nameLength));
        at += parts.nameLength;
        out[at++] = 0;
    }
    if (parts.commentLength > 0) {
        memcpy(out + at, parts.comment, static_cast<size_t>(parts.commentLength));
        at += parts.commentLength;
    }
    if (flags & kGzipFlagHeaderCrc) {
        // Comes last because the CRC covers everything written so far, flags included.
        WriteLe16(out + at, HeaderCrc(out, at));
        at += kGzipHeaderCrcSize;
    }
    return at;
}

void ParseGzipTrailer(const uint8_t* bytes, GzipTrailer* out) {
    out->crc = ReadLe32(bytes);
    out->isize = ReadLe32(bytes + 4);
}

void BuildGzipTrailer(const GzipTrailer& trailer, uint8_t* out) {
    WriteLe32(out, trailer.crc);
    WriteLe32(out + 4, trailer.isize);
}

int GzipSizeMatches(uint32_t isize, int64_t size) {
    // The cast keeps the size modulo 2^32: 4,294,967,301 bytes match a field of 5.
    return size >= 0 && static_cast<uint32_t>(static_cast<uint64_t>(size)) == isize ? 1 : 0;
}

int GzipTrailerFitsStream(const GzipTrailer& trailer, int64_t packed) {
    if (packed < kDeflateSmallestStream) return 0;
    if (trailer.isize == 0 && trailer.crc == 0) return packed <= kEmptyStreamMost ? 1 : 0;
    // Sizes of 4 GiB and more wrap: only a stream too short to reach them
    // pins the size down.
    const uint64_t most = static_cast<uint64_t>(packed) * kDeflateMostExpansion;
    // Reached from 4,161,791 packed bytes on, where 1032-fold expansion passes 2^32.
    if (most >= kSizeFieldRange) return 1;
    const uint64_t size = trailer.isize;
    if (size > most) return 0;
    // For a size of 100, up to 1,224 packed bytes are accepted.
    return static_cast<uint64_t>(packed) <= 2 * size + kDeflateStreamSlack ? 1 : 0;
}

// A cheap filter before the full parse; it lets kGzipFlagEncrypted through, which
// WalkTakesHeaderAt then turns away.
int MayStartGzipMember(const uint8_t* bytes) {
    return bytes[0] == kGzipId1 && (bytes[1] == kGzipId2 || bytes[1] == kGzipId2Old) &&
                   bytes[2] == kGzipMethodDeflate && (bytes[3] & kGzipFlagsReserved) == 0
               ? 1
               : 0;
}
