#pragma once
#include <cstddef>
#include <cstdint>
// The checksums of the archive formats: CRC-32 (reflected polynomial
// 0xEDB88320; ZIP, ARJ, RAR, GZIP, the traditional ZIP cipher) and CRC-16
// (reflected 0xA001, initial 0; LHA). The tables are built once by
// InitArchiveCrcTables; every other call builds them on first use as well,
// so codec code running before start-up (tests, the fuzzers) is safe.

void InitArchiveCrcTables();
extern uint32_t g_Crc32Table[256];
extern uint16_t g_Crc16Table[256];

// One CRC-32 step of a register (no inversion): the step the cipher uses.
inline uint32_t Crc32Step(uint32_t reg, uint8_t byte) {
    return (reg >> 8) ^ g_Crc32Table[(reg ^ byte) & 0xFF];
}

// Updates a CRC-32 register (already inverted: start with 0xFFFFFFFF, the
// checksum is its complement) with count bytes.
uint32_t UpdateCrc32Register(uint32_t reg, const uint8_t* bytes, size_t count);
// The CRC-32 of a whole buffer (0x352441C2 for "abc").
uint32_t ComputeCrc32(const uint8_t* bytes, size_t count);
// Updates a CRC-16 register (no inversion; 0x9738 for "abc" from 0).
uint16_t UpdateCrc16(uint16_t reg, const uint8_t* bytes, size_t count);

// A running CRC-32: Begin, Update..., Get.
struct Crc32 {
    uint32_t reg = 0xFFFFFFFFu;
    void Begin() { reg = 0xFFFFFFFFu; }
    void Update(const uint8_t* bytes, size_t count) { reg = UpdateCrc32Register(reg, bytes, count); }
    uint32_t Get() const { return ~reg; }
};
