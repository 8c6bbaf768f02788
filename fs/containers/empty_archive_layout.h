#pragma once
#include <cstdint>
// The bytes of an empty archive of each format the program writes, so that
// a new archive file opens as an empty archive in the program and in the
// formats' own tools. The layouts belong to the archive engine, which
// registers them at start-up; the layer only writes what they give, so it
// needs no archive code. No streams, no windows.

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

// The empty archive of one format.
struct EmptyArchiveLayout {
    // Its length for a stored name of nameLength bytes (at most
    // kEmptyArchiveMaxName).
    int32_t (*size)(int32_t nameLength);
    // Writes it into out, which holds size(info.nameLength) bytes.
    void (*build)(const EmptyArchiveInfo& info, uint8_t* out);
};

// Makes layout the one of type; null takes it away. The layout must stay
// alive while it is set.
void SetEmptyArchiveLayout(int32_t type, const EmptyArchiveLayout* layout);

// The number of bytes of the empty archive; -1 for an unknown type, a type
// without a layout or a name longer than kEmptyArchiveMaxName.
int32_t EmptyArchiveSize(int32_t type, int32_t nameLength);
// Writes the empty archive into out (capacity bytes); its length, or -1
// when the size is -1, the name missing or the capacity too small.
int32_t BuildEmptyArchive(int32_t type, const EmptyArchiveInfo& info, uint8_t* out, int32_t capacity);
