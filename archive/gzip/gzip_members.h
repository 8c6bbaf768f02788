#pragma once
#include <cstdint>

#include "archive/archive_file_system.h"
#include "archive/gzip/gzip_records.h"

// Reading the members of a gzip file in an archive's container, shared by
// the GZIP class and the TAR class (a TAR file inside gzip): the members
// decode and append as one stream, as gzip reads them; each trailer
// follows its deflate stream; bytes behind the last member that start no
// member are ignored.

class DecodedSink;
class DeflateCodecArchive;

// The bytes of one header (the largest a header may take), freed on exit.
struct GzipHeaderBuffer : ArchiveBytes {
    GzipHeaderBuffer() : ArchiveBytes(kGzipMaxHeaderBytes) {}
};

// Parses the header at offset, reading a little first and the most a
// header may take (kGzipMaxHeaderBytes, buffer's size) only when the
// header runs past that; the verdict (kGzipHeaderShort also when the file
// ends first).
int32_t ReadGzipHeaderAt(DeflateCodecArchive& archive, int64_t offset, int64_t fileSize, uint8_t* buffer,
                         GzipHeader* header);

// What a walk over the members found.
struct GzipMembersRead {
    // Bytes decoded and deflate bytes read, over all members checked.
    int64_t size;
    int64_t packed;
    GzipTrailer first;
    // false when a member's CRC or size differs from its trailer (the walk
    // stops there).
    bool checksOut;
};

// Whether the bytes from `from` to the file's end hold a place where the
// member walk would take a further member: one that begins like a member
// (MayStartGzipMember) and whose header parses. Reads those bytes once and
// decodes nothing; true also when a read fails (the walk then decides).
bool MayHoldFurtherGzipMember(DeflateCodecArchive& archive, int64_t from, int64_t fileSize);

// Decodes every member from the one whose deflate data begin at firstData
// into sink (null: only walked); sizeHint (or -1) scales the progress.
// kCodecComplete with *read filled, else the codec code (kCodecDamaged also
// for a missing trailer).
int32_t InflateGzipMembers(DeflateCodecArchive& archive, int64_t firstData, DecodedSink* sink, int64_t sizeHint,
                           GzipMembersRead* read);
