#pragma once
#include <cstdint>

#include "foundation/system/byte_order.h"
// The fixed fields of the ZIP records as little-endian bytes, read in one
// place for the program's archive class and for the self-extractor stub:
// header-only, without Windows and without the C runtime (the stub has
// none). The records' signatures are not checked here: each reader checks
// them its own way (the stub must not carry them as constants), then reads
// the fields behind them.

constexpr int32_t kZipLocalHeaderSize = 30;
constexpr int32_t kZipCentralHeaderSize = 46;
// A data descriptor without its signature: CRC, packed size, size.
constexpr int32_t kZipDescriptorFieldsSize = 12;

// Byte offsets of the fields that are read or rewritten in place when a
// whole archive is copied record by record (self-extracting programs,
// spanning over disks, joining a spanned set), counted from each record's
// signature.
constexpr int32_t kZipLocalFlagsAt = 6;
constexpr int32_t kZipLocalPackedSizeAt = 18;
constexpr int32_t kZipLocalSizeAt = 22;
constexpr int32_t kZipLocalNameLengthAt = 26;
constexpr int32_t kZipLocalExtraLengthAt = 28;
constexpr int32_t kZipCentralPackedSizeAt = 20;
constexpr int32_t kZipCentralSizeAt = 24;
constexpr int32_t kZipCentralNameLengthAt = 28;
constexpr int32_t kZipCentralExtraLengthAt = 30;
constexpr int32_t kZipCentralCommentLengthAt = 32;
constexpr int32_t kZipCentralDiskStartAt = 34;
constexpr int32_t kZipCentralLocalOffsetAt = 42;
constexpr int32_t kZipEndDiskAt = 4;
constexpr int32_t kZipEndCentralDiskAt = 6;
constexpr int32_t kZipEndEntriesOnDiskAt = 8;
constexpr int32_t kZipEndEntriesAt = 10;
constexpr int32_t kZipEndCentralSizeAt = 12;
constexpr int32_t kZipEndCentralOffsetAt = 16;
constexpr int32_t kZipEndCommentLengthAt = 20;

// General-purpose flag bits.
constexpr uint16_t kZipFlagEncrypted = 0x0001;
constexpr uint16_t kZipFlagDescriptor = 0x0008;
constexpr uint16_t kZipFlagUtf8 = 0x0800;

// Host systems (high byte of version made by) that store MS-DOS attribute
// bits.
constexpr uint8_t kZipHostDos = 0;
constexpr uint8_t kZipHostNtfs = 11;

// The all-ones value of a 32-bit field that marks the 64-bit extension.
constexpr uint32_t kZipExtensionMarker = 0xFFFFFFFFu;
// The extra-field block of the 64-bit extension, and the size of every
// block's id and length.
constexpr uint16_t kZipExtensionExtraId = 0x0001;
constexpr int32_t kZipExtraBlockHeaderSize = 4;

// The fields both headers hold, in the same order: behind the local
// header's signature and behind the central header's version made by.
struct ZipSharedFields {
    uint16_t versionNeeded;
    uint16_t flags;
    uint16_t method;
    uint16_t time;
    uint16_t date;
    uint32_t crc;
    uint32_t packedSize;
    uint32_t size;
    uint16_t nameLength;
    uint16_t extraLength;
};
// Where that run starts in each header.
constexpr int32_t kZipLocalSharedOffset = 4;
constexpr int32_t kZipCentralSharedOffset = 6;

struct ZipLocalHeader : ZipSharedFields {};

// The field the central header holds in front of the shared run.
struct ZipCentralLead {
    uint16_t versionMadeBy;
};

struct ZipCentralHeader : ZipCentralLead, ZipSharedFields {
    uint16_t commentLength;
    uint16_t diskStart;
    uint16_t internalAttributes;
    uint32_t externalAttributes;
    uint32_t localOffset;
};

struct ZipDescriptor {
    uint32_t crc;
    uint32_t packedSize;
    uint32_t size;
};

// The shared run; b points at its first byte.
inline void ReadZipSharedFields(const uint8_t* b, ZipSharedFields* out) {
    out->versionNeeded = ReadLe16(b);
    out->flags = ReadLe16(b + 2);
    out->method = ReadLe16(b + 4);
    out->time = ReadLe16(b + 6);
    out->date = ReadLe16(b + 8);
    out->crc = ReadLe32(b + 10);
    out->packedSize = ReadLe32(b + 14);
    out->size = ReadLe32(b + 18);
    out->nameLength = ReadLe16(b + 22);
    out->extraLength = ReadLe16(b + 24);
}

// The fields of a local header; b holds its kZipLocalHeaderSize bytes,
// signature first.
inline void ReadZipLocalFields(const uint8_t* b, ZipLocalHeader* out) {
    ReadZipSharedFields(b + kZipLocalSharedOffset, out);
}

// The fields of a central header; b holds its kZipCentralHeaderSize bytes,
// signature first.
inline void ReadZipCentralFields(const uint8_t* b, ZipCentralHeader* out) {
    out->versionMadeBy = ReadLe16(b + 4);
    ReadZipSharedFields(b + kZipCentralSharedOffset, out);
    out->commentLength = ReadLe16(b + 32);
    out->diskStart = ReadLe16(b + 34);
    out->internalAttributes = ReadLe16(b + 36);
    out->externalAttributes = ReadLe32(b + 38);
    out->localOffset = ReadLe32(b + 42);
}

// The fields of a data descriptor; b holds its kZipDescriptorFieldsSize
// bytes behind any signature.
inline void ReadZipDescriptorFields(const uint8_t* b, ZipDescriptor* out) {
    out->crc = ReadLe32(b);
    out->packedSize = ReadLe32(b + 4);
    out->size = ReadLe32(b + 8);
}

// A local header whose sizes carry the markers of the 64-bit extension.
inline bool ZipLocalNeedsExtension(const ZipLocalHeader& h) {
    return h.packedSize == kZipExtensionMarker || h.size == kZipExtensionMarker;
}
