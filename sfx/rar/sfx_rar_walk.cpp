/*
 * Locates a RAR archive inside a larger file and steps through its block headers by absolute
 * offset. FindRarArchive has to run first: it yields the offset of the first block and the solid
 * flag that both walks start from. SumRarSizes and WalkRarMembers then each go through the blocks
 * with NextRarFileHeader, which checks sizes against the file before a header is used, and move on
 * by setting the position to the header's End(). The reader's own position is shared state: name,
 * header CRC and member data are read in sequence from where the previous step left it.
 */
#include "sfx/rar/sfx_rar_walk.h"

#include "archive/codec/crc.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr int32_t kScanBlock = 1024;
constexpr int32_t kBlockHeaderSize = 7;
constexpr int32_t kMainHeaderSize = 13;
// A block header with a 4-byte ADD_SIZE behind its 7 bytes.
constexpr int32_t kLongBlockHeaderSize = 11;
constexpr uint8_t kFileHeaderType = 0x74;
constexpr uint16_t kLongBlockFlag = 0x8000;
constexpr uint32_t kDirectoryAttribute = 0x10;
// An exclusive bound: hosts 0 to 2 pass, and from 3 on the attribute word is not read as DOS bits.
constexpr uint8_t kFirstNonDosHost = 3;
constexpr uint8_t kUnpackVersion20 = 20;
// The CRC covers the header from HEAD_TYPE on.
constexpr int32_t kCrcCoveredFrom = 2;

bool ReadAt(SfxReader& reader, int64_t position, uint8_t* dest, int32_t count) {
    return reader.Seek(position) && reader.Read(dest, count);
}

// The CRC-32 of [0, to), read again block by block.
bool CrcOfPrefix(SfxReader& reader, int64_t to, uint32_t* crc) {
    uint8_t block[kScanBlock];
    uint32_t reg = 0xFFFFFFFFu;
    int64_t from = 0;
    if (!reader.Seek(0)) return false;
    while (from < to) {
        // The last block may be shorter; with to = 0 the loop never runs and the result is
        // ~0xFFFFFFFF = 0.
        const int32_t count = to - from < kScanBlock ? static_cast<int32_t>(to - from) : kScanBlock;
        if (!reader.Read(block, count)) return false;
        reg = UpdateCrc32Register(reg, block, static_cast<size_t>(count));
        from += count;
    }
    *crc = ~reg;
    return true;
}

// The marker's end, or -1 when the scan of the first size - 7 bytes finds
// none; -2 when a read fails.
int64_t ScanForMarker(SfxReader& reader, const uint8_t* marker) {
    // A match can end at limit at the latest, which leaves 7 bytes for a block header: in a file
    // of 1007 bytes the marker must end by offset 1000.
    const int64_t limit = reader.Size() - kSfxRarMarkerSize;
    if (limit <= 0) return -1;
    if (!reader.Seek(0)) return -2;
    uint8_t block[kScanBlock];
    // Kept across blocks, so a marker cut by a block boundary is still found: 3 bytes at 1021 to
    // 1023 and 4 in the next block give 1024 + 3 + 1 = 1028.
    int32_t matched = 0;
    for (int64_t position = 0; position < limit;) {
        const int32_t count = limit - position < kScanBlock ? static_cast<int32_t>(limit - position) : kScanBlock;
        if (!reader.Read(block, count)) return -2;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t c = block[i];
            if (c == marker[matched]) {
                if (++matched == kSfxRarMarkerSize) return position + i + 1;
            } else {
                // The failing byte may itself begin the marker, as the second R in "RRar!" does.
                // Falling back to 1 or 0 is enough because the marker's first byte does not occur
                // again in it.
                matched = c == marker[0] ? 1 : 0;
            }
        }
        position += count;
    }
    return -1;
}

