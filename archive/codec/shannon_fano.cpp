#include "archive/codec/shannon_fano.h"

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
    const HuffEntry* entry = &m.pool.entries[table.first];
    if (table.bits > 0) entry += m.PeekBits(table.bits);
    // Codes have at most 16 bits, so a chain of subtables is short; the
    // checks keep a faulty table from leading the walk out of the pool.
    for (int32_t level = 0; entry->op > kHuffOpSubtable && entry->op != kHuffOpInvalid; ++level) {
        int32_t more = entry->op - kHuffOpSubtable;
        if (level >= 16 || more > 16) break;
        m.SkipBits(entry->bits);
        uint32_t index = entry->value + m.PeekBits(more);
        if (index >= static_cast<uint32_t>(kHuffPoolEntries)) break;
        entry = &m.pool.entries[index];
    }
    if (entry->op != kHuffOpLiteral && entry->op != kHuffOpEndOfBlock) {
        m.End(kCodecDamaged);
        return 0;
    }
    m.SkipBits(entry->bits);
    return m.Running() ? entry->value : 0;
}
