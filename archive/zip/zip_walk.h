#pragma once
#include <cstdint>

#include "archive/archive_byte_source.h"
#include "archive/zip/zip_records.h"
// The byte-level reading of a ZIP file, free of any platform header so that
// the program's open path and the native fuzzer run the same code: the
// first signature (a stub may lie in front), the local headers in file
// order (data descriptors found by scanning, bytes between members
// skipped), the central directory with each header matched to its local
// header, and the end record. Every value read is checked before it is used
// as a length or an offset; stored names reach the caller already confined
// (no way out of the extraction target). The walk reports each member to a
// sink, which builds whatever it keeps.

// A local header as the walk found it. The header's CRC and sizes are
// those of the data descriptor for members that have one.
struct ZipWalkLocal {
    ZipLocalHeader header;
    int64_t headerOffset;
    int64_t extraOffset;  // header.extraLength bytes there
    int64_t dataStart;
    int32_t descriptorBytes;  // 0, 12 or 16
};

// A central header as the walk found it.
struct ZipWalkCentral {
    ZipCentralHeader header;
    int64_t headerOffset;
    int64_t extraOffset;    // header.extraLength bytes there
    int64_t commentOffset;  // header.commentLength bytes there
    int32_t localIndex;     // the local header it describes (in walk order)
    // Confining the stored name changed more than its separators.
    bool confined;
};

// A stored name after confinement: separators are '/', nothing climbs out,
// never empty. bytes has room for one more byte (a directory's '/').
struct ZipWalkName {
    uint8_t* bytes;
    int32_t length;
    int32_t prefixLength;  // the directory part (ZipNamePrefixLength)
};

class ZipWalkSink {
public:
    virtual ~ZipWalkSink() = default;
    // Each returns 0 to stop the walk (the sink has said why).
    virtual int OnLocal(const ZipWalkLocal& local, const ZipWalkName& name) = 0;
    virtual int OnCentral(const ZipWalkCentral& central, ZipWalkName& name) = 0;
};

struct ZipWalkResult {
    int64_t archiveStart;   // the first signature
    int64_t centralStart;   // behind the last local member
    int64_t endOffset;      // the end record
    ZipEndRecord end;
    int64_t trailingOffset;  // behind the end record
    int64_t trailingCount;   // bytes from there to the end of the file
    // 0 when the members do not follow one another exactly as a write-back
    // would place them (skipped bytes, data descriptors).
    int32_t headersInPlace;
    int32_t memberCount;
};

enum ZipWalkVerdict : int32_t {
    kZipWalkRead = 1,
    kZipWalkNotZip = 0,      // not a ZIP file the program reads
    kZipWalkStopped = -1,    // the sink stopped it
};

// Walks the whole file. kZipWalkRead with *result filled when every local
// header has its central header and the end record counts them all.
int32_t WalkZip(ArchiveByteSource& source, ZipWalkSink& sink, ZipWalkResult* result);

// Separators normalised and the name confined in place (ConfineZipName); a
// name with nothing left becomes "_". *confined tells whether that changed
// more than separators. The new length.
int32_t CleanZipName(uint8_t* name, int32_t length, bool* confined);
