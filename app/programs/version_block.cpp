#include "app/programs/version_block.h"

namespace {

bool IsHexDigit(uint8_t character) {
    return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F') ||
           (character >= 'a' && character <= 'f');
}

}  // namespace

bool ReadVersionTableName(const uint8_t* block, size_t size, char* name) {
    name[0] = '\0';
    if (!block || size < kVersionTableNameOffset + kVersionTableNameLength) return false;
    const uint8_t* digits = block + kVersionTableNameOffset;
    for (size_t i = 0; i < kVersionTableNameLength; ++i)
        if (!IsHexDigit(digits[i])) return false;
    for (size_t i = 0; i < kVersionTableNameLength; ++i) name[i] = static_cast<char>(digits[i]);
    name[kVersionTableNameLength] = '\0';
    return true;
}