void ParseFileHeader(const uint8_t* bytes, int64_t position, SfxRarFileHeader* header) {
    for (int32_t i = 0; i < kSfxRarFileHeaderSize; ++i) header->fixed[i] = bytes[i];
    header->position = position;
    header->headCrc = ReadLe16(bytes);
    header->flags = ReadLe16(bytes + 3);
    header->headSize = ReadLe16(bytes + 5);
    // Values from 0x80000000 up turn negative here, 0xFFFFFFFF becoming -1, which
    // NextRarFileHeader refuses for the packed size.
    header->packSize = static_cast<int32_t>(ReadLe32(bytes + 7));
    header->unpSize = static_cast<int32_t>(ReadLe32(bytes + 11));
    header->hostOs = bytes[15];
    header->fileCrc = ReadLe32(bytes + 16);
    header->ftime = ReadLe32(bytes + 20);
    header->unpVer = bytes[24];
    header->method = bytes[25];
    header->nameSize = ReadLe16(bytes + 26);
    header->attr = ReadLe32(bytes + 28);
}

}  // namespace

bool IsRarDirectory(const SfxRarFileHeader& header) {
    if (header.unpSize != 0) return false;
    if ((header.attr & kDirectoryAttribute) != 0 && header.hostOs < kFirstNonDosHost) return true;
    // All three bits are needed: flags 0x00E0 pass, 0x00C0 do not.
    return header.unpVer == kUnpackVersion20 && (header.flags & kSfxRarDirectoryFlags) == kSfxRarDirectoryFlags;
}

bool RarHeaderCrcMatches(SfxReader& reader, const SfxRarFileHeader& header, const uint8_t* name) {
    uint32_t reg = UpdateCrc32Register(0xFFFFFFFFu, header.fixed + kCrcCoveredFrom,
                                       kSfxRarFileHeaderSize - kCrcCoveredFrom);
    reg = UpdateCrc32Register(reg, name, header.nameSize);
    if (static_cast<uint16_t>(~reg) == header.headCrc) return true;
    // Later writers cover the fields behind the name (times, salt) too.
    uint8_t block[kScanBlock];
    // Goes on with the same register, so nothing is read twice. This needs the reader right behind
    // the name, and left cannot be negative because NextRarFileHeader has checked headSize against
    // the name.
    for (int32_t left = header.headSize - kSfxRarFileHeaderSize - header.nameSize; left > 0;) {
        const int32_t count = left < kScanBlock ? left : kScanBlock;
        if (!reader.Read(block, count)) return false;
        reg = UpdateCrc32Register(reg, block, static_cast<size_t>(count));
        left -= count;
    }
    return static_cast<uint16_t>(~reg) == header.headCrc;
}

SfxRarStatus FindRarArchive(SfxReader& reader, const uint8_t* marker, bool checkIntegrity, uint32_t expectedIntegrity,
                            SfxRarArchive* archive) {
    const int64_t markerEnd = ScanForMarker(reader, marker);
    if (markerEnd == -1) return kSfxRarNoArchive;
    if (markerEnd < 0) return kSfxRarDamaged;
    if (checkIntegrity) {
        uint32_t integrity = 0;
        // The marker itself is outside the sum: its end less 7 is its start. The scan has moved
        // the reader, which is why the prefix is read again from 0.
        if (!CrcOfPrefix(reader, markerEnd - kSfxRarMarkerSize, &integrity)) return kSfxRarDamaged;
        if (integrity != expectedIntegrity) return kSfxRarStubDamaged;
    }
    uint8_t main[kMainHeaderSize];
    if (!ReadAt(reader, markerEnd, main, kMainHeaderSize)) return kSfxRarDamaged;
    const int32_t headSize = ReadLe16(main + 5);
    const int64_t next = markerEnd + headSize;
    if (headSize < kMainHeaderSize || next > reader.Size()) return kSfxRarDamaged;
    archive->solid = (ReadLe16(main + 3) & kSfxRarSolidArchive) != 0;
    // Steps by the stored header size, not by the 13 bytes read, so a longer main header is
    // skipped whole. It may equal the file size: the walks then end at once without a member.
    archive->firstBlock = next;
    return kSfxRarOk;
}

