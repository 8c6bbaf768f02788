#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/system/byte_order.h"
// Building the bytes of a stub's archive in the native tests of its walks.

namespace sfx_test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    uint8_t field[2];
    WriteLe16(field, v);
    b.insert(b.end(), field, field + 2);
}

inline void Put32(Bytes& b, uint32_t v) {
    uint8_t field[4];
    WriteLe32(field, v);
    b.insert(b.end(), field, field + 4);
}

inline void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

}  // namespace sfx_test
