/*
 * Expands a stored tree description into one code length per symbol, then has the table builder
 * turn the lengths into a decode table. DecodeShannonFanoSymbol later looks symbols up in that
 * table. Bad input ends the machine's run, so a caller must not use the table unless kCodecRunning
 * came back.
 */
#include "archive/codec/zip_methods/shannon_fano.h"

int32_t ReadShannonFanoTree(DecodeMachine& m, int32_t n, int32_t bits, HuffTable* out) {
    // Trees of imploded members have at most 256 codes.
    constexpr int32_t kMaxCodes = 256;
    if (n < 1 || n > kMaxCodes) {
        m.End(kCodecDamaged);
        return m.Result();
    }
    uint32_t lengths[kMaxCodes];
    int32_t runs = static_cast<int32_t>(m.GetBits(8)) + 1;
    int32_t filled = 0;
    for (int32_t r = 0; r < runs && m.Running(); ++r) {
        uint32_t length = m.GetBits(4) + 1;
        int32_t count = static_cast<int32_t>(m.GetBits(4)) + 1;
        if (!m.Running()) break;
        // Testing before the fill keeps the writes inside lengths: with n = 64 and 60 codes
        // filled, a count of 5 ends the decode.
        if (count > n - filled) {
            m.End(kCodecDamaged);
            break;
        }
        for (int32_t i = 0; i < count; ++i) lengths[filled++] = length;
    }
    if (m.Running() && filled != n) m.End(kCodecDamaged);
    if (!m.Running()) return m.Result();

    // Symbols only (s = n), complete codes, LSB-first, stored complemented.
    const HuffBuildRequest request = {lengths, n, n, nullptr, nullptr, bits, false, false, true};
    if (BuildHuffmanTable(m.pool, request, out) != kCodecRunning) m.End(kCodecDamaged);
    return m.Running() ? kCodecRunning : m.Result();
}

uint32_t DecodeShannonFanoSymbol(DecodeMachine& m, const HuffTable& table) {
    return DecodeTableSymbol(m, table);
}
