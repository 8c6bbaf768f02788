/*
 * Lays out the bytes of a new, empty archive in a buffer the caller supplies. EmptyArchiveSize
 * works out the exact length for a type and name length, and BuildEmptyArchive asks it first, so a
 * refused request leaves the buffer untouched. Formats without a name are copied or zeroed in
 * place, while ARJ and GZIP have builders of their own. GzipStoredName makes the name that goes
 * into a GZIP header.
 */
#include "fs/empty_archive_bytes.h"

#include <cstring>

#include "foundation/paths.h"
#include "foundation/text_table.h"

namespace {

constexpr int kTextTarExtension = 777;  // "TAR"
constexpr int kTextTarSuffix = 778;     // ".tar"

// ARJ: header id, basic header, CRC, empty extended header, end header.
constexpr uint8_t kArjHeaderId[2] = {0x60, 0xEA};
constexpr int32_t kArjFirstHeaderSize = 30;
constexpr uint8_t kArjVersion = 6;
constexpr uint8_t kArjMinimumVersion = 1;
constexpr uint8_t kArjPathSeparatorFlag = 0x10;
constexpr uint8_t kArjMainHeaderType = 2;
// Fixed bytes around the name: id, basic size, first header, name end and
// empty comment, CRC, extended size, end header.
constexpr int32_t kArjFixedBytes = 2 + 2 + kArjFirstHeaderSize + 2 + 4 + 2 + 4;

// RAR: the marker block and a main header without flags.
constexpr uint8_t kRarEmpty[20] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00, 0xCF, 0x90, 0x73,
                                   0x00, 0x00, 0x0D, 0x00, 0, 0, 0, 0, 0, 0};

// ZIP: the end-of-central-directory record.
constexpr int32_t kZipEndRecordBytes = 22;
constexpr int32_t kZipDirectoryOffsetAt = 16;

constexpr int32_t kTarBlockBytes = 512;

// GZIP: header with the name flag, then (after the name) a deflate stream
// of one 512-byte zero block, its CRC-32 and its size.
constexpr uint8_t kGzipHead[4] = {0x1F, 0x8B, 0x08, 0x08};
constexpr int32_t kGzipHeadBytes = 10;
constexpr uint8_t kGzipTail[16] = {0x63, 0x60, 0x18, 0x05, 0x23, 0x19, 0x00, 0x00,
                                   0x78, 0x75, 0xAA, 0xB2, 0x00, 0x02, 0x00, 0x00};

// Low byte first, whatever the processor's own byte order: 0xEA60 is stored as 60 EA. Bits above
// the low 16 are dropped.
void PutWord(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void PutDword(uint8_t* at, uint32_t value) {
    PutWord(at, value & 0xFFFF);
    PutWord(at + 2, value >> 16);
}

int32_t BuildArj(const EmptyArchiveInfo& info, uint8_t* out) {
    const int32_t n = info.nameLength;
    out[0] = kArjHeaderId[0];
    out[1] = kArjHeaderId[1];
    // The size counts the 30 fixed bytes, the name and two zero bytes, but not the id or this
    // word. A 5-byte name gives 37, in an archive of 51 bytes.
    PutWord(out + 2, uint32_t(n + 32));
    uint8_t* header = out + 4;
    memset(header, 0, kArjFirstHeaderSize);
    header[0] = kArjFirstHeaderSize;
    header[1] = kArjVersion;
    header[2] = kArjMinimumVersion;
    header[4] = kArjPathSeparatorFlag;
    header[6] = kArjMainHeaderType;
    PutWord(header + 8, info.dosTime);
    PutWord(header + 10, info.dosDate);
    uint8_t* after = header + kArjFirstHeaderSize;
    if (n > 0) memcpy(after, info.name, size_t(n));
    after[n] = 0;      // end of the name
    after[n + 1] = 0;  // empty comment
    uint8_t* tail = after + n + 2;
    // The CRC covers exactly the bytes the size word counts, so it must follow the last write to
    // them.
    PutDword(tail, UpdateArchiveCrc32(0, header, kArjFirstHeaderSize + n + 2));
    PutWord(tail + 4, 0);
    tail[6] = kArjHeaderId[0];
    tail[7] = kArjHeaderId[1];
    PutWord(tail + 8, 0);
    return int32_t(tail + 10 - out);
}

int32_t BuildGzip(const EmptyArchiveInfo& info, uint8_t* out) {
    memcpy(out, kGzipHead, sizeof kGzipHead);
    PutDword(out + 4, info.unixTime);
    out[8] = 0;  // no extra flags
    out[9] = 0;  // made on FAT
    uint8_t* name = out + kGzipHeadBytes;
    if (info.nameLength > 0) memcpy(name, info.name, size_t(info.nameLength));
    name[info.nameLength] = 0;
    memcpy(name + info.nameLength + 1, kGzipTail, sizeof kGzipTail);
    return kGzipHeadBytes + info.nameLength + 1 + int32_t(sizeof kGzipTail);
}

}  // namespace

