#pragma once
#include <cstdint>

#include "foundation/rc_string.h"
// The bytes of an empty archive of each format the program writes, so that
// a new archive file opens as an empty archive in the program and in the
// formats' own tools. Pure byte layouts: no streams, no windows.

// Archive formats of a new archive, numbered as the new-container types.
enum EmptyArchiveType : int32_t {
    kEmptyArj = 0,
    kEmptyRar = 1,
    kEmptyZip = 2,
    kEmptyLha = 3,
    kEmptyTar = 4,
    kEmptyGzip = 5,  // a GZIP file holding an empty TAR archive
};
constexpr int32_t kEmptyArchiveTypeCount = 6;

// What the layouts take from the file they go into.
struct EmptyArchiveInfo {
    const char* name;         // ARJ: the archive's file name; GZIP: the stored name
    int32_t nameLength;
    uint16_t dosTime;         // ARJ: last-write time of the archive file
    uint16_t dosDate;
    uint32_t unixTime;        // GZIP: last-write time of the archive file
    uint32_t zipRecordOffset; // ZIP: where the end record starts (the stub's length)
};

// Longest name the layouts store; longer names are refused (ARJ limits its
// basic header, and no file name of the program is longer).
constexpr int32_t kEmptyArchiveMaxName = 512;

// The number of bytes of the empty archive; -1 for an unknown type or a
// name longer than kEmptyArchiveMaxName.
int32_t EmptyArchiveSize(int32_t type, int32_t nameLength);
// Writes the empty archive into out (capacity bytes); its length, or -1
// when the type is unknown, the name too long or the capacity too small.
int32_t BuildEmptyArchive(int32_t type, const EmptyArchiveInfo& info, uint8_t* out, int32_t capacity);

// The name a GZIP archive stores for the TAR file inside: the archive's
// name without its last extension, and unless what remains has the
// extension TAR (text 777), with ".tar" (text 778) appended.
[[nodiscard]] RcString GzipStoredName(const RcString& archiveName);

// CRC-32 (reflected, polynomial 0xEDB88320) as the archive formats store it;
// start with crc 0 and feed the result back in for more bytes.
uint32_t UpdateArchiveCrc32(uint32_t crc, const uint8_t* bytes, int32_t count);
