/*
 * Parses LHA member headers into the caller's buffer and finds the first of them behind the
 * program. ReadLhaHeader reads 21 bytes, enough to see the level, then the reader for that level
 * fetches the rest and collects extended headers in an Extended; FinishHeader settles names,
 * directory flag, header CRC and attribute. The resulting dir and name pointers aim into the
 * buffer, so they hold only until the next header is read into it. FindLhaArchive uses the same
 * path on boundaries that show the two dashes, and NextLhaMember computes the step to the
 * following member without moving the reader.
 */
#include "sfx/lha/sfx_lha_header.h"

#include "archive/codec/crc.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr int32_t kBaseBytes = 21;        // read before the level is known
constexpr int32_t kLevelOffset = 20;
constexpr int32_t kCtrlZ = 0x1A;
constexpr uint8_t kDash = '-';
constexpr int32_t kFirstDash = 2;
constexpr int32_t kSecondDash = 6;
constexpr int32_t kPackedOffset = 7;
constexpr int32_t kUnpackedOffset = 11;
constexpr int32_t kStampOffset = 15;
constexpr int32_t kAttributeOffset = 19;
constexpr int32_t kNameLengthOffset = 21;
constexpr int32_t kNameOffset = 22;
constexpr int32_t kSmallestBase = 20;     // level 0/1 header size without a name
// 24 fixed bytes and the 2-byte size of the first extended header.
constexpr int32_t kLevel2Smallest = 26;
constexpr int32_t kLevel2CrcOffset = 21;
constexpr int32_t kLevel2SystemOffset = 23;
constexpr int32_t kLevel2FirstExtended = 24;
constexpr int32_t kExtendedFrame = 3;     // size and type around the data
constexpr uint8_t kSystemMsdos = 'M';
constexpr uint8_t kLinkMark = '|';
// The one level after 2: stepped over, its members not extracted.
constexpr uint8_t kNewerLevel = 3;
constexpr int32_t kLevel3WordSize = 4;
constexpr int32_t kLevel3Base = 32;        // through the first extended size
constexpr int32_t kLevel3SizeOffset = 24;
constexpr int32_t kLevel3FirstExtended = 28;
constexpr int32_t kLevel3Frame = 5;        // 32-bit size and type

enum ExtendedType : uint8_t {
    kExtCommon = 0x00,
    kExtName = 0x01,
    kExtDirectory = 0x02,
    kExtAttribute = 0x40,
};

// Where the scan tries headers: every such boundary of the first 64 KB.
constexpr int64_t kScanStep = 512;
// Inclusive: offset 65536 is tried too, which makes 129 candidates in a long enough file.
constexpr int64_t kScanLast = 0x10000;

bool IsSeparator(uint8_t c) { return c == '\\' || c == '/' || c == 0xFF; }

// The checksum of a level 0 or 1 base header, kept modulo 256: bytes adding up to 0x1234 give
// 0x34.
uint8_t ByteSum(const uint8_t* bytes, int32_t count) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

// What the extended headers told.
struct Extended {
    int32_t commonCrcAt = -1;   // buffer offset of the stored header CRC
    // Null means that no such header came. One without data leaves a pointer with length 0, and
    // FinishHeader still lets it replace the base header's name.
    const uint8_t* name = nullptr;
    int32_t nameLength = 0;
    const uint8_t* dir = nullptr;
    int32_t dirLength = 0;
    bool hasAttribute = false;
    uint8_t attribute = 0;
};

// Takes one extended header of the given type whose data lie at data.
bool TakeExtended(uint8_t type, const uint8_t* buffer, int32_t dataAt, int32_t dataLength, Extended* ext) {
    const uint8_t* data = buffer + dataAt;
    switch (type) {
    case kExtCommon:
        // Only one offset is kept, so a second common header is refused. Fewer than 2 data bytes
        // could not hold the CRC that FinishHeader reads and zeroes there.
        if (ext->commonCrcAt >= 0 || dataLength < 2) return false;
        ext->commonCrcAt = dataAt;
        return true;
    case kExtName:
        if (ext->name != nullptr) return false;
        ext->name = data;
        ext->nameLength = dataLength;
        return true;
    case kExtDirectory:
        if (ext->dir != nullptr) return false;
        ext->dir = data;
        ext->dirLength = dataLength;
        return true;
    case kExtAttribute:
        // Unlike names, a repeated attribute is accepted and the last one wins; one without data
        // changes nothing.
        if (dataLength > 0) {
            ext->hasAttribute = true;
            ext->attribute = data[0];
        }
        return true;
    default:
        return true;
    }
}

