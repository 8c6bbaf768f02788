/*
 * Serves bounds-checked reads and seeks from a memory buffer; a refused call leaves the position
 * unchanged.
 */
#include "sfx/runtime/sfx_reader.h"

#include <cstring>

bool SfxMemoryReader::Read(uint8_t* dest, int32_t count) {
    // Subtracting cannot overflow, as position_ + count might.
    if (count < 0 || count > size_ - position_) return false;
    if (count > 0) std::memcpy(dest, bytes_ + position_, static_cast<size_t>(count));
    position_ += count;
    return true;
}

bool SfxMemoryReader::Seek(int64_t position) {
    if (position < 0 || position > size_) return false;
    position_ = position;
    return true;
}
