#pragma once
#include <cstdint>

#include "sfx/runtime/sfx_reader.h"
// The LHA self-extractor's header reader and archive scan, free of Windows:
// member headers of levels 0, 1 and 2 with their extended headers, the
// search for the first header on a 512-byte boundary within the first
// 64 KB, and the step from one member to the next. Every step moves forward
// and stays inside the file, so every walk ends.

// The largest legal header: a level 2 header's 16-bit total size, or a
// level 1 base header with extended headers up to that running offset. The
// buffer holds it and a terminator behind it.
constexpr int32_t kSfxLhaHeaderMax = 0xFFFF;
constexpr int32_t kSfxLhaHeaderBuffer = kSfxLhaHeaderMax + 1;

// The data CRC of a header that has none.
constexpr int32_t kSfxLhaNoCrc = -1;

// An MS-DOS date of 1980-01-01 with time 0: the stamp of a level 2 time
// that cannot be converted.
constexpr uint32_t kSfxLhaFallbackStamp = 0x00210000u;

// One member header as read. dir and name point into the buffer the header
// was read into; dir ends with its separator ('\', '/' or 0xFF) when given.
struct SfxLhaHeader {
    uint8_t method[3];           // the id's letters between the dashes ("lh5")
    int64_t packedSize;          // signed: a negative size is damage
    int64_t unpackedSize;
    int64_t headerLength;        // bytes of the header in the file
    uint32_t dosStamp;           // MS-DOS date (high word) and time (low word)
    uint32_t unixTime;           // level 2: seconds since 1970 (UTC)
    bool hasUnixTime;            // level 2: dosStamp is still to be made from unixTime
    uint8_t attribute;
    uint8_t level;
    bool directory;              // made as a directory, not extracted
    int32_t dataCrc;             // CRC-16, or kSfxLhaNoCrc
    const uint8_t* dir;
    int32_t dirLength;
    const uint8_t* name;
    int32_t nameLength;
};

enum SfxLhaStatus : int32_t {
    kSfxLhaOk = 0,
    kSfxLhaEnd,             // no header: the archive ends here
    kSfxLhaDamaged,         // "The archive is damaged."
    kSfxLhaNoArchive,       // "Cannot find the LHA archive."
    kSfxLhaStubDamaged,     // "The self-extracting archive is damaged."
    kSfxLhaStopped,         // the host stopped the walk
};

// Reads the header at the reader's position into buffer (kSfxLhaHeaderBuffer
// bytes): kSfxLhaOk, kSfxLhaEnd (a 0 byte, a Ctrl-Z or too few bytes left)
// or kSfxLhaDamaged.
SfxLhaStatus ReadLhaHeader(SfxReader& reader, uint8_t* buffer, SfxLhaHeader* header);

// A directory: a "-lhd-" member, or a nameless empty one with a path.
bool IsLhaDirectory(const SfxLhaHeader& header);
// A Unix link ("-lhd-" with "name|target"): extracted as an empty file.
bool IsLhaLink(const SfxLhaHeader& header);

// Where the member behind the header at position starts; false when the
// step would not move forward inside the file (a negative or too large
// packed size).
bool NextLhaMember(const SfxReader& reader, int64_t position, const SfxLhaHeader& header, int64_t* next);

struct SfxLhaStart {
    int64_t start = 0;      // the first member to extract (a first "!" skipped)
    bool empty = false;     // the file ends with a 0 byte where an archive was sought
};

// Scans the 512-byte boundaries of the first 64 KB for the first header.
// With checkIntegrity the CRC-32 of the bytes before it must be
// expectedIntegrity (else kSfxLhaStubDamaged).
SfxLhaStatus FindLhaArchive(SfxReader& reader, uint8_t* buffer, bool checkIntegrity, uint32_t expectedIntegrity,
                            SfxLhaStart* found);