// Splits name at its last separator into directory (with the separator) and
// name.
void SplitName(const uint8_t* bytes, int32_t length, SfxLhaHeader* header) {
    // For "a/b.txt" cut ends at 2: directory "a/", name "b.txt". Without a separator it stays 0,
    // and dir is then a valid pointer with length 0, not null.
    int32_t cut = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (IsSeparator(bytes[i])) cut = i + 1;
    }
    header->dir = bytes;
    header->dirLength = cut;
    header->name = bytes + cut;
    header->nameLength = length - cut;
}

// Level 2: the whole header's size is in its first two bytes.
SfxLhaStatus ReadLevel2(SfxReader& reader, uint8_t* buffer, SfxLhaHeader* header, Extended* ext) {
    const int32_t total = ReadLe16(buffer);
    // Too small a size counts as the archive's end, not as damage. The check also keeps the read
    // count below positive: at least 26 - 21 = 5 bytes.
    if (total < kLevel2Smallest) return kSfxLhaEnd;
    if (reader.Size() - reader.Position() < total - kBaseBytes) return kSfxLhaDamaged;
    if (!reader.Read(buffer + kBaseBytes, total - kBaseBytes)) return kSfxLhaDamaged;
    if (buffer[kFirstDash] != kDash || buffer[kSecondDash] != kDash) return kSfxLhaDamaged;
    const bool msdos = buffer[kLevel2SystemOffset] == kSystemMsdos;
    int32_t at = kLevel2FirstExtended;
    // A header whose last size field is cut off by its total (as some
    // writers leave it) ends there.
    while (at + 2 <= total) {
        const int32_t size = ReadLe16(buffer + at);
        if (size == 0) break;
        // Each size counts its own two bytes and the type: a size of 8 at offset 24 puts the type
        // at 26, five data bytes from 27 and the next size at 32. The lower limit keeps the data
        // length from going negative and makes the loop advance.
        if (size < kExtendedFrame || at + size > total) return kSfxLhaDamaged;
        if (!TakeExtended(buffer[at + 2], buffer, at + kExtendedFrame, size - kExtendedFrame, ext)) {
            return kSfxLhaDamaged;
        }
        at += size;
    }
    // Without the 'M' system byte the attribute at offset 19 of the fixed part stays in force.
    if (!msdos) ext->hasAttribute = false;
    header->headerLength = total;
    // Some writers leave the last size field (a 0) out of the total.
    if (at == total && total + 2 <= kSfxLhaHeaderMax && reader.Size() - reader.Position() >= 2) {
        if (!reader.Read(buffer + total, 2)) return kSfxLhaDamaged;
        // Only a 0 counts as part of the header. Another value may already be member data, so
        // headerLength stays at total although the reader has moved two bytes further; locate the
        // data by headerLength, not by the reader's position.
        if (ReadLe16(buffer + total) == 0) header->headerLength = total + 2;
    }
    header->dataCrc = ReadLe16(buffer + kLevel2CrcOffset);
    header->unixTime = ReadLe32(buffer + kStampOffset);
    header->hasUnixTime = true;
    return kSfxLhaOk;
}

// Level 3: read only so far that the walk can step over the member (which
// is not extracted): 32-bit sizes, the whole header's at offset 24.
SfxLhaStatus ReadLevel3(SfxReader& reader, uint8_t* buffer, SfxLhaHeader* header, Extended* ext) {
    if (ReadLe16(buffer) != kLevel3WordSize) return kSfxLhaDamaged;
    if (reader.Size() - reader.Position() < kLevel3Base - kBaseBytes) return kSfxLhaDamaged;
    if (!reader.Read(buffer + kBaseBytes, kLevel3Base - kBaseBytes)) return kSfxLhaDamaged;
    const uint32_t total = ReadLe32(buffer + kLevel3SizeOffset);
    // Compared unsigned before the cast, so a size such as 0xFFFFFFF0 is refused instead of
    // turning negative. The upper limit keeps the second read inside the buffer.
    if (total < kLevel3Base || total > static_cast<uint32_t>(kSfxLhaHeaderMax)) return kSfxLhaDamaged;
    const int32_t length = static_cast<int32_t>(total);
    if (reader.Size() - reader.Position() < length - kLevel3Base) return kSfxLhaDamaged;
    if (!reader.Read(buffer + kLevel3Base, length - kLevel3Base)) return kSfxLhaDamaged;
    int32_t at = kLevel3FirstExtended;
    while (at + 4 <= length) {
        const uint32_t size = ReadLe32(buffer + at);
        if (size == 0) break;
        if (size < kLevel3Frame || size > static_cast<uint32_t>(length - at)) return kSfxLhaDamaged;
        const int32_t n = static_cast<int32_t>(size);
        // The common header is passed over here, so commonCrcAt stays -1 and FinishHeader checks
        // no header CRC for this level.
        if (buffer[at + 4] != kExtCommon &&
            !TakeExtended(buffer[at + 4], buffer, at + kLevel3Frame, n - kLevel3Frame, ext)) {
            return kSfxLhaDamaged;
        }
        at += n;
    }
    header->headerLength = length;
    header->unixTime = ReadLe32(buffer + kStampOffset);
    header->hasUnixTime = true;
    return kSfxLhaOk;
}

