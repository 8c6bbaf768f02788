/*
 * Turns ARJ header bytes into an ArjHeader and an ArjHeaderFields back into bytes, keeping no
 * state between calls. ReadArjHeader proves the sizes, the CRC and the ending zeros before it
 * takes a field, then measures the extended headers and hands a member's path to TakePath.
 * FindArjMainHeader runs that same reader on each candidate position in front of it.
 * BuildArjHeader writes through the same offsets the reader uses and asks ArjHeaderLength first,
 * so the length returned and the bytes laid out agree.
 */
#include "archive/arj/arj_records.h"

#include <cstring>

#include "archive/codec/crc.h"
#include "archive/zip/zip_records.h"
#include "foundation/system/byte_order.h"

namespace {

// Offsets in the basic header (behind the id and the size).
constexpr int32_t kBasicAt = 4;
constexpr int32_t kVersionAt = 1;
constexpr int32_t kMinVersionAt = 2;
constexpr int32_t kHostAt = 3;
constexpr int32_t kFlagsAt = 4;
constexpr int32_t kMethodAt = 5;
constexpr int32_t kFileTypeAt = 6;
constexpr int32_t kModifierAt = 7;
constexpr int32_t kTimeAt = 8;
constexpr int32_t kPackedAt = 12;
constexpr int32_t kUnpackedAt = 16;
constexpr int32_t kCrcAt = 20;
constexpr int32_t kNamePositionAt = 24;
constexpr int32_t kModeAt = 26;
constexpr int32_t kHostDataAt = 28;
// The first size is one byte and counts the 30 fixed bytes too, which leaves at most 225 bytes of
// extra data.
constexpr int32_t kMaxFirstSize = 0xFF;
constexpr int32_t kSizeFieldBytes = 2;
constexpr int32_t kCrcBytes = 4;
// CRC bytes the main-header search may compute in all before it gives up:
// enough for any program in front, bounded for a file full of candidates.
constexpr int64_t kScanWorkLimit = 16 * 1024 * 1024;

// The stored path into header->path: '/' separators (the stored ones when
// the header does not say it uses '/'), the directory part confined below
// the target, the name behind it. false when no name is left.
bool TakePath(const uint8_t* stored, int32_t length, bool slashes, ArjHeader* header) {
    uint8_t* path = header->path;
    // Fits without a check here: ReadArjHeader bounds the basic size, so a path has at most 2600 -
    // 32 = 2568 bytes.
    memcpy(path, stored, static_cast<size_t>(length));
    if (!slashes) {
        for (int32_t i = 0; i < length; ++i) {
            if (path[i] == '\\') path[i] = '/';
        }
    }
    // A directory stored with a final separator names its last component.
    while (length > 0 && path[length - 1] == '/') --length;
    // split ends up just behind the last separator: "a/b/c.txt" gives 4, so the directory part is
    // "a/b/" and the name has 5 bytes. Without a separator it stays 0.
    int32_t split = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (path[i] == '/') split = i + 1;
    }
    const int32_t nameBytes = length - split;
    // "." and ".." name no member of their own.
    const bool dots = nameBytes <= 2 && path[split] == '.' && path[length - 1] == '.';
    // An empty path, or one of separators only, has been trimmed to length 0 and ends here; the
    // caller then treats the whole header as bad.
    if (nameBytes <= 0 || dots) return false;
    // The directory part may come back shorter, so the path length is counted again from what was
    // kept; the name's own length does not change.
    const int32_t kept = ConfineDirectoryPart(path, split, length, &header->confined);
    header->directoryLength = kept;
    header->pathLength = kept + nameBytes;
    return true;
}

// The extended headers from at: their length without the final size 0, or
// -1 when one runs past the bytes or they pass the bound.
int32_t ExtendedLength(const uint8_t* bytes, int64_t available, int64_t at) {
    const int64_t start = at;
    for (;;) {
        // The size field itself must lie within the bytes before it is read.
        if (available - at < kSizeFieldBytes) return -1;
        const int32_t size = ReadLe16(bytes + at);
        if (size == 0) return static_cast<int32_t>(at - start);
        // A size counts the data only: size 10 moves on by 2 + 10 + 4 = 16 bytes. The CRC is
        // stepped over, not checked.
        at += kSizeFieldBytes + size + kCrcBytes;
        if (at - start > kArjMaxExtendedBytes || at > available) return -1;
    }
}

