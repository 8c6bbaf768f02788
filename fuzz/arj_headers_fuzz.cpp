// Opens arbitrary bytes as an ARJ archive the way the archive class does:
// the search for the main header (FindArjMainHeader), then each header in
// turn (ReadArjHeader) with the packed data skipped, up to the end marker.
// Checks that every header read lies inside the input with its parts, that
// its directory part is confined (no leading '/', no "." or ".." part) and
// ends in '/', and that the name is not empty. Each header read is built
// again from its fields, as the write-back builds the header of a moved
// member, and must read back with the same path, sizes and kept bytes. Any
// crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/arj/arj_records.h"
#include "fuzz/fuzz_paths.h"

namespace {


void CheckParts(const ArjHeader& h) {
    Check(h.length <= kArjMaxHeaderBytes);
    Check(h.extraOffset + h.extraLength <= h.commentOffset);
    Check(h.commentOffset + h.commentLength < h.extendedOffset);
    Check(h.extendedOffset + h.extendedLength + 2 == h.length);
}

void CheckRebuilt(const ArjHeader& read, const uint8_t* bytes) {
    static ArjHeader again;
    static uint8_t out[kArjMaxHeaderBytes];
    ArjHeaderFields f = {};
    static_cast<ArjFixedFields&>(f) = read;
    f.flags = static_cast<uint8_t>(read.flags | kArjFlagSlashes);
    f.extra = bytes + read.extraOffset;
    f.extraLength = read.extraLength;
    f.directoryPath = read.path;
    f.directoryLength = read.directoryLength;
    f.name = read.path + read.directoryLength;
    f.nameLength = read.pathLength - read.directoryLength;
    f.comment = bytes + read.commentOffset;
    f.commentLength = read.commentLength;
    f.extended = bytes + read.extendedOffset;
    f.extendedLength = read.extendedLength;
    const int32_t length = BuildArjHeader(f, out);
    // A name holding a zero byte (read up to it) or a confined path may
    // come out shorter; never longer than arj allows.
    if (length < 0) return;
    Check(ReadArjHeader(out, length, &again) == kArjHeaderRead);
    Check(again.length == length && again.pathLength == read.pathLength);
    Check(memcmp(again.path, read.path, static_cast<size_t>(read.pathLength)) == 0);
    Check(again.packedSize == read.packedSize && again.unpackedSize == read.unpackedSize && again.crc == read.crc);
    Check(again.commentLength == read.commentLength && again.extendedLength == read.extendedLength);
    Check(memcmp(out + again.extendedOffset, bytes + read.extendedOffset, static_cast<size_t>(read.extendedLength)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ArjHeader header;
    const int64_t available = static_cast<int64_t>(size);
    int64_t offset = FindArjMainHeader(data, available, available, &header);
    if (offset < 0) return 0;
    Check(header.fileType == kArjTypeMain);
    offset += header.length;
    while (offset < available) {
        const int32_t verdict = ReadArjHeader(data + offset, available - offset, &header);
        if (verdict != kArjHeaderRead) break;
        Check(header.length <= available - offset);
        CheckParts(header);
        if (header.fileType != kArjTypeMain) CheckConfinedPath(header.path, header.directoryLength, header.pathLength);
        CheckRebuilt(header, data + offset);
        if (header.packedSize > static_cast<uint64_t>(available - offset - header.length)) break;
        offset += header.length + static_cast<int64_t>(header.packedSize);
    }
    return 0;
}