// Inverting on entry undoes the inversion on return, which lets a result be fed back in. A count
// of 0 returns crc unchanged.
uint32_t UpdateArchiveCrc32(uint32_t crc, const uint8_t* bytes, int32_t count) {
    crc = ~crc;
    for (int32_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        // Subtracting the low bit from 0 gives all ones or zero, so the polynomial is mixed in
        // only when the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

int32_t EmptyArchiveSize(int32_t type, int32_t nameLength) {
    // Tested for every type, so a length of 513 is refused even for a ZIP, which stores no name.
    if (nameLength < 0 || nameLength > kEmptyArchiveMaxName) return -1;
    switch (type) {
    case kEmptyArj:
        return kArjFixedBytes + nameLength;
    case kEmptyRar:
        return int32_t(sizeof kRarEmpty);
    case kEmptyZip:
        return kZipEndRecordBytes;
    case kEmptyLha:
        return 1;
    case kEmptyTar:
        return kTarBlockBytes;
    case kEmptyGzip:
        return kGzipHeadBytes + nameLength + 1 + int32_t(sizeof kGzipTail);
    default:
        return -1;
    }
}

int32_t BuildEmptyArchive(int32_t type, const EmptyArchiveInfo& info, uint8_t* out, int32_t capacity) {
    const int32_t size = EmptyArchiveSize(type, info.nameLength);
    // The builders check no bounds themselves, so every refusal has to happen here.
    if (size < 0 || size > capacity || (info.nameLength > 0 && info.name == nullptr)) return -1;
    switch (type) {
    case kEmptyArj:
        return BuildArj(info, out);
    case kEmptyRar:
        memcpy(out, kRarEmpty, sizeof kRarEmpty);
        return size;
    case kEmptyZip:
        memset(out, 0, kZipEndRecordBytes);
        out[0] = 'P';
        out[1] = 'K';
        out[2] = 0x05;
        out[3] = 0x06;
        // With no members the directory is empty and starts where the end record does: 1000 behind
        // a 1000-byte stub, 0 without one.
        PutDword(out + kZipDirectoryOffsetAt, info.zipRecordOffset);
        return size;
    case kEmptyLha:
        out[0] = 0;  // the end mark
        return size;
    case kEmptyTar:
        memset(out, 0, kTarBlockBytes);
        return size;
    case kEmptyGzip:
        return BuildGzip(info, out);
    default:
        return -1;
    }
}

RcString GzipStoredName(const RcString& archiveName) {
    int32_t baseLength = archiveName.length;
    // Stops at the last backslash, so a dot in a directory name is not taken for an extension.
    for (int32_t i = archiveName.length - 1; i >= 0 && archiveName.text[i] != '\\'; --i) {
        if (archiveName.text[i] == '.') {
            baseLength = i;
            break;
        }
    }
    RcString base = archiveName.Mid(0, baseLength);
    RcString inner = GetExtension(base);
    inner.ToUpper();
    // A.TAR.GZ leaves A.TAR, which is returned as it is; A.GZ leaves A and becomes A.tar. The
    // upper-casing makes a.tar.gz match too.
    const bool namesTar = inner.Equals(GetText(kTextTarExtension));
    inner.Release();
    if (namesTar) return base;
    RcString stored = ConcatStr(base, GetText(kTextTarSuffix));
    base.Release();
    return stored;
}
