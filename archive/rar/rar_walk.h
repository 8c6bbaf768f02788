#pragma once
#include <cstdint>

#include "archive/archive_byte_source.h"
#include "archive/rar/rar_records.h"
// The walk over a RAR file, free of Windows so that the program's open path
// and the native fuzzer run the same code: the marker (a program may stand
// in front of it), the main header, then block after block up to the end of
// the file, each file header with its data skipped and every other block
// reported whole. Every size is checked against the file before the walk
// moves on; a walk always ends, since each step moves forward by at least
// a block head.

// A file header as found: header.size bytes at bytes (valid during the
// call), lying at offset, its data right behind it.
struct RarWalkFile {
    RarFileHeader header;
    const uint8_t* bytes;
    int64_t offset;
};

// A block that is no file header: total bytes at offset.
struct RarWalkBlock {
    uint8_t type;
    int64_t offset;
    int64_t total;
};

class RarWalkSink {
public:
    virtual ~RarWalkSink() = default;
    // Each returns 0 to stop the walk (the sink has said why).
    // The main header's size bytes, after the marker at markerOffset.
    virtual int OnMain(const RarMainHeader& header, const uint8_t* bytes, int64_t markerOffset) = 0;
    virtual int OnBlock(const RarWalkBlock& block) = 0;
    virtual int OnFile(const RarWalkFile& file) = 0;
};

enum RarWalkResult : int32_t {
    kRarWalkDone = 0,
    kRarWalkNoMarker = 1,   // not a RAR file (of the versions read here)
    kRarWalkDamaged = 2,    // a header or size that cannot be
    kRarWalkStopped = 3,    // the sink said stop
    kRarWalkReadFailed = 4,
};

// The buffer the walk reads into: the marker's search range or a header.
constexpr int32_t kRarWalkBufferBytes = static_cast<int32_t>(kRarScanLimit) + kRarMaxHeaderBytes;

// Walks the file of source with buffer (kRarWalkBufferBytes bytes).
int32_t WalkRar(ArchiveByteSource* source, uint8_t* buffer, RarWalkSink* sink);