SfxRarStatus NextRarFileHeader(SfxReader& reader, int64_t* position, SfxRarFileHeader* header) {
    const int64_t size = reader.Size();
    uint8_t bytes[kSfxRarFileHeaderSize];
    for (int64_t at = *position;;) {
        // Only a block chain that ends exactly at the file's end is a normal finish; 1 to 6 stray
        // bytes make the next read fail and count as damage.
        if (at == size) return kSfxRarEnd;
        if (!ReadAt(reader, at, bytes, kBlockHeaderSize)) return kSfxRarDamaged;
        const int32_t headSize = ReadLe16(bytes + 5);
        // Also guarantees progress: a header size of 0 with nothing added would keep the loop at
        // the same offset forever.
        if (headSize < kBlockHeaderSize) return kSfxRarDamaged;
        if (bytes[2] == kFileHeaderType) {
            if (headSize < kSfxRarFileHeaderSize) return kSfxRarDamaged;
            if (!reader.Read(bytes + kBlockHeaderSize, kSfxRarFileHeaderSize - kBlockHeaderSize)) {
                return kSfxRarDamaged;
            }
            ParseFileHeader(bytes, at, header);
            // Sizes read from the file may point anywhere: the name must lie
            // inside the header, the data inside the file.
            if (headSize < kSfxRarFileHeaderSize + header->nameSize || header->packSize < 0 || header->End() > size) {
                return kSfxRarDamaged;
            }
            *position = at;
            return kSfxRarOk;
        }
        int64_t added = 0;
        if ((ReadLe16(bytes + 3) & kLongBlockFlag) != 0) {
            if (headSize < kLongBlockHeaderSize || !reader.Read(bytes + kBlockHeaderSize, 4)) return kSfxRarDamaged;
            // Widened from unsigned 32 bits, so it cannot be negative and next always lies beyond
            // at. A block at 1000 with an 11-byte header and 500 added bytes leads to 1511.
            added = ReadLe32(bytes + kBlockHeaderSize);
        }
        const int64_t next = at + headSize + added;
        if (next > size) return kSfxRarDamaged;
        at = next;
    }
}

SfxRarStatus SumRarSizes(SfxReader& reader, SfxRarWalkHost& host, const SfxRarArchive& archive, int64_t* total) {
    *total = 0;
    for (int64_t position = archive.firstBlock;;) {
        if (!host.Pump()) return kSfxRarStopped;
        SfxRarFileHeader header;
        const SfxRarStatus status = NextRarFileHeader(reader, &position, &header);
        if (status == kSfxRarEnd) return kSfxRarOk;
        if (status != kSfxRarOk) return status;
        // A negative size is left out so that it cannot lower the total; DecodeRarMember refuses
        // such a member as damaged.
        if (header.unpSize > 0) *total += header.unpSize;
        position = header.End();
    }
}

SfxRarStatus WalkRarMembers(SfxReader& reader, SfxRarWalkHost& host, const SfxRarArchive& archive,
                            uint8_t* nameBuffer) {
    for (int64_t position = archive.firstBlock;;) {
        if (!host.Pump()) return kSfxRarStopped;
        SfxRarFileHeader header;
        const SfxRarStatus status = NextRarFileHeader(reader, &position, &header);
        if (status == kSfxRarEnd) return kSfxRarOk;
        if (status != kSfxRarOk) return status;
        // The buffer cannot overflow, since nameSize is 16 bits wide and kSfxRarNameMax is 0xFFFF.
        // The read relies on the reader standing right behind the fixed part.
        if (!reader.Read(nameBuffer, header.nameSize) || !RarHeaderCrcMatches(reader, header, nameBuffer)) {
            return kSfxRarDamaged;
        }
        // The CRC check may stop behind the name or at the header's end, so the data start is set
        // explicitly for the host.
        if (!reader.Seek(header.DataStart())) return kSfxRarDamaged;
        host.Member(header, nameBuffer);
        // The order matters: a solid archive ends here before the host is asked, as its later
        // members build on the output of the failed one.
        if (host.Stopped() && (archive.solid || !host.ContinueAfterFailure())) return kSfxRarStopped;
        // Taken from the header, so it does not matter how much of the data the host has read.
        position = header.End();
    }
}