// Level 1: extended headers behind the base header, each read behind the
// one before; the packed size counts them and is reduced by their total.
SfxLhaStatus ReadLevel1Extended(SfxReader& reader, uint8_t* buffer, int32_t baseLength, bool msdos,
                                SfxLhaHeader* header, Extended* ext) {
    int32_t at = baseLength;
    // The base header's last two bytes give the size of the first extended header, and each
    // extended header ends with the size of the next; 0 ends the chain.
    int32_t size = ReadLe16(buffer + baseLength - 2);
    while (size != 0) {
        // The room is counted from at, so the whole chain, not just each header, has to fit into
        // the buffer.
        if (size < kExtendedFrame || size > kSfxLhaHeaderMax - at) return kSfxLhaDamaged;
        if (reader.Size() - reader.Position() < size) return kSfxLhaDamaged;
        if (!reader.Read(buffer + at, size)) return kSfxLhaDamaged;
        // Stored as type, data, then the next header's size.
        if (!TakeExtended(buffer[at], buffer, at + 1, size - kExtendedFrame, ext)) return kSfxLhaDamaged;
        at += size;
        size = ReadLe16(buffer + at - 2);
    }
    if (!msdos) ext->hasAttribute = false;
    header->headerLength = at;
    // With extended headers of 10 and 15 bytes, a stored packed size of 1025 leaves 1000 bytes of
    // data. A chain longer than the stored size makes the result negative, which NextLhaMember
    // refuses.
    header->packedSize -= at - baseLength;
    return kSfxLhaOk;
}

// The base header gives its size in one byte and its checksum in the next, and the size leaves out
// these two: a stored 20 means 22 bytes in the file. A level 1 header with enough room behind the
// name goes on to ReadLevel1Extended; a shorter one is taken like level 0.
SfxLhaStatus ReadLevel01(SfxReader& reader, uint8_t* buffer, SfxLhaHeader* header, Extended* ext) {
    const int32_t headerSize = buffer[0];
    if (headerSize < kSmallestBase) return kSfxLhaEnd;
    const int32_t baseLength = headerSize + 2;
    if (reader.Size() - reader.Position() < baseLength - kBaseBytes) {
        // 0x1A is both the Ctrl-Z end mark and a possible header size of 26. Too few bytes here,
        // or a wrong checksum below, decides for the mark.
        return buffer[0] == kCtrlZ ? kSfxLhaEnd : kSfxLhaDamaged;
    }
    if (!reader.Read(buffer + kBaseBytes, baseLength - kBaseBytes)) return kSfxLhaDamaged;
    if (ByteSum(buffer + 2, headerSize) != buffer[1]) return buffer[0] == kCtrlZ ? kSfxLhaEnd : kSfxLhaDamaged;
    if (buffer[kFirstDash] != kDash || buffer[kSecondDash] != kDash) return kSfxLhaDamaged;
    const int32_t nameLength = buffer[kNameLengthOffset];
    // What the size covers besides the name. A size of 34 with a 12-byte name leaves 22: the CRC
    // lies at offset 22 + 12 = 34 and ends with the header at 36.
    const int32_t rest = headerSize - nameLength;
    if (header->level == 1 && rest >= 22) {
        header->name = buffer + kNameOffset;
        header->nameLength = nameLength;
        // The last two bytes are the first extended header's size, so a CRC needs a rest of 24 and
        // the system byte behind it 25.
        header->dataCrc = rest >= 24 ? ReadLe16(buffer + kNameOffset + nameLength) : kSfxLhaNoCrc;
        const bool msdos = rest >= 25 && buffer[kNameOffset + nameLength + 2] == kSystemMsdos;
        return ReadLevel1Extended(reader, buffer, baseLength, msdos, header, ext);
    }
    // 20 means no CRC and 22 has one; 21 would leave half of it, and less than 20 means that the
    // name runs past the header.
    if (rest != 20 && rest < 22) return kSfxLhaDamaged;
    SplitName(buffer + kNameOffset, nameLength, header);
    header->dataCrc = rest >= 22 ? ReadLe16(buffer + kNameOffset + nameLength) : kSfxLhaNoCrc;
    header->headerLength = baseLength;
    return kSfxLhaOk;
}

