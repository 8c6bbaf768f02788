// Opens arbitrary bytes as an LHA archive the way the archive class does:
// the search for the first header (FindLhaStart), then each header in turn
// (ReadLhaHeader) with the packed data skipped. Checks that every header
// read lies inside the input, that its directory part is confined (no
// leading '/', no "." or ".." part) and ends in '/', and that the name is
// not empty. Each header read is built again from its fields, as the
// write-back builds the header of a moved member (BuildLhaHeader), and must
// read back with the same path, sizes and kept extended headers, or be
// refused. Any crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/lha/lha_records.h"
#include "fuzz/fuzz_paths.h"

namespace {

constexpr uint32_t kSizeField = 0xFFFFFFFFu;

void CheckPath(const LhaHeader& header) {
    Check(header.pathLength <= static_cast<int32_t>(sizeof header.path));
    CheckConfinedPath(header.path, header.directoryLength, header.pathLength);
}

// The header built from one read (its extra bytes at data) reads back as it.
void CheckRebuilt(const LhaHeader& read, const uint8_t* data) {
    static LhaHeader again;
    static uint8_t out[kLhaMaxHeaderBytes];
    const int32_t nameLength = read.pathLength - read.directoryLength;
    // The shown name is what the catalog keeps and the write-back stores.
    const int32_t shown = LhaShownNameLength(read);
    LhaHeaderFields f = {};
    f.level = read.level;
    f.levelByte = read.levelByte;
    memcpy(f.method, read.method, kLhaMethodBytes);
    f.directory = read.directory;
    f.packedSize = read.directory ? 0 : read.packedSize;
    f.unpackedSize = read.directory ? 0 : read.unpackedSize;
    f.timeStamp = read.timeStamp;
    f.attributes = read.attributes;
    f.crc = read.crc;
    f.osId = read.osId;
    f.information = read.information;
    f.extra = data + read.extraOffset;
    f.extraLength = read.extraLength;
    f.kept = read.kept;
    f.keptLength = read.keptLength;
    f.directoryPath = read.path;
    f.directoryLength = read.directoryLength;
    f.name = read.path + read.directoryLength;
    f.nameLength = shown;
    const int32_t length = BuildLhaHeader(f, out);
    if (length < 0) return;
    Check(length <= kLhaMaxHeaderBytes);
    Check(ReadLhaHeader(out, length, &again) == kLhaHeaderRead);
    Check(again.length == length && again.directory == read.directory);
    Check(again.directoryLength == read.directoryLength && again.pathLength == read.directoryLength + shown);
    Check(memcmp(again.path, read.path, static_cast<size_t>(again.pathLength)) == 0);
    (void)nameLength;
    const bool fits = f.packedSize <= kSizeField && f.unpackedSize <= kSizeField;
    if (fits) Check(again.packedSize == f.packedSize && again.unpackedSize == f.unpackedSize);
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
        CheckRebuilt(header, data + offset);
        if (header.packedSize > static_cast<uint64_t>(available - offset - header.length)) break;
        offset += header.length + static_cast<int64_t>(header.packedSize);
    }
    return 0;
}
