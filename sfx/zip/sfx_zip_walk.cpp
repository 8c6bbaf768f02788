/*
 * Finds a ZIP archive inside a larger file and walks its headers through an SfxReader. SumZipSizes
 * steps from the first local header over the members to the central directory and gives its
 * position, which WalkZipCentral needs to hand the entries to its host. LocateZipMemberData goes
 * from such an entry back to its packed bytes. All of them move the one position of the reader, so
 * headers are sought by absolute position. Positions are 64-bit sums, which 32-bit sizes from the
 * file cannot wrap.
 */
#include "sfx/zip/sfx_zip_walk.h"

#include "archive/codec/crc.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr int32_t kScanBlock = 1024;
constexpr uint8_t kSignatureP = 'P';
constexpr uint8_t kSignatureK = 'K';
constexpr int32_t kSignatureSize = 4;
constexpr int32_t kDescriptorFields = kZipDescriptorFieldsSize;
constexpr int32_t kSignedDescriptor = kDescriptorFields + kSignatureSize;
constexpr uint32_t kVolumeLabelAttribute = 0x08;
constexpr uint32_t kDirectoryAttribute = 0x10;
constexpr uint8_t kNameSeparator = '/';
// "PK\6\6": the 64-bit end record that comes before the locator and the
// end record of a ZIP64 archive.
constexpr uint8_t kZip64EndMark = 6;

// The CRC-32 of [from, to), read again block by block.
bool CrcOfRange(SfxReader& reader, int64_t from, int64_t to, uint32_t* crc) {
    uint8_t block[kScanBlock];
    uint32_t reg = 0xFFFFFFFFu;
    if (!reader.Seek(from)) return false;
    while (from < to) {
        int32_t count = to - from < kScanBlock ? static_cast<int32_t>(to - from) : kScanBlock;
        if (!reader.Read(block, count)) return false;
        reg = UpdateCrc32Register(reg, block, static_cast<size_t>(count));
        from += count;
    }
    *crc = ~reg;
    return true;
}

bool ReadAt(SfxReader& reader, int64_t position, uint8_t* dest, int32_t count) {
    return reader.Seek(position) && reader.Read(dest, count);
}

// Whether the extra field [from, from + length) holds the 64-bit extension's
// block; false also when it cannot be read (the walk finds that itself).
bool HasZip64Extra(SfxReader& reader, int64_t from, int32_t length) {
    const int64_t end = from + length;
    uint8_t block[kZipExtraBlockHeaderSize];
    // A block is an id, a 16-bit data length and the data: with 5 data bytes, from moves on by 4 +
    // 5 = 9. It grows with every block, so the loop ends; a tail shorter than a block header is
    // ignored.
    while (from + kZipExtraBlockHeaderSize <= end) {
        if (!ReadAt(reader, from, block, kZipExtraBlockHeaderSize)) return false;
        if (ReadLe16(block) == kZipExtensionExtraId) return true;
        from += kZipExtraBlockHeaderSize + ReadLe16(block + 2);
    }
    return false;
}

bool IsZip64End(const uint8_t* bytes) {
    // Its last two bytes are equal, so IsZipSignature, which wants the second one higher, cannot
    // match it.
    return bytes[0] == kSignatureP && bytes[1] == kSignatureK && bytes[2] == kZip64EndMark &&
           bytes[3] == kZip64EndMark;
}

}  // namespace

bool IsZipSignature(const uint8_t* bytes, uint8_t mark) {
    // The last two bytes of these signatures are consecutive, so one mark names the pair: 3 stands
    // for PK\3\4.
    return bytes[0] == kSignatureP && bytes[1] == kSignatureK && bytes[2] == mark && bytes[3] == mark + 1;
}

namespace {

bool IsDosHost(const SfxZipCentral& entry) {
    // The high byte of versionMadeBy names the host system; only for these two are the external
    // attributes read as DOS attributes.
    const uint8_t host = static_cast<uint8_t>(entry.versionMadeBy >> 8);
    return host == kZipHostDos || host == kZipHostNtfs;
}

}  // namespace

bool IsZipVolumeLabel(const SfxZipCentral& entry) {
    return (entry.externalAttributes & kVolumeLabelAttribute) != 0 && IsDosHost(entry) && entry.packedSize == 0;
}

bool IsZipDirectory(const SfxZipCentral& entry, const uint8_t* name) {
    // A final '/' decides alone. The attribute counts only for an entry without data, so one that
    // is marked as a directory but has content is still extracted as a file.
    if (entry.nameLength > 0 && name[entry.nameLength - 1] == kNameSeparator) return true;
    return (entry.externalAttributes & kDirectoryAttribute) != 0 && IsDosHost(entry) &&
           entry.size == 0 && entry.packedSize == 0;
}

