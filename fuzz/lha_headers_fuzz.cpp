// Opens arbitrary bytes as an LHA archive the way the archive class does:
// the search for the first header (FindLhaStart), then each header in turn
// (ReadLhaHeader) with the packed data skipped. Checks that every header
// read lies inside the input, that its directory part is confined (no
// leading '/', no "." or ".." part) and ends in '/', and that the name is
// not empty. Any crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/lha/lha_records.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

void CheckPath(const LhaHeader& header) {
    Check(header.directoryLength >= 0 && header.directoryLength < header.pathLength);
    Check(header.pathLength <= static_cast<int32_t>(sizeof header.path));
    const uint8_t* path = header.path;
    const int32_t dir = header.directoryLength;
    if (dir == 0) return;
    Check(path[0] != '/' && path[dir - 1] == '/');
    int32_t start = 0;
    for (int32_t i = 0; i < dir; ++i) {
        if (path[i] != '/') continue;
        const int32_t length = i - start;
        Check(length > 0);
        Check(!(length == 1 && path[start] == '.'));
        Check(!(length == 2 && path[start] == '.' && path[start + 1] == '.'));
        start = i + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LhaHeader header;
    const int64_t available = static_cast<int64_t>(size);
    int64_t offset = FindLhaStart(data, available, &header);
    if (offset < 0) return 0;
    while (offset < available) {
        const int32_t verdict = ReadLhaHeader(data + offset, available - offset, &header);
        if (verdict != kLhaHeaderRead) break;
        Check(header.length >= kLhaFixedBytes && header.length <= available - offset);
        CheckPath(header);
        Check(LhaShownNameLength(header) <= header.pathLength - header.directoryLength);
        if (header.packedSize > static_cast<uint64_t>(available - offset - header.length)) break;
        offset += header.length + static_cast<int64_t>(header.packedSize);
    }
    return 0;
}