bool IsDirectoryId(const SfxLhaHeader& header) {
    return header.method[0] == 'l' && header.method[1] == 'h' && header.method[2] == 'd';
}

bool Contains(const uint8_t* bytes, int32_t length, uint8_t c) {
    for (int32_t i = 0; i < length; ++i) {
        if (bytes[i] == c) return true;
    }
    return false;
}

// A Unix link, stored as a directory id with "name|target".
bool NamesLink(const SfxLhaHeader& header) {
    return Contains(header.dir, header.dirLength, kLinkMark) || Contains(header.name, header.nameLength, kLinkMark);
}

// The rules every level shares: names split, a directory member's name
// taken from its path, the common header's CRC.
SfxLhaStatus FinishHeader(uint8_t* buffer, const Extended& ext, SfxLhaHeader* header) {
    if (ext.name != nullptr) {
        header->name = ext.name;
        header->nameLength = ext.nameLength;
    }
    if (ext.dir != nullptr) {
        header->dir = ext.dir;
        header->dirLength = ext.dirLength;
    } else if (header->dir == nullptr && header->name != nullptr) {
        // Reached when neither the level reader nor an extended header gave a directory, so the
        // name may carry the path itself. Level 0 names were split before and do not come here.
        SplitName(header->name, header->nameLength, header);
    }
    // Some writers keep a comment behind a NUL in the name.
    for (int32_t i = 0; i < header->nameLength; ++i) {
        if (header->name[i] == 0) header->nameLength = i;
    }
    // Has to follow the name steps above, since NamesLink searches the final directory and name
    // for the '|'.
    header->directory = IsDirectoryId(*header) && !NamesLink(*header);
    // A nameless empty member with a path is a directory too (as some
    // writers store them).
    if (header->nameLength == 0 && header->dirLength > 0 && header->unpackedSize == 0) header->directory = true;
    if (header->directory && header->nameLength == 0 && header->dirLength > 0) {
        // The closing separator is left out so that the last part becomes the name: "a/b/" is
        // split as "a/b", giving directory "a/" and name "b".
        const int32_t length = header->dirLength - (IsSeparator(header->dir[header->dirLength - 1]) ? 1 : 0);
        SplitName(header->dir, length, header);
    }
    if (header->name == nullptr || header->nameLength == 0) return kSfxLhaDamaged;
    if (ext.commonCrcAt >= 0) {
        const uint16_t stored = ReadLe16(buffer + ext.commonCrcAt);
        // The CRC is defined with its own two bytes as 0. It runs over headerLength bytes from the
        // buffer's start, so the level reader must have set that length and left the header bytes
        // as read.
        buffer[ext.commonCrcAt] = 0;
        buffer[ext.commonCrcAt + 1] = 0;
        const uint16_t computed = UpdateCrc16(0, buffer, static_cast<size_t>(header->headerLength));
        if (computed != stored) return kSfxLhaDamaged;
    }
    // Changed only after the CRC check, because this byte lies within the checked range.
    if (ext.hasAttribute) buffer[kAttributeOffset] = ext.attribute;
    header->attribute = buffer[kAttributeOffset];
    return kSfxLhaOk;
}

}  // namespace