SfxZipStatus FindZipSignature(SfxReader& reader, int64_t from, uint8_t first, uint8_t second, int64_t* found,
                              uint32_t* integrity) {
    uint8_t block[kScanBlock];
    if (!reader.Seek(from)) return kSfxZipDamaged;
    int64_t position = from;
    const int64_t size = reader.Size();
    // The number of signature bytes matched so far. It outlives the block, so a signature split
    // between two reads is found: with position 1024 and i 1, start is 1022.
    int32_t state = 0;
    uint8_t pairFirst = 0;
    while (position < size) {
        int32_t count = size - position < kScanBlock ? static_cast<int32_t>(size - position) : kScanBlock;
        if (!reader.Read(block, count)) return kSfxZipDamaged;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t c = block[i];
            if (state == 3 && c == pairFirst + 1) {
                const int64_t start = position + i - 3;
                // The CRC covers the bytes from the search's start up to the signature, without
                // it. The reads have moved the reader on, so the Seek below puts it back on the
                // signature.
                if (integrity != nullptr && !CrcOfRange(reader, from, start, integrity)) return kSfxZipDamaged;
                if (!reader.Seek(start)) return kSfxZipDamaged;
                *found = start;
                return kSfxZipOk;
            }
            // P restarts the match from any state, so PPK\3\4 is found at its second P.
            if (c == kSignatureP) {
                state = 1;
            } else if (state == 1 && c == kSignatureK) {
                state = 2;
            } else if (state == 2 && (c == first || c == second)) {
                pairFirst = c;
                state = 3;
            } else {
                state = 0;
            }
        }
        position += count;
    }
    return kSfxZipNoArchive;
}

namespace {

// A local header with a data descriptor: the descriptor is found by
// searching for the next header and accepted where its compressed size
// matches the distance. On kSfxZipOk *next is the header after it.
SfxZipStatus SkipDescribedData(SfxReader& reader, int64_t dataStart, int64_t* next, uint32_t* unpacked) {
    int64_t from = dataStart;
    for (;;) {
        int64_t signature = 0;
        SfxZipStatus status =
            FindZipSignature(reader, from, kSfxZipCentralMark, kSfxZipLocalMark, &signature, nullptr);
        if (status == kSfxZipNoArchive) return kSfxZipNoDescriptor;
        if (status != kSfxZipOk) return status;
        // Measured from the data's start and not from the last hit, because the descriptor states
        // the whole packed length. Packed data can contain a signature by chance, so a hit whose
        // descriptor does not fit is passed over.
        const int64_t distance = signature - dataStart;
        if (distance >= kDescriptorFields) {
            uint8_t fields[kSignedDescriptor];
            // With fewer than 16 bytes there is no room for the optional descriptor signature, so
            // only the 12 bytes of fields are read.
            const bool withSignature = distance >= kSignedDescriptor;
            const int32_t count = withSignature ? kSignedDescriptor : kDescriptorFields;
            if (!ReadAt(reader, signature - count, fields, count)) return kSfxZipDamaged;
            ZipDescriptor descriptor;
            ReadZipDescriptorFields(fields + count - kDescriptorFields, &descriptor);
            const int64_t compressed = descriptor.packedSize;
            // For 100 packed bytes the next header lies 112 bytes after the data's start, or 116
            // where the descriptor has its signature.
            if (distance == compressed + kDescriptorFields ||
                (withSignature && distance == compressed + kSignedDescriptor &&
                 IsZipSignature(fields, kSfxZipDescriptorMark))) {
                *unpacked = descriptor.size;
                *next = signature;
                return kSfxZipOk;
            }
        }
        from = signature + kSignatureSize;
    }
}

}  // namespace