// Reads up to basic + 29, so the caller must have checked the minimum basic size. The stored name
// position is only recorded; TakePath finds the name from the separators.
void TakeFixedFields(const uint8_t* basic, ArjHeader* header) {
    header->firstSize = basic[0];
    header->version = basic[kVersionAt];
    header->minVersion = basic[kMinVersionAt];
    header->host = basic[kHostAt];
    header->flags = basic[kFlagsAt];
    header->method = basic[kMethodAt];
    header->fileType = basic[kFileTypeAt];
    header->garbleModifier = basic[kModifierAt];
    header->timeStamp = ReadLe32(basic + kTimeAt);
    header->packedSize = ReadLe32(basic + kPackedAt);
    header->unpackedSize = ReadLe32(basic + kUnpackedAt);
    header->crc = ReadLe32(basic + kCrcAt);
    header->namePosition = ReadLe16(basic + kNamePositionAt);
    header->fileMode = ReadLe16(basic + kModeAt);
    header->hostData = ReadLe16(basic + kHostDataAt);
}

int32_t BasicSizeOf(const ArjHeaderFields& f) {
    return kArjFirstHeaderBytes + f.extraLength + f.directoryLength + f.nameLength + 1 + f.commentLength + 1;
}

} // namespace

int32_t ReadArjHeader(const uint8_t* bytes, int64_t available, ArjHeader* header) {
    if (available < kArjEndMarkerBytes || bytes[0] != kArjIdFirst || bytes[1] != kArjIdSecond) return kArjHeaderBad;
    const int32_t basicSize = ReadLe16(bytes + 2);
    // Must come before the range check, which would call the end marker's size 0 bad.
    if (basicSize == 0) return kArjHeaderEnd;
    if (basicSize < kArjMinBasicSize || basicSize > kArjMaxBasicSize) return kArjHeaderBad;
    // Covers the CRC behind the basic header as well, since the next check reads both.
    if (available < kArjHeaderFrameBytes + basicSize) return kArjHeaderBad;
    const uint8_t* basic = bytes + kBasicAt;
    if (ComputeCrc32(basic, static_cast<size_t>(basicSize)) != ReadLe32(basic + basicSize)) return kArjHeaderBad;
    // The extra data must leave room for the path's and the comment's zeros.
    const int32_t first = basic[0];
    if (first < kArjFirstHeaderBytes || first > basicSize - 2 || basic[basicSize - 1] != 0) return kArjHeaderBad;
    // The search leaves out the last byte, which belongs to the comment. With basic size 32 and
    // first size 30 it looks at byte 30 alone, so one zero can't end both texts.
    const uint8_t* pathEnd = static_cast<const uint8_t*>(memchr(basic + first, 0, static_cast<size_t>(basicSize - 1 - first)));
    if (pathEnd == nullptr) return kArjHeaderBad;
    const int32_t pathLength = static_cast<int32_t>(pathEnd - (basic + first));
    TakeFixedFields(basic, header);
    header->basicSize = basicSize;
    header->extraOffset = kBasicAt + kArjFirstHeaderBytes;
    header->extraLength = first - kArjFirstHeaderBytes;
    header->commentOffset = kBasicAt + first + pathLength + 1;
    // With first size 30, a 5-byte path and basic size 40, the comment starts at 4 + 30 + 5 + 1 =
    // 40 and has 4 + 40 - 1 - 40 = 3 bytes.
    header->commentLength = kBasicAt + basicSize - 1 - header->commentOffset;
    header->extendedOffset = kArjHeaderFrameBytes + basicSize;
    const int32_t extended = ExtendedLength(bytes, available, header->extendedOffset);
    // The header is already partly filled here, so its contents count only when the verdict is
    // kArjHeaderRead.
    if (extended < 0) return kArjHeaderBad;
    header->extendedLength = extended;
    header->length = header->extendedOffset + extended + kSizeFieldBytes;
    // The main header's "path" is the archive's name: kept, never a path.
    if (header->fileType == kArjTypeMain) {
        memcpy(header->path, basic + first, static_cast<size_t>(pathLength));
        header->pathLength = pathLength;
        header->directoryLength = 0;
        header->confined = false;
        return kArjHeaderRead;
    }
    if (!TakePath(basic + first, pathLength, (header->flags & kArjFlagSlashes) != 0, header)) return kArjHeaderBad;
    return kArjHeaderRead;
}

