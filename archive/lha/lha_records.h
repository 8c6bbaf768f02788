#pragma once
#include <cstdint>

#include "archive/stored_place.h"
// The byte-level reading of LHA headers (levels 0, 1 and 2 with their
// extended headers) and the search for the first header behind a program
// in front. Free of Windows so that the native build fuzzes the same code
// the archive class runs.

constexpr int32_t kLhaFixedBytes = 21;
constexpr int32_t kLhaLevelOffset = 20;
constexpr int32_t kLhaMethodBytes = 5;
// The first header must start within this many bytes of the file.
constexpr int64_t kLhaScanLimit = 98311;
// Every header fits this many bytes (a 16-bit length plus the fixed part).
constexpr int32_t kLhaMaxHeaderBytes = 0x10000 + kLhaFixedBytes;
constexpr int32_t kLhaNoField = -1;
constexpr uint8_t kLhaOsIdNew = 'M';
// No particular system: the OS id of a header that had none.
constexpr uint8_t kLhaOsIdGeneric = 0;
constexpr uint8_t kLhaDosEndOfFile = 0x1A;

enum LhaExtendedType : uint8_t {
    kLhaExtCommon = 0x00,
    kLhaExtFileName = 0x01,
    kLhaExtDirectory = 0x02,
    kLhaExtAttributes = 0x40,
    kLhaExtLargeSizes = 0x42,
    kLhaExtUnicodeName = 0x44,
    kLhaExtUnixMode = 0x50,
    kLhaExtUnixTime = 0x54,
};
constexpr uint8_t kLhaOsIdUnix = 'U';
constexpr uint8_t kLhaOsIdOs9 = 'K';
// The owner's write bit of a Unix mode, and of an OS-9 mode, which OS-9's
// writers store in the same extended header.
constexpr int32_t kLhaUnixOwnerWrite = 0200;
constexpr int32_t kLhaOs9OwnerWrite = 0x02;

enum LhaMethod : int32_t {
    kLhaMethodLh0 = 0,
    kLhaMethodLh1 = 1,
    kLhaMethodLh2 = 2,
    kLhaMethodLh3 = 3,
    kLhaMethodLh4 = 4,
    kLhaMethodLh5 = 5,
    kLhaMethodLh6 = 6,
    kLhaMethodLh7 = 7,
    kLhaMethodLzs = 8,
    kLhaMethodLz5 = 9,
    kLhaMethodLz4 = 10,
    kLhaMethodOther = 11,
    kLhaMethodDirectory = 12,
};

enum LhaHeaderVerdict : int32_t {
    kLhaHeaderRead = 0,
    kLhaHeaderEnd = 1,   // the list ends here without error
    kLhaHeaderBad = 2,
};

struct LhaHeader {
    int32_t length;           // bytes of the whole header
    int32_t level;            // the layout it was read in (0, 1, 2)
    uint8_t levelByte;        // offset 20 as read
    uint8_t method[kLhaMethodBytes];
    uint64_t packedSize;
    uint64_t unpackedSize;
    uint32_t timeStamp;       // DOS time and date (levels 0, 1) or Unix seconds (level 2)
    bool unixTime;
    // A Unix extension's modification time (UTC seconds) and mode, which
    // stand before the fields above; timeStamp and attributes stay as
    // stored, to be written back.
    bool extensionTime;
    uint32_t extensionSeconds;
    int32_t unixMode;         // or kLhaNoField
    uint8_t attributes;
    int32_t crc;              // CRC-16 of the data, or kLhaNoField
    int32_t osId;             // or kLhaNoField
    int32_t information;      // the byte of a 6-byte common header, or kLhaNoField
    int32_t extraOffset;      // extra base bytes within the header
    int32_t extraLength;
    // The name in UTF-16 (little-endian units) within the header, which
    // takes the place of the stored name when shown; 0 bytes when none.
    int32_t wideNameOffset;
    int32_t wideNameLength;
    // Stored path as read: directory part (separators '/') then the name.
    // The name is as stored (it may hold a zero byte); the directory part
    // is confined below the target and ends in '/' when not empty.
    uint8_t path[2 * 0x10000];
    int32_t pathLength;
    // The extended headers the reader does not interpret, each whole: its
    // 16-bit size S, the type byte and S - 3 data bytes.
    uint8_t kept[0x10000];
    int32_t keptLength;
    int32_t directoryLength;
    bool confined;            // confinement changed the directory part
    bool directory;           // -lhd-
};

// Reads the header at bytes[0 .. available). The verdict; *header filled
// for kLhaHeaderRead. The work is bounded by the header's own length.
int32_t ReadLhaHeader(const uint8_t* bytes, int64_t available, LhaHeader* header);
// The method number of a method id.
int32_t LhaMethodOf(const uint8_t* method);
// The id (kLhaMethodBytes bytes) of a method number below kLhaMethodOther,
// or of kLhaMethodDirectory.
const uint8_t* LhaMethodId(int32_t method);
// The 8-bit wrapping sum of the bytes.
uint8_t LhaHeaderSum(const uint8_t* bytes, int32_t count);
// The offset of the first header in prefix (the file's first bytes, up to
// kLhaScanLimit + kLhaMaxHeaderBytes of them), or -1. A candidate is tried
// at every "-" pair that lies wholly within kLhaScanLimit bytes.
int64_t FindLhaStart(const uint8_t* prefix, int64_t available, LhaHeader* scratch);
// Whether bytes begin like a header: the dashes of a method id in place.
bool LhaMethodShapeAt(const uint8_t* bytes, int64_t available);
// The name part of a header's path as shown: up to a zero byte.
int32_t LhaShownNameLength(const LhaHeader& header);

// What a header is built from: a member's fields and its place ('/'
// separators).
struct LhaHeaderFields : StoredPlace {
    int32_t level;            // 0, 1 or 2
    uint8_t levelByte;        // written at offset 20
    uint8_t method[kLhaMethodBytes];
    bool directory;
    uint64_t packedSize;
    uint64_t unpackedSize;
    uint32_t timeStamp;       // DOS time | date << 16 (levels 0, 1), Unix seconds (level 2)
    uint8_t attributes;
    int32_t crc;              // or kLhaNoField
    int32_t osId;             // or kLhaNoField
    int32_t information;      // or kLhaNoField
    const uint8_t* extra;     // extra base bytes (levels 0, 1)
    int32_t extraLength;
    const uint8_t* kept;      // kept extended headers (as LhaHeader::kept)
    int32_t keptLength;
};

// Lays the header out in out (kLhaMaxHeaderBytes bytes), with its sum and
// header CRC: its length, or -1 when a length or size field cannot hold
// what it must or the name would read back as another path (a separator
// byte in it). A level-0 header whose path or length byte would overflow,
// or whose name needs a directory header, is laid out at level 1.
int32_t BuildLhaHeader(const LhaHeaderFields& fields, uint8_t* out);