SfxLhaStatus ReadLhaHeader(SfxReader& reader, uint8_t* buffer, SfxLhaHeader* header) {
    *header = SfxLhaHeader();
    if (reader.Size() - reader.Position() < kBaseBytes) return kSfxLhaEnd;
    if (!reader.Read(buffer, kBaseBytes)) return kSfxLhaDamaged;
    // Tested before the level is looked at, so a level 2 total with a low byte of 0, such as 256,
    // also reads as the end.
    if (buffer[0] == 0) return kSfxLhaEnd;
    header->level = buffer[kLevelOffset];
    if (header->level > 2) {
        if (buffer[0] == kCtrlZ) return kSfxLhaEnd;
        if (header->level != kNewerLevel) return kSfxLhaDamaged;
    }
    header->method[0] = buffer[3];
    header->method[1] = buffer[4];
    header->method[2] = buffer[5];
    // Going through int32_t turns a stored size of 0x80000000 or more negative, so that later
    // checks can refuse it.
    header->packedSize = static_cast<int32_t>(ReadLe32(buffer + kPackedOffset));
    header->unpackedSize = static_cast<int32_t>(ReadLe32(buffer + kUnpackedOffset));
    header->dosStamp = ReadLe32(buffer + kStampOffset);
    header->dataCrc = kSfxLhaNoCrc;
    Extended ext;
    const SfxLhaStatus status = header->level == kNewerLevel ? ReadLevel3(reader, buffer, header, &ext)
                                : header->level == 2          ? ReadLevel2(reader, buffer, header, &ext)
                                                              : ReadLevel01(reader, buffer, header, &ext);
    if (status != kSfxLhaOk) return status;
    return FinishHeader(buffer, ext, header);
}

bool IsLhaDirectory(const SfxLhaHeader& header) { return header.directory; }

// Valid only after FinishHeader, which leaves directory false for a directory id with a '|' in its
// names.
bool IsLhaLink(const SfxLhaHeader& header) { return !header.directory && IsDirectoryId(header); }

bool NextLhaMember(const SfxReader& reader, int64_t position, const SfxLhaHeader& header, int64_t* next) {
    if (header.packedSize < 0 || header.headerLength <= 0) return false;
    const int64_t step = position + header.headerLength + header.packedSize;
    // A step that lands exactly on the file's size is allowed: ReadLhaHeader then finds fewer than
    // 21 bytes and reports the end.
    if (step <= position || step > reader.Size()) return false;
    *next = step;
    return true;
}

SfxLhaStatus FindLhaArchive(SfxReader& reader, uint8_t* buffer, bool checkIntegrity, uint32_t expectedIntegrity,
                            SfxLhaStart* found) {
    const int64_t size = reader.Size();
    uint32_t reg = 0xFFFFFFFFu;
    uint8_t block[kScanStep];
    int64_t at = 0;
    bool located = false;
    SfxLhaHeader header;
    for (; at <= kScanLast && at < size; at += kScanStep) {
        const int32_t count = size - at < kScanStep ? static_cast<int32_t>(size - at) : static_cast<int32_t>(kScanStep);
        if (!reader.Seek(at) || !reader.Read(block, count)) return kSfxLhaDamaged;
        if (count > kSecondDash && block[kFirstDash] == kDash && block[kSecondDash] == kDash) {
            if (!reader.Seek(at)) return kSfxLhaDamaged;
            // Two dashes can also turn up in program bytes. kSfxLhaEnd lets the scan go on, while
            // a header judged damaged ends it.
            const SfxLhaStatus status = ReadLhaHeader(reader, buffer, &header);
            if (status == kSfxLhaDamaged) return status;
            if (status == kSfxLhaOk) {
                located = true;
                break;
            }
        }
        // The file's last byte, a 0 where the archive would start: an empty
        // archive, that byte not part of the stub.
        if ((count < kScanStep || at + count == size) && size <= kScanLast + kSecondDash + 1) {
            // In a file of 1025 bytes the third block is the single byte at 1024; if it is 0,
            // start becomes 1024 and the CRC covers the 1024 bytes before it.
            if (block[count - 1] != 0) return kSfxLhaNoArchive;
            reg = UpdateCrc32Register(reg, block, static_cast<size_t>(count - 1));
            at += count - 1;
            found->empty = true;
            break;
        }
        if (at + count == size) return kSfxLhaNoArchive;
        // Reached only for blocks without a header, so the register covers just the bytes before
        // the archive. A header try reads into buffer and leaves block as it was.
        reg = UpdateCrc32Register(reg, block, static_cast<size_t>(count));
    }
    if (!located && !found->empty) return kSfxLhaNoArchive;
    if (checkIntegrity && ~reg != expectedIntegrity) return kSfxLhaStubDamaged;
    found->start = at;
    // The CRC check above used the place where this "!" member begins; only start moves on to the
    // member behind it.
    if (located && header.nameLength == 1 && header.name[0] == '!' && header.dirLength == 0) {
        if (!NextLhaMember(reader, at, header, &found->start)) return kSfxLhaDamaged;
    }
    return reader.Seek(found->start) ? kSfxLhaOk : kSfxLhaDamaged;
}
