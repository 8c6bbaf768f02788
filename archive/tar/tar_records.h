#pragma once
#include <cstdint>
// The 512-byte header block of a TAR member: its numeric fields (octal
// text), the checksum and the stored path. Free of Windows so that the
// native build fuzzes it.

constexpr int32_t kTarBlockSize = 512;
constexpr int32_t kTarNameOffset = 0;
constexpr int32_t kTarNameSize = 100;
constexpr int32_t kTarModeOffset = 100;
constexpr int32_t kTarUidOffset = 108;
constexpr int32_t kTarGidOffset = 116;
constexpr int32_t kTarIdSize = 8;
constexpr int32_t kTarSizeOffset = 124;
constexpr int32_t kTarSizeSize = 12;
constexpr int32_t kTarTimeOffset = 136;
constexpr int32_t kTarTimeSize = 12;
constexpr int32_t kTarChecksumOffset = 148;
constexpr int32_t kTarChecksumSize = 8;
constexpr int32_t kTarTypeOffset = 156;
constexpr int32_t kTarLinkOffset = 157;
constexpr int32_t kTarLinkSize = 100;
constexpr int32_t kTarMagicOffset = 257;
constexpr int32_t kTarPrefixOffset = 345;
constexpr int32_t kTarPrefixSize = 155;
// Longest stored path the program writes itself (the name field with its zero).
constexpr int32_t kTarMaxNewPath = 99;
// Longest path read: prefix, '/', name.
constexpr int32_t kTarMaxPath = kTarPrefixSize + 1 + kTarNameSize;
// Longest path or link target a long-name header or a pax record may give.
constexpr int32_t kTarMaxLongPath = 4096;
// GNU's old sparse layout: the real size, and the flag of a further block
// of map entries behind the header (and behind each such block).
constexpr int32_t kTarGnuRealSizeOffset = 483;
constexpr int32_t kTarGnuExtendedOffset = 482;
constexpr int32_t kTarGnuExtensionBlockFlag = 504;
// Largest size the 11 octal digits of the size field hold (8 GiB - 1).
constexpr int64_t kTarMaxMemberSize = 077777777777LL;

constexpr uint8_t kTarTypeFile = '0';
constexpr uint8_t kTarTypeHardLink = '1';
constexpr uint8_t kTarTypeSymbolicLink = '2';
constexpr uint8_t kTarTypeDirectory = '5';
// Headers that other programs put in front of a member to describe it:
// GNU long name and long link name, pax extended attributes (of the next
// member, or global ones that apply to all that follow).
constexpr uint8_t kTarTypeGnuLongName = 'L';
constexpr uint8_t kTarTypeGnuLongLink = 'K';
constexpr uint8_t kTarTypePaxHeader = 'x';
constexpr uint8_t kTarTypePaxGlobal = 'g';
// GNU's volume label and its old sparse member.
constexpr uint8_t kTarTypeGnuLabel = 'V';
constexpr uint8_t kTarTypeGnuSparse = 'S';

constexpr uint32_t kTarNewFileMode = 0666;
constexpr uint32_t kTarNewDirectoryMode = 0777;

// Reads an octal field: leading white space skipped, then digits that fill
// the field or end at a zero byte or white space. A zero byte where the
// digits would begin reads as 0 (so does a field of zero bytes only). 1 and *value, or 0 when the field is invalid.
int ParseTarOctal(const uint8_t* field, int32_t width, uint64_t* value);
// Writes value right-aligned in octal, blanks on the left; withZero: the
// last byte is 0 and the one before a blank, else the last byte is a blank.
// 0 when the digits do not fit (the field is then all blanks).
int FormatTarOctal(uint64_t value, uint8_t* field, int32_t width, int withZero);
// Sum over the block with the checksum field counted as blanks, over
// unsigned and over signed bytes.
void TarHeaderChecksums(const uint8_t* block, uint32_t* unsignedSum, int32_t* signedSum);
// 1 when the stored checksum parses and equals either sum.
int TarChecksumMatches(const uint8_t* block);
// Stores the unsigned checksum (six digits, a zero byte, a blank).
void StoreTarChecksum(uint8_t* block);
int IsTarZeroBlock(const uint8_t* block);
// 1 for the ustar magic, whose prefix field holds the path's first part.
int HasTarPrefix(const uint8_t* block);
// The stored path: the whole name field up to its first zero (all 100
// bytes when there is none), behind the ustar prefix and a '/'. out holds
// kTarMaxPath bytes; the length.
int32_t ReadTarPath(const uint8_t* block, uint8_t* out);
// The link name field up to its first zero: its length (out holds
// kTarLinkSize bytes).
int32_t ReadTarLinkName(const uint8_t* block, uint8_t* out);

// What a pax extended header says of the member behind it.
struct TarPaxRecords {
    const uint8_t* path;       // "path", or null
    int32_t pathLength;
    const uint8_t* linkPath;   // "linkpath", or null
    int32_t linkPathLength;
    const uint8_t* sparseName; // "GNU.sparse.name", or null
    int32_t sparseNameLength;
    bool hasSize;              // "size"
    uint64_t size;
    bool hasMtime;             // "mtime" (whole seconds; before 1970 reads as 0)
    uint64_t mtime;
    bool sparse;               // any "GNU.sparse." record
    bool hasRealSize;          // "GNU.sparse.size" or "GNU.sparse.realsize"
    uint64_t realSize;
};
// Reads the records ("LENGTH key=value\n") of a pax header's data; the
// pointers point into data. 0 when a record is malformed (the records
// before it are kept).
int ParseTarPaxRecords(const uint8_t* data, int32_t count, TarPaxRecords* out);
