// Takes the string table's name from arbitrary version blocks. A name is
// given only for a block that holds all its characters at one of the two
// places, and then it is exactly those characters, each a hexadecimal
// digit. Any crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/programs/version_block.h"

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so a read past its end is caught.
    uint8_t* block = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (size) memcpy(block, data, size);
    char name[kVersionTableNameLength + 1];
    const bool read = ReadVersionTableName(block, size, name);
    if (read) {
        bool narrow = size >= kVersionTableNameOffset + kVersionTableNameLength &&
                      memcmp(name, block + kVersionTableNameOffset, kVersionTableNameLength) == 0;
        bool wide = size >= kWideVersionTableNameOffset + 2 * kVersionTableNameLength;
        for (size_t i = 0; wide && i < kVersionTableNameLength; ++i)
            wide = block[kWideVersionTableNameOffset + 2 * i] == uint8_t(name[i]) &&
                   block[kWideVersionTableNameOffset + 2 * i + 1] == 0;
        if (!narrow && !wide) abort();
        for (size_t i = 0; i < kVersionTableNameLength; ++i)
            if (!IsHexDigit(name[i])) abort();
    }
    if (name[read ? kVersionTableNameLength : 0] != '\0') abort();
    free(block);
    return 0;
}
