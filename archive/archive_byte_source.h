#pragma once
#include <cstdint>
// The bytes of an archive file as the format walks read them (the archive
// class's container, or memory in the fuzzers and tests). Free of Windows so
// that the native build runs the same walks.

class ArchiveByteSource {
public:
    virtual ~ArchiveByteSource() = default;
    virtual int64_t Size() = 0;
    // Reads up to count bytes at offset: the number read (fewer at the end
    // of the file), or -1 when reading failed.
    virtual int32_t ReadAt(int64_t offset, uint8_t* buffer, int32_t count) = 0;
};
