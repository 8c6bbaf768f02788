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
constexpr int32_t kTarMagicOffset = 257;
constexpr int32_t kTarPrefixOffset = 345;
constexpr int32_t kTarPrefixSize = 155;
// Longest stored path the program writes itself (the name field with its zero).
constexpr int32_t kTarMaxNewPath = 99;
// Longest path read: prefix, '/', name.
constexpr int32_t kTarMaxPath = kTarPrefixSize + 1 + kTarNameSize;
// Largest size the 11 octal digits of the size field hold (8 GiB - 1).
constexpr int64_t kTarMaxMemberSize = 077777777777LL;

constexpr uint8_t kTarTypeFile = '0';
constexpr uint8_t kTarTypeDirectory = '5';
// Headers that other programs put in front of a member to describe it:
// GNU long name and long link name, pax extended attributes.
constexpr uint8_t kTarTypeGnuLongName = 'L';
constexpr uint8_t kTarTypeGnuLongLink = 'K';
constexpr uint8_t kTarTypePaxHeader = 'x';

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
