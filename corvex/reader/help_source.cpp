/*
 * Serves byte ranges of a help file from memory or from a C stream. Both kinds fix their size when
 * they are made and hold every read to the same bounds check.
 */
#include "corvex/reader/help_source.h"

#include <cstring>

// Help files address their contents with 32-bit offsets; a larger block
// is read only as far as those reach.
static uint32_t ClampSize(uint64_t size) {
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

MemoryHelpSource::MemoryHelpSource(const uint8_t* data, size_t size) : data_(data), size_(ClampSize(size)) {}

bool MemoryHelpSource::ReadAt(uint32_t offset, void* destination, uint32_t count) {
    // Comparing count with the bytes left avoids the wrap that offset + count could have: with
    // size 100, a read of 20 at offset 90 fails because 20 > 10.
    if (offset > size_ || count > size_ - offset)
        return false;
    if (count)
        memcpy(destination, data_ + offset, count);
    return true;
}

StdioHelpSource* StdioHelpSource::Open(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file)
        return nullptr;
    long end = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        end = ftell(file);
    // A failed seek leaves -1 here and a failed ftell returns it, so one test covers both.
    if (end < 0) {
        fclose(file);
        return nullptr;
    }
    return new StdioHelpSource(file, ClampSize(static_cast<uint64_t>(end)));
}

StdioHelpSource::~StdioHelpSource() {
    fclose(file_);
}

bool StdioHelpSource::ReadAt(uint32_t offset, void* destination, uint32_t count) {
    if (offset > size_ || count > size_ - offset)
        return false;
    if (fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    return fread(destination, 1, count, file_) == count;
}
