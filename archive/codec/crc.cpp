#include "archive/codec/crc.h"

#include "foundation/system/byte_order.h"

namespace {

constexpr uint32_t kCrc32Polynomial = 0xEDB88320u;
constexpr uint16_t kCrc16Polynomial = 0xA001u;

constexpr uint32_t Crc32OfByte(uint32_t v) {
    for (int bit = 0; bit < 8; ++bit)
        v = (v & 1) ? (v >> 1) ^ kCrc32Polynomial : v >> 1;
    return v;
}

constexpr uint16_t Crc16OfByte(uint32_t v) {
    for (int bit = 0; bit < 8; ++bit)
        v = (v & 1) ? (v >> 1) ^ kCrc16Polynomial : v >> 1;
    return static_cast<uint16_t>(v);
}

// Eight tables for slicing-by-8: table k gives the CRC of a byte followed by
// k zero bytes, so eight input bytes are folded with eight lookups at once.
struct SlicingTables {
    uint32_t t[8][256];
};

constexpr SlicingTables MakeSlicingTables() {
    SlicingTables s{};
    for (uint32_t v = 0; v < 256; ++v) s.t[0][v] = Crc32OfByte(v);
    for (int k = 1; k < 8; ++k)
        for (uint32_t v = 0; v < 256; ++v)
            s.t[k][v] = (s.t[k - 1][v] >> 8) ^ s.t[0][s.t[k - 1][v] & 0xFF];
    return s;
}

constexpr SlicingTables kSlicing = MakeSlicingTables();

} // namespace

// The public tables are constant-initialised, so they are valid before any
// code runs (the cipher's inline step and the fuzzers rely on that).
#define VEL_CRC32_1(n) Crc32OfByte(n)
#define VEL_CRC32_4(n) VEL_CRC32_1(n), VEL_CRC32_1(n + 1), VEL_CRC32_1(n + 2), VEL_CRC32_1(n + 3)
#define VEL_CRC32_16(n) VEL_CRC32_4(n), VEL_CRC32_4(n + 4), VEL_CRC32_4(n + 8), VEL_CRC32_4(n + 12)
#define VEL_CRC32_64(n) VEL_CRC32_16(n), VEL_CRC32_16(n + 16), VEL_CRC32_16(n + 32), VEL_CRC32_16(n + 48)
uint32_t g_Crc32Table[256] = {VEL_CRC32_64(0u), VEL_CRC32_64(64u), VEL_CRC32_64(128u), VEL_CRC32_64(192u)};

#define VEL_CRC16_1(n) Crc16OfByte(n)
#define VEL_CRC16_4(n) VEL_CRC16_1(n), VEL_CRC16_1(n + 1), VEL_CRC16_1(n + 2), VEL_CRC16_1(n + 3)
#define VEL_CRC16_16(n) VEL_CRC16_4(n), VEL_CRC16_4(n + 4), VEL_CRC16_4(n + 8), VEL_CRC16_4(n + 12)
#define VEL_CRC16_64(n) VEL_CRC16_16(n), VEL_CRC16_16(n + 16), VEL_CRC16_16(n + 32), VEL_CRC16_16(n + 48)
uint16_t g_Crc16Table[256] = {VEL_CRC16_64(0u), VEL_CRC16_64(64u), VEL_CRC16_64(128u), VEL_CRC16_64(192u)};

void InitArchiveCrcTables() {
    // Nothing left to do: the tables are filled when the program is loaded.
    // The call stays in the start-up order so that nothing depends on that.
}

uint32_t UpdateCrc32Register(uint32_t reg, const uint8_t* bytes, size_t count) {
    const auto& t = kSlicing.t;
    while (count >= 8) {
        uint32_t low = reg ^ ReadLe32(bytes);
        uint32_t high = ReadLe32(bytes + 4);
        reg = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
        bytes += 8;
        count -= 8;
    }
    while (count-- > 0) reg = (reg >> 8) ^ t[0][(reg ^ *bytes++) & 0xFF];
    return reg;
}

uint32_t ComputeCrc32(const uint8_t* bytes, size_t count) {
    return ~UpdateCrc32Register(0xFFFFFFFFu, bytes, count);
}

uint16_t UpdateCrc16(uint16_t reg, const uint8_t* bytes, size_t count) {
    uint32_t r = reg;
    while (count-- > 0) r = (r >> 8) ^ g_Crc16Table[(r ^ *bytes++) & 0xFF];
    return static_cast<uint16_t>(r);
}
