#pragma once
#include <cstdint>

#include "archive/archive_byte_source.h"
#include "archive/tar/tar_records.h"
// The walk over a TAR file's headers: each member's header block, its path
// (confined so that it cannot leave the target) and where its data lie.
// The headers other programs put in front of a member (GNU long names and
// link names, pax attributes) are read and applied to the member behind
// them: its path, link target, size and time. Free of Windows so that the
// native build fuzzes the same code the archive class runs.

// What a header stands for.
enum TarMemberKind : int32_t {
    kTarKindFile = 0,
    kTarKindDirectory = 1,
    kTarKindHardLink = 2,      // a copy of an earlier member (link holds its path)
    kTarKindSymbolicLink = 3,  // link holds the target as stored
    kTarKindSparse = 4,        // GNU sparse data (old layout or pax): size is the real size
    kTarKindExtension = 5,     // a header describing the next member (or all, 'g')
    kTarKindLabel = 6,         // GNU volume label
};

struct TarWalkMember {
    int64_t headerOffset;
    const uint8_t* block;       // the header block as read
    uint8_t* path;              // stored path, '/' separators, confined; no final '/'
    int32_t pathLength;
    int32_t prefixLength;       // directory part including its final '/'
    int32_t kind;               // TarMemberKind
    bool directory;
    bool hidden;                // "." or ".../." or an empty path, or not a member: kept, not listed
    bool confined;              // confinement changed the path
    bool dropped;               // a name of nothing but "." and ".." parts: kept, not listed, counted
    bool holdsPath;             // an extension header that gives its member's path
    uint64_t size;              // the member's size (a sparse member's real size)
    uint64_t mtime;
    int64_t dataBytes;          // bytes behind the header up to the next one
    const uint8_t* link;        // links: the target's path, confined as member paths are
    int32_t linkLength;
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
