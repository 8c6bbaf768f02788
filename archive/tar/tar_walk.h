#pragma once
#include <cstdint>

#include "archive/archive_byte_source.h"
#include "archive/tar/tar_records.h"
// The walk over a TAR file's headers: each member's header block, its path
// (confined so that it cannot leave the target) and where its data lie.
// Free of Windows so that the native build fuzzes the same code the
// archive class runs.

struct TarWalkMember {
    int64_t headerOffset;
    const uint8_t* block;       // the header block as read
    uint8_t* path;              // stored path, '/' separators, confined; no final '/'
    int32_t pathLength;
    int32_t prefixLength;       // directory part including its final '/'
    bool directory;
    bool hidden;                // "." or ".../." or an empty path: kept, not listed
    bool confined;              // confinement changed the path
    uint64_t size;              // the size field
    uint64_t mtime;
    int64_t dataBytes;          // data blocks behind the header (0 for directories)
};

class TarWalkSink {
public:
    virtual ~TarWalkSink() = default;
    // 0 stops the walk (the sink has set its reason).
    virtual int OnMember(const TarWalkMember& member) = 0;
};

enum TarWalkVerdict : int32_t {
    kTarWalkRead = 0,
    kTarWalkStopped = 1,
    kTarWalkNotTar = 2,
};

struct TarWalkResult {
    int64_t endOffset;    // the first zero block, or the file end
    int64_t size;         // of the container
};

int32_t WalkTar(ArchiveByteSource& source, TarWalkSink& sink, TarWalkResult* result);
// The data blocks of a member of this size: directories have none.
int64_t TarDataBytes(uint64_t size, bool directory);
