#pragma once
// Reading fields from a block of the help file with its end in view: every
// Take fails instead of reading past the block, so a count or size from
// the file can never carry a read outside it. The compressed integers of
// the format (one or two bytes, or two or four) are read the same way.

#include <cstdint>

#include "foundation/system/byte_order.h"

struct ByteCursor {
    const uint8_t* at;
    uint32_t left;

    bool Skip(uint32_t count) {
        if (count > left)
            return false;
        at += count;
        left -= count;
        return true;
    }
    bool TakeU8(uint8_t* value) {
        if (left < 1)
            return false;
        *value = *at;
        return Skip(1);
    }
    bool TakeU16(uint16_t* value) {
        if (left < 2)
            return false;
        *value = ReadLe16(at);
        return Skip(2);
    }
    bool TakeU32(uint32_t* value) {
        if (left < 4)
            return false;
        *value = ReadLe32(at);
        return Skip(4);
    }
    bool TakeI32(int32_t* value) {
        uint32_t raw;
        if (!TakeU32(&raw))
            return false;
        *value = static_cast<int32_t>(raw);
        return true;
    }
    // A NUL-terminated string inside the block; false when no NUL ends it.
    bool TakeString(const char** text, uint32_t* length);
};

bool TakeCompressedUShort(ByteCursor* cursor, uint16_t* value);
bool TakeCompressedShort(ByteCursor* cursor, int16_t* value);
bool TakeCompressedULong(ByteCursor* cursor, uint32_t* value);
bool TakeCompressedLong(ByteCursor* cursor, int32_t* value);
