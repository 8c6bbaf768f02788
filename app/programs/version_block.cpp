/*
 * Pulls the table name out of a raw version block, trying the 8-bit place first and the 16-bit
 * place only when that fails. The output gets its digits after the whole span has passed the
 * check, so a failed try leaves it empty.
 */
#include "app/programs/version_block.h"

namespace {

bool IsHexDigit(uint8_t character) {
    return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F') ||
           (character >= 'a' && character <= 'f');
}

// The digits at offset, one every step bytes (the bytes between them zero),
// when the block holds them all.
bool ReadDigits(const uint8_t* block, size_t size, size_t offset, size_t step, char* name) {
    const size_t span = kVersionTableNameLength * step;
    // The first test keeps the subtraction from wrapping. A wide name needs 134 + 2 * 8 = 150
    // bytes.
    if (size < offset || size - offset < span) return false;
    const uint8_t* at = block + offset;
    for (size_t i = 0; i < span; ++i) {
        const bool digitPlace = i % step == 0;
        if (digitPlace ? !IsHexDigit(at[i]) : at[i] != 0) return false;
    }
    for (size_t i = 0; i < kVersionTableNameLength; ++i) name[i] = static_cast<char>(at[i * step]);
    name[kVersionTableNameLength] = '\0';
    return true;
}

}  // namespace

bool ReadVersionTableName(const uint8_t* block, size_t size, char* name) {
    name[0] = '\0';
    if (!block) return false;
    return ReadDigits(block, size, kVersionTableNameOffset, 1, name) ||
           ReadDigits(block, size, kWideVersionTableNameOffset, 2, name);
}
