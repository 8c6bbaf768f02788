/*
 * Turns raw RAR bytes into header structs and sets of fields back into header bytes, with no file
 * access and no state kept between calls. The readers tell a header that is cut short from one
 * that cannot be, so a caller can fetch more bytes and ask again. Reading finds out which CRC form
 * a header matches and records it, and building writes the form its fields name. Between the two
 * directions, small functions derive directory state, window size and shown attributes from parsed
 * values.
 */
#include "archive/rar/rar_records.h"

#include <cstring>

#include "archive/codec/crc.h"
#include "foundation/system/byte_order.h"

const uint8_t kRarMarker[kRarMarkerBytes] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};

namespace {

// The CRC field fills the first two bytes of a header, so the sum starts behind it.
constexpr int32_t kCrcStart = 2;
constexpr int32_t kDosReadOnly = 0x01;
constexpr int32_t kDosDirectory = 0x10;
constexpr uint32_t kUnixOwnerWrite = 0200;
constexpr int32_t kSmallestDictionary = 0x10000;
constexpr int32_t kDictionaryShift = 5;
// Dictionary bits 0x00 to 0x80: 64 KB to 1 MB.
constexpr int32_t kLargestDictionaryCode = 4;

}  // namespace

int64_t FindRarMarker(const uint8_t* prefix, int64_t available) {
    // The last start tried is limit - 7: at the full 98311 bytes a marker may begin at 98304 at
    // the latest. Fewer than 7 bytes give no start at all, and -1.
    const int64_t limit = available < kRarScanLimit ? available : kRarScanLimit;
    // A mismatch restarts the match at the mismatching byte; the marker's
    // first byte occurs in it only once, so a plain compare at each start
    // finds the same first marker.
    for (int64_t at = 0; at + kRarMarkerBytes <= limit; ++at) {
        if (prefix[at] == kRarMarker[0] && memcmp(prefix + at, kRarMarker, kRarMarkerBytes) == 0) return at;
    }
    return -1;
}

int32_t ReadRarBlockHead(const uint8_t* bytes, int64_t available, RarBlockHead* head) {
    if (available < kRarBlockBytes) return kRarHeaderShort;
    head->crc = ReadLe16(bytes);
    head->type = bytes[2];
    head->flags = ReadLe16(bytes + 3);
    head->size = ReadLe16(bytes + 5);
    head->addedSize = 0;
    if (head->flags & kRarBlockLong) {
        // The added size counts as part of the header, so a long block needs a size of 11 or more.
        // A smaller size is bad even when the bytes end early.
        if (head->size < kRarLongBlockBytes) return kRarHeaderBad;
        if (available < kRarLongBlockBytes) return kRarHeaderShort;
        head->addedSize = ReadLe32(bytes + kRarBlockBytes);
    } else if (head->size < kRarBlockBytes) {
        return kRarHeaderBad;
    }
    // Summed in 64 bits, since an added size near 4 GiB plus the header passes 32 bits. Size 11
    // with 100 added bytes gives 111.
    head->total = static_cast<int64_t>(head->size) + head->addedSize;
    return kRarHeaderRead;
}

uint16_t RarHeaderCrc(const uint8_t* header, int32_t size, int32_t fixedLength, int32_t form) {
    // For a file header fixedLength includes the name; both ends must be at least 2, which the
    // readers ensure by checking sizes first.
    const int32_t end = form == kRarCrcWholeHeader ? size : fixedLength;
    return static_cast<uint16_t>(ComputeCrc32(header + kCrcStart, static_cast<size_t>(end - kCrcStart)) & 0xFFFF);
}

int32_t RarCrcFormOf(const uint8_t* header, int32_t size, int32_t fixedLength) {
    const uint16_t stored = ReadLe16(header);
    if (RarHeaderCrc(header, size, fixedLength, kRarCrcFixedFields) == stored) return kRarCrcFixedFields;
    // With size equal to fixedLength both forms cover the same bytes, so a second sum could not
    // match either, and such a header always counts as the fixed form.
    if (size != fixedLength && RarHeaderCrc(header, size, fixedLength, kRarCrcWholeHeader) == stored) {
        return kRarCrcWholeHeader;
    }
    return -1;
}

int32_t ReadRarMainHeader(const uint8_t* bytes, int64_t available, RarMainHeader* header) {
    if (available < kRarMainBytes) return kRarHeaderShort;
    // Filled in before any verdict on the size: WalkRar takes header->size after a short verdict
    // to know how much to read.
    header->crc = ReadLe16(bytes);
    header->flags = ReadLe16(bytes + 3);
    header->size = ReadLe16(bytes + 5);
    if (bytes[2] != kRarBlockMain || header->size < kRarMainBytes) return kRarHeaderBad;
    if (available < header->size) return kRarHeaderShort;
    header->crcForm = RarCrcFormOf(bytes, header->size, kRarMainBytes);
    return header->crcForm < 0 ? kRarHeaderBad : kRarHeaderRead;
}