SfxZipStatus SumZipSizes(SfxReader& reader, SfxZipWalkHost& host, bool checkIntegrity, uint32_t expectedIntegrity,
                         SfxZipSizes* sizes) {
    int64_t position = 0;
    uint32_t integrity = 0;
    // An archive without members starts with its end record, so that mark is searched for as well;
    // the loop below then ends at once with a total of 0.
    SfxZipStatus status = FindZipSignature(reader, 0, kSfxZipLocalMark, kSfxZipEndMark, &position,
                                           checkIntegrity ? &integrity : nullptr);
    if (status != kSfxZipOk) return status;
    if (checkIntegrity && integrity != expectedIntegrity) return kSfxZipStubDamaged;
    sizes->archiveStart = position;
    sizes->totalBytes = 0;
    const int64_t size = reader.Size();
    for (;;) {
        if (!host.Pump()) return kSfxZipStopped;
        uint8_t header[kZipLocalHeaderSize];
        // Only the signature is read first: an end record at the end of the file can be shorter
        // than a local header, and a full read would fail.
        if (!ReadAt(reader, position, header, kSignatureSize)) return kSfxZipDamaged;
        if (IsZipSignature(header, kSfxZipCentralMark) || IsZipSignature(header, kSfxZipEndMark)) break;
        int64_t next = 0;
        if (IsZipSignature(header, kSfxZipLocalMark)) {
            if (!reader.Read(header + kSignatureSize, kZipLocalHeaderSize - kSignatureSize)) return kSfxZipDamaged;
            ZipLocalHeader local;
            ReadZipLocalFields(header, &local);
            // Replaced by the descriptor's size where the flag below is set, as the local header
            // can hold 0 then.
            uint32_t unpacked = local.size;
            const int64_t extraStart = position + kZipLocalHeaderSize + local.nameLength;
            const int64_t dataStart = extraStart + local.extraLength;
            // The extension's extra block holds the real sizes, which this
            // stub does not read; sizes of 0xFFFFFFFF without it are damage.
            if (HasZip64Extra(reader, extraStart, local.extraLength)) return kSfxZipZip64;
            if (ZipLocalNeedsExtension(local)) return kSfxZipDamaged;
            if (dataStart > size) return kSfxZipDamaged;
            if ((local.flags & kZipFlagDescriptor) != 0) {
                status = SkipDescribedData(reader, dataStart, &next, &unpacked);
                if (status != kSfxZipOk) return status;
            } else {
                next = dataStart + local.packedSize;
            }
            sizes->totalBytes += unpacked;
        } else {
            // Bytes that are no known header are skipped up to the next central or local header.
            status = FindZipSignature(reader, position, kSfxZipCentralMark, kSfxZipLocalMark, &next, nullptr);
            if (status == kSfxZipNoArchive) return kSfxZipNoHeader;
            if (status != kSfxZipOk) return status;
        }
        // Sizes read from the file may point anywhere: only a step forward
        // inside the file is a step.
        if (next <= position || next > size) return kSfxZipDamaged;
        position = next;
    }
    sizes->centralStart = position;
    return kSfxZipOk;
}

SfxZipStatus WalkZipCentral(SfxReader& reader, SfxZipWalkHost& host, int64_t centralStart, uint8_t* nameBuffer) {
    int64_t position = centralStart;
    const int64_t size = reader.Size();
    uint8_t header[kZipCentralHeaderSize];
    for (;;) {
        if (!host.Pump()) return kSfxZipStopped;
        if (!ReadAt(reader, position, header, kSignatureSize)) return kSfxZipDamaged;
        if (!IsZipSignature(header, kSfxZipCentralMark)) break;
        if (!reader.Read(header + kSignatureSize, kZipCentralHeaderSize - kSignatureSize)) return kSfxZipDamaged;
        SfxZipCentral entry;
        ReadZipCentralFields(header, &entry);
        // The extra field is read only when one of the three fields holds the marker. Without the
        // extension the entry goes on to the host, and DecodeZipMember refuses a size of
        // 0xFFFFFFFF as negative.
        if ((entry.packedSize == kZipExtensionMarker || entry.size == kZipExtensionMarker ||
             entry.localOffset == kZipExtensionMarker) &&
            HasZip64Extra(reader, position + kZipCentralHeaderSize + entry.nameLength, entry.extraLength)) {
            return kSfxZipZip64;
        }
        // The length is used as read, so nameBuffer must hold the longest name a header can state.
        // No NUL is added.
        if (!ReadAt(reader, position + kZipCentralHeaderSize, nameBuffer, entry.nameLength)) return kSfxZipDamaged;
        host.Member(entry, nameBuffer);
        if (host.Stopped() && !host.ContinueAfterFailure()) return kSfxZipStopped;
        const int64_t next = position + kZipCentralHeaderSize + entry.nameLength + entry.extraLength +
                             entry.commentLength;
        if (next > size) return kSfxZipDamaged;
        position = next;
    }
    // Only the first four bytes of header belong to this record, so nothing past the signature may
    // be used here.
    if (IsZip64End(header)) return kSfxZipZip64;
    return IsZipSignature(header, kSfxZipEndMark) ? kSfxZipOk : kSfxZipDamaged;
}

SfxZipStatus LocateZipMemberData(SfxReader& reader, const SfxZipCentral& entry, int64_t* dataStart) {
    uint8_t header[kZipLocalHeaderSize];
    const int64_t offset = entry.localOffset;
    if (!ReadAt(reader, offset, header, kZipLocalHeaderSize)) return kSfxZipDamaged;
    if (!IsZipSignature(header, kSfxZipLocalMark)) return kSfxZipDamaged;
    ZipLocalHeader local;
    ReadZipLocalFields(header, &local);
    // The local header's own name and extra lengths count here, as they can differ from the
    // central ones. The packed size below comes from the central entry, since the local one can be
    // 0 when a descriptor follows.
    const int64_t start = offset + kZipLocalHeaderSize + local.nameLength + local.extraLength;
    if (start + static_cast<int64_t>(entry.packedSize) > reader.Size()) return kSfxZipDamaged;
    if (!reader.Seek(start)) return kSfxZipDamaged;
    *dataStart = start;
    return kSfxZipOk;
}