int64_t FindArjMainHeader(const uint8_t* prefix, int64_t available, int64_t fileSize, ArjHeader* scratch) {
    int64_t work = 0;
    // The 2 keeps the second id byte readable; with fewer than 2 bytes the loop does not run.
    const int64_t last = (available < kArjScanLimit ? available : kArjScanLimit) - 2;
    for (int64_t at = 0; at <= last; ++at) {
        if (prefix[at] != kArjIdFirst || prefix[at + 1] != kArjIdSecond) continue;
        // Later positions have even fewer bytes left, so the search ends.
        if (available - at < kArjEndMarkerBytes) break;
        const int32_t basicSize = ReadLe16(prefix + at + 2);
        if (basicSize < kArjMinBasicSize || basicSize > kArjMaxBasicSize) continue;
        // The header, its CRC and at least an empty extended list and the
        // end marker must fit in the file.
        const int64_t least = kArjHeaderFrameBytes + basicSize + kSizeFieldBytes + kArjEndMarkerBytes;
        if (fileSize - at < least || available - at < kArjHeaderFrameBytes + basicSize) continue;
        // Counted before the CRC is computed: 6452 candidates of the largest size fit the limit,
        // and the next one ends the search.
        work += basicSize;
        if (work > kScanWorkLimit) return -1;
        if (ReadArjHeader(prefix + at, available - at, scratch) == kArjHeaderRead && scratch->fileType == kArjTypeMain)
            return at;
    }
    return -1;
}

int32_t ArjHeaderLength(const ArjHeaderFields& f) {
    const int32_t basicSize = BasicSizeOf(f);
    // The first size needs its own check: 226 bytes of extra data can fit the basic header but not
    // its one-byte field.
    if (basicSize > kArjMaxBasicSize || kArjFirstHeaderBytes + f.extraLength > kMaxFirstSize) return -1;
    if (f.extendedLength < 0 || f.extendedLength > kArjMaxExtendedBytes) return -1;
    return kArjHeaderFrameBytes + basicSize + f.extendedLength + kSizeFieldBytes;
}

int32_t BuildArjHeader(const ArjHeaderFields& f, uint8_t* out) {
    // Checked before the first write, so a refused header leaves out untouched.
    const int32_t length = ArjHeaderLength(f);
    if (length < 0) return -1;
    const int32_t basicSize = BasicSizeOf(f);
    out[0] = kArjIdFirst;
    out[1] = kArjIdSecond;
    WriteLe16(out + 2, static_cast<uint16_t>(basicSize));
    uint8_t* basic = out + kBasicAt;
    basic[0] = static_cast<uint8_t>(kArjFirstHeaderBytes + f.extraLength);
    basic[kVersionAt] = f.version;
    basic[kMinVersionAt] = f.minVersion;
    basic[kHostAt] = f.host;
    basic[kFlagsAt] = f.flags;
    basic[kMethodAt] = f.method;
    basic[kFileTypeAt] = f.fileType;
    basic[kModifierAt] = f.garbleModifier;
    WriteLe32(basic + kTimeAt, f.timeStamp);
    WriteLe32(basic + kPackedAt, f.packedSize);
    WriteLe32(basic + kUnpackedAt, f.unpackedSize);
    WriteLe32(basic + kCrcAt, f.crc);
    // The name's position within the path equals the directory's length: 2 for "a/b.txt".
    WriteLe16(basic + kNamePositionAt, static_cast<uint16_t>(f.directoryLength));
    WriteLe16(basic + kModeAt, f.fileMode);
    WriteLe16(basic + kHostDataAt, f.hostData);
    uint8_t* at = basic + kArjFirstHeaderBytes;
    // A count of 0 copies nothing, so an absent part may have a null pointer.
    auto put = [&at](const uint8_t* bytes, int32_t count) {
        if (count > 0) memcpy(at, bytes, static_cast<size_t>(count));
        at += count;
    };
    put(f.extra, f.extraLength);
    put(f.directoryPath, f.directoryLength);
    put(f.name, f.nameLength);
    *at++ = 0;
    put(f.comment, f.commentLength);
    *at++ = 0;
    // Comes after both texts because it covers the whole basic header; at now stands at basic +
    // basicSize.
    WriteLe32(at, ComputeCrc32(basic, static_cast<size_t>(basicSize)));
    at += kCrcBytes;
    // Written as kept, each with its own size and CRC; only the final size 0 is added.
    put(f.extended, f.extendedLength);
    WriteLe16(at, 0);
    return length;
}