int32_t ReadRarFileHeader(const uint8_t* bytes, int64_t available, RarFileHeader* header) {
    if (available < kRarFileFixedBytes) return kRarHeaderShort;
    header->crc = ReadLe16(bytes);
    header->flags = ReadLe16(bytes + 3);
    header->size = ReadLe16(bytes + 5);
    header->packedSize = ReadLe32(bytes + 7);
    header->unpackedSize = ReadLe32(bytes + 11);
    header->host = bytes[15];
    header->dataCrc = ReadLe32(bytes + 16);
    header->dosTime = ReadLe32(bytes + 20);
    header->version = bytes[24];
    header->method = bytes[25];
    header->nameLength = ReadLe16(bytes + 26);
    header->attributes = ReadLe32(bytes + 28);
    if (bytes[2] != kRarBlockFile) return kRarHeaderBad;
    // A 5-byte name ends at 37; with a header size of 45, that leaves 8 extra bytes.
    const int32_t nameEnd = kRarFileFixedBytes + header->nameLength;
    if (header->size < kRarFileFixedBytes || nameEnd > header->size) return kRarHeaderBad;
    if (header->flags & kRarFileLargeSizes) return kRarHeaderBad;
    // Must come before the CRC and the name search, which both read beyond the 32 fixed bytes.
    if (available < header->size) return kRarHeaderShort;
    header->crcForm = RarCrcFormOf(bytes, header->size, nameEnd);
    if (header->crcForm < 0) return kRarHeaderBad;
    // A stored name of "a.txt", a zero and 3 more bytes has nameLength 9 but shownNameLength 5.
    // Without a zero the two are equal.
    const void* zero = memchr(bytes + kRarFileFixedBytes, 0, header->nameLength);
    header->shownNameLength = zero == nullptr ? header->nameLength
                                              : static_cast<int32_t>(static_cast<const uint8_t*>(zero) -
                                                                     (bytes + kRarFileFixedBytes));
    header->extraLength = header->size - nameEnd;
    return kRarHeaderRead;
}

bool RarIsDirectory(const RarFileHeader& header) {
    if (header.packedSize != 0) return false;
    if (header.host <= kRarHostWin32 && (header.attributes & kDosDirectory)) return true;
    // All three dictionary bits set mean a directory, not a window size.
    return header.version == kRarUnpackVersion20 && (header.flags & kRarFileDictionaryMask) == kRarFileDirectory;
}

int32_t RarDictionaryBytes(const RarFileHeader& header) {
    if (header.version != kRarUnpackVersion20) return 0;
    // Bits 0x60 give code 3, and 64 KB shifted left by 3 is 512 KB. Codes 5 to 7 name no window
    // and give 0.
    const int32_t code = (header.flags & kRarFileDictionaryMask) >> kDictionaryShift;
    return code <= kLargestDictionaryCode ? kSmallestDictionary << code : 0;
}

int32_t RarShownAttributes(uint8_t host, uint32_t attributes, bool directory) {
    int32_t shown = 0;
    if (host <= kRarHostWin32) {
        shown = static_cast<int32_t>(attributes & 0xFF);
    } else if (host == kRarHostUnix) {
        // A Unix mode's bits mean nothing as DOS bits: a plain file would
        // show as a system file, a directory as a read-only label.
        shown = (attributes & kUnixOwnerWrite) ? 0 : kDosReadOnly;
    }
    // The caller's verdict decides the directory bit in both directions: 0x20 becomes 0x30 for a
    // directory, and a stray 0x10 is cleared for a file. Hosts above Unix show no other bit.
    return directory ? shown | kDosDirectory : shown & ~kDosDirectory;
}

int32_t RarFileHeaderLength(const RarFileFields& fields) {
    // Added in 64 bits so that large lengths cannot overflow before the comparison. Name and extra
    // bytes together may take 65503.
    const int64_t length = static_cast<int64_t>(kRarFileFixedBytes) + fields.directoryLength + fields.nameLength +
                           fields.nameTailLength + fields.extraLength;
    return length > kRarMaxHeaderBytes ? -1 : static_cast<int32_t>(length);
}

int32_t BuildRarFileHeader(const RarFileFields& fields, uint8_t* out) {
    const int32_t length = RarFileHeaderLength(fields);
    if (length < 0) return -1;
    const int32_t nameLength = fields.directoryLength + fields.nameLength + fields.nameTailLength;
    out[2] = kRarBlockFile;
    // The long flag is forced because the packed size at offset 7 is what ReadRarBlockHead reads
    // as the added size; without it the block's total would leave out the data.
    WriteLe16(out + 3, fields.flags | kRarBlockLong);
    WriteLe16(out + 5, static_cast<uint32_t>(length));
    WriteLe32(out + 7, fields.packedSize);
    WriteLe32(out + 11, fields.unpackedSize);
    out[15] = fields.host;
    WriteLe32(out + 16, fields.dataCrc);
    WriteLe32(out + 20, fields.dosTime);
    out[24] = fields.version;
    out[25] = fields.method;
    WriteLe16(out + 26, static_cast<uint32_t>(nameLength));
    WriteLe32(out + 28, fields.attributes);
    uint8_t* at = out + kRarFileFixedBytes;
    // Empty parts are skipped, so their pointers may be null, which memcpy does not allow even for
    // zero bytes.
    if (fields.directoryLength > 0) memcpy(at, fields.directoryPath, static_cast<size_t>(fields.directoryLength));
    at += fields.directoryLength;
    if (fields.nameLength > 0) memcpy(at, fields.name, static_cast<size_t>(fields.nameLength));
    at += fields.nameLength;
    if (fields.nameTailLength > 0) memcpy(at, fields.nameTail, static_cast<size_t>(fields.nameTailLength));
    at += fields.nameTailLength;
    if (fields.extraLength > 0) memcpy(at, fields.extra, static_cast<size_t>(fields.extraLength));
    // Has to come last: the sum runs over the bytes written above, in the whole-header form to the
    // end of the extra bytes.
    WriteLe16(out, RarHeaderCrc(out, length, kRarFileFixedBytes + nameLength, fields.crcForm));
    return length;
}
