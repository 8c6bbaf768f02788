#pragma once
#include <cstdint>

#include "archive/stored_place.h"
// The byte-level reading and building of ARJ headers: the search for the
// main header (a program may stand in front), local headers with their
// extended headers, and the end marker. Free of Windows so that the native
// build fuzzes the same code the archive class runs.
//
// A header: id 0x60 0xEA, a 16-bit basic size, the basic header (30 fixed
// bytes and extra data, the stored path and the comment, each ended by a
// zero), its CRC-32, then extended headers (16-bit size, data, CRC-32) ended
// by a size of 0. A basic size of 0 is the end marker.

constexpr uint8_t kArjIdFirst = 0x60;
constexpr uint8_t kArjIdSecond = 0xEA;
constexpr int32_t kArjFirstHeaderBytes = 30;
// The smallest basic header: the fixed bytes and two terminating zeros.
constexpr int32_t kArjMinBasicSize = kArjFirstHeaderBytes + 2;
// arj's own limit for a basic header.
constexpr int32_t kArjMaxBasicSize = 2600;
// The main header must start within this many bytes of the file.
constexpr int64_t kArjScanLimit = 0x18002;
// Id, size, CRC: the bytes around a basic header.
constexpr int32_t kArjHeaderFrameBytes = 8;
constexpr int32_t kArjEndMarkerBytes = 4;
// All extended headers of one header together: a bound on what is kept.
constexpr int32_t kArjMaxExtendedBytes = 0x10000;
constexpr int32_t kArjMaxHeaderBytes = kArjHeaderFrameBytes + kArjMaxBasicSize + kArjMaxExtendedBytes;

enum ArjFlags : uint8_t {
    kArjFlagGarbled = 0x01,
    kArjFlagVolume = 0x04,      // main header: the archive is one of a set
    kArjFlagContinues = 0x04,   // member: goes on in the next volume
    kArjFlagContinued = 0x08,   // member: began in the previous volume
    kArjFlagSlashes = 0x10,     // the stored path uses '/'
    kArjFlagBackup = 0x20,
};

enum ArjFileType : uint8_t {
    kArjTypeBinary = 0,
    kArjTypeText = 1,
    kArjTypeMain = 2,
    kArjTypeDirectory = 3,
    kArjTypeLabel = 4,
};

enum ArjHost : uint8_t {
    kArjHostDos = 0,
    kArjHostUnix = 2,
};

// arj on Unix stores the time as Unix seconds and the mode as a Unix mode.
inline bool ArjHostIsUnix(uint8_t host) { return host == kArjHostUnix; }

enum ArjHeaderVerdict : int32_t {
    kArjHeaderRead = 0,
    kArjHeaderEnd = 1, // the end marker
    kArjHeaderBad = 2,
};

// The fixed fields of a basic header that a member keeps.
struct ArjFixedFields {
    uint8_t version;
    uint8_t minVersion;
    uint8_t host;
    uint8_t flags;
    uint8_t method;
    uint8_t fileType;
    uint8_t garbleModifier;
    uint32_t timeStamp;       // DOS time | date << 16, or Unix seconds (Unix host)
    uint32_t packedSize;
    uint32_t unpackedSize;
    uint32_t crc;
    uint16_t fileMode;        // DOS attributes, or a Unix mode (host 2)
    uint16_t hostData;
};

struct ArjHeader : ArjFixedFields {
    int32_t basicSize;
    int32_t length;           // the whole header with its extended headers
    uint8_t firstSize;
    uint16_t namePosition;
    // Offsets within the header bytes.
    int32_t extraOffset;
    int32_t extraLength;
    int32_t commentOffset;
    int32_t commentLength;
    int32_t extendedOffset;   // the extended headers without the final size 0
    int32_t extendedLength;
    // The stored path with '/' separators, its directory part confined
    // below the target and ending in '/' when not empty, then the name.
    uint8_t path[kArjMaxBasicSize];
    int32_t pathLength;
    int32_t directoryLength;
    bool confined;            // confinement changed the directory part
};

// Reads the header at bytes[0 .. available). The verdict; *header filled
// for kArjHeaderRead. The work is bounded by the header's own length.
int32_t ReadArjHeader(const uint8_t* bytes, int64_t available, ArjHeader* header);
// The offset of the main header in prefix (the file's first bytes, up to
// kArjScanLimit + kArjMaxHeaderBytes of them), or -1. fileSize: the whole
// file's, since the header and 12 bytes behind it must fit. Each candidate
// that fails is passed by its id only, and the CRC work is bounded.
int64_t FindArjMainHeader(const uint8_t* prefix, int64_t available, int64_t fileSize, ArjHeader* scratch);

// What a header is built from; its place with '/' separators.
struct ArjHeaderFields : ArjFixedFields, StoredPlace {
    const uint8_t* extra;
    int32_t extraLength;
    const uint8_t* comment;
    int32_t commentLength;
    const uint8_t* extended; // as ArjHeader's, without the final size 0
    int32_t extendedLength;
};

// The bytes BuildArjHeader writes for these fields, or -1 when the basic
// header would pass kArjMaxBasicSize (or an extended part is too long).
int32_t ArjHeaderLength(const ArjHeaderFields& fields);
// Lays the header out in out (ArjHeaderLength bytes, at most
// kArjMaxHeaderBytes) with its CRC: its length, or -1 as above.
int32_t BuildArjHeader(const ArjHeaderFields& fields, uint8_t* out);
