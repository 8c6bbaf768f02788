#pragma once
#include <cstdint>

#include "archive/codec/rar/rar_codec.h"
#include "archive/stored_place.h"
// The byte-level reading and building of RAR headers (format versions 1.5
// and 2.0): the marker, the main header, the 7-byte head every later block
// starts with, and the file header. Free of Windows so that the native
// build fuzzes the same code the archive class runs.
//
// Header CRCs come in two forms: the low 16 bits of the CRC-32 over the
// fixed fields and the name (what the 1.5 and 2.0 tools write), or over
// the whole header with its extra bytes (what later tools write). Either
// is accepted, and a header built again gets the form it was read in.

constexpr int32_t kRarMarkerBytes = 7;
extern const uint8_t kRarMarker[kRarMarkerBytes];
// The marker must end within this many bytes of the file (a program may
// stand in front of it).
constexpr int64_t kRarScanLimit = 98311;
constexpr int32_t kRarMainBytes = 13;
constexpr int32_t kRarBlockBytes = 7;
// A block head with its 32-bit added size.
constexpr int32_t kRarLongBlockBytes = 11;
constexpr int32_t kRarFileFixedBytes = 32;
// Header sizes are 16-bit fields.
constexpr int32_t kRarMaxHeaderBytes = 0xFFFF;
// Sizes are 32-bit fields.
constexpr int64_t kRarMaxMemberSize = 0xFFFFFFFFll;

enum RarBlockType : uint8_t {
    kRarBlockMain = 0x73,
    kRarBlockFile = 0x74,
    kRarBlockComment = 0x75,
    kRarBlockRecovery = 0x78,
    kRarBlockEnd = 0x7B,
};

enum RarMainFlag : uint16_t {
    kRarMainVolume = 0x01,
    kRarMainComment = 0x02,
    kRarMainLocked = 0x04,
    kRarMainSolid = 0x08,
    kRarMainRecovery = 0x40,
};

enum RarFileFlag : uint16_t {
    kRarFileSplitBefore = 0x01,
    kRarFileSplitAfter = 0x02,
    kRarFileEncrypted = 0x04,
    kRarFileComment = 0x08,
    kRarFileSolid = 0x10,
    kRarFileDictionaryMask = 0xE0,
    kRarFileDirectory = 0xE0,
    // High halves of the sizes follow the fixed fields (later tools, 4 GiB
    // and more): beyond what the 32-bit fields hold.
    kRarFileLargeSizes = 0x100,
    kRarBlockLong = 0x8000,
};

enum RarHost : uint8_t {
    kRarHostDos = 0,
    kRarHostOs2 = 1,
    kRarHostWin32 = 2,
    kRarHostUnix = 3,
};

enum RarCrcForm : int32_t {
    kRarCrcFixedFields = 0,  // fixed fields (and the name) only
    kRarCrcWholeHeader = 1,  // every byte of the header
};

enum RarHeaderVerdict : int32_t {
    kRarHeaderRead = 0,
    kRarHeaderShort = 1,  // the bytes end inside the header
    kRarHeaderBad = 2,
};

// The 7 bytes every block after the marker starts with, and its length.
struct RarBlockHead {
    uint16_t crc;
    uint8_t type;
    uint16_t flags;
    uint16_t size;
    uint32_t addedSize;  // 0 without kRarBlockLong
    int64_t total;       // size + added size
};

struct RarMainHeader {
    uint16_t crc;
    uint16_t flags;
    uint16_t size;
    int32_t crcForm;
};

struct RarFileHeader {
    uint16_t crc;
    uint16_t flags;
    uint16_t size;
    uint32_t packedSize;
    uint32_t unpackedSize;
    uint8_t host;
    uint32_t dataCrc;
    uint32_t dosTime;  // time in the low 16 bits, date in the high
    uint8_t version;
    uint8_t method;
    uint16_t nameLength;
    uint32_t attributes;
    int32_t crcForm;
    // The name as shown: up to a zero byte (a Unicode form follows it).
    int32_t shownNameLength;
    // The bytes behind the name (a comment, a salt, times).
    int32_t extraLength;
};

// The offset of the marker in prefix (the file's first bytes), or -1 when
// it does not end within kRarScanLimit bytes.
int64_t FindRarMarker(const uint8_t* prefix, int64_t available);
// The head of the block at bytes: kRarHeaderRead, kRarHeaderShort or
// kRarHeaderBad (a size below the head's own length).
int32_t ReadRarBlockHead(const uint8_t* bytes, int64_t available, RarBlockHead* head);
// The main header (bytes hold its whole size, available of them):
// kRarHeaderBad for a wrong type, a size below 13 or a CRC of neither form.
int32_t ReadRarMainHeader(const uint8_t* bytes, int64_t available, RarMainHeader* header);
// The file header (bytes hold its whole size): kRarHeaderBad for a name
// past the header's size, large sizes or a CRC of neither form.
int32_t ReadRarFileHeader(const uint8_t* bytes, int64_t available, RarFileHeader* header);
// The form of a header's CRC (fixedLength bytes cover the fixed form), or
// -1 when neither matches.
int32_t RarCrcFormOf(const uint8_t* header, int32_t size, int32_t fixedLength);
// The header CRC in the given form.
uint16_t RarHeaderCrc(const uint8_t* header, int32_t size, int32_t fixedLength, int32_t form);

// A file header's member is a directory: no data and either the DOS
// directory attribute (hosts up to Win32) or the directory's dictionary
// bits (version 2.0).
bool RarIsDirectory(const RarFileHeader& header);
// The window a version-2.0 member needs (64 KB to 1 MB); 0 for others.
int32_t RarDictionaryBytes(const RarFileHeader& header);
// The DOS attributes shown for stored ones: DOS bits up to Win32, a Unix
// mode read as read-only when the owner may not write (nothing else).
int32_t RarShownAttributes(uint8_t host, uint32_t attributes, bool directory);

// What a file header is built from: the fields, and the place ('\'
// separators) of the stored path, then what followed its zero byte, then
// the bytes behind the name.
struct RarFileFields : StoredPlace {
    uint16_t flags;
    uint32_t packedSize;
    uint32_t unpackedSize;
    uint8_t host;
    uint32_t dataCrc;
    uint32_t dosTime;
    uint8_t version;
    uint8_t method;
    uint32_t attributes;
    int32_t crcForm;
    const uint8_t* nameTail;
    int32_t nameTailLength;
    const uint8_t* extra;
    int32_t extraLength;
};

// The length of the header built from fields, or -1 beyond kRarMaxHeaderBytes.
int32_t RarFileHeaderLength(const RarFileFields& fields);
// Lays the header out in out (kRarMaxHeaderBytes bytes) with its CRC: its
// length, or -1 when it would not fit the 16-bit size.
int32_t BuildRarFileHeader(const RarFileFields& fields, uint8_t* out);
