#include "corvex/reader/byte_cursor.h"

#include <cstring>

bool ByteCursor::TakeString(const char** text, uint32_t* length) {
    const void* end = memchr(at, 0, left);
    if (!end)
        return false;
    *text = reinterpret_cast<const char*>(at);
    *length = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - at);
    return Skip(*length + 1);
}

// Bit 0 of the first byte (or word) says whether the value takes two bytes
// (or words); the value is the whole field shifted right by one.
bool TakeCompressedUShort(ByteCursor* cursor, uint16_t* value) {
    if (cursor->left < 1)
        return false;
    if (!(cursor->at[0] & 1)) {
        *value = static_cast<uint16_t>(cursor->at[0] >> 1);
        return cursor->Skip(1);
    }
    uint16_t raw;
    if (!cursor->TakeU16(&raw))
        return false;
    *value = static_cast<uint16_t>(raw >> 1);
    return true;
}

// The signed forms are biased by half their range.
bool TakeCompressedShort(ByteCursor* cursor, int16_t* value) {
    bool wide = cursor->left >= 1 && (cursor->at[0] & 1);
    uint16_t half;
    if (!TakeCompressedUShort(cursor, &half))
        return false;
    *value = static_cast<int16_t>(static_cast<int>(half) - (wide ? 0x4000 : 0x40));
    return true;
}

bool TakeCompressedULong(ByteCursor* cursor, uint32_t* value) {
    if (cursor->left < 2)
        return false;
    if (!(cursor->at[0] & 1)) {
        *value = ReadLe16(cursor->at) >> 1;
        return cursor->Skip(2);
    }
    uint32_t raw;
    if (!cursor->TakeU32(&raw))
        return false;
    *value = raw >> 1;
    return true;
}

bool TakeCompressedLong(ByteCursor* cursor, int32_t* value) {
    bool wide = cursor->left >= 1 && (cursor->at[0] & 1);
    uint32_t half;
    if (!TakeCompressedULong(cursor, &half))
        return false;
    *value = static_cast<int32_t>(static_cast<int64_t>(half) - (wide ? 0x40000000 : 0x4000));
    return true;
}
