// Builds decode tables from arbitrary code-length sets and checks that an
// accepted set decodes every symbol's canonical code to that symbol without
// any lookup leaving the built tables, and that a refused set leaves the
// pool index inside the pool.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/codec/codec_result.h"
#include "archive/codec/huffman_table.h"

namespace {

HuffmanPool g_pool;
uint32_t g_lengths[kHuffMaxSymbols];
TreeEntry g_tree[kHuffMaxSymbols];

void Check(bool ok) {
    if (!ok) std::abort();
}

// The next n bits of a code of `length` bits (first bit most significant)
// starting at bit `pos`, in the table's index order; zeros after the code.
uint32_t IndexBits(uint32_t code, int32_t length, int32_t pos, int32_t n, const HuffBuildRequest& r) {
    uint32_t index = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t at = pos + i;
        uint32_t bit = at < length ? (code >> (length - 1 - at)) & 1 : 0;
        if (r.inverted) bit ^= 1;
        index = r.msbFirst ? (index << 1 | bit) : (index | bit << i);
    }
    return index;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    HuffBuildRequest r{};
    r.tableBits = data[0] & 15;
    r.allowIncomplete = (data[1] & 1) != 0;
    r.msbFirst = (data[1] & 2) != 0;
    r.inverted = (data[1] & 4) != 0;
    int32_t start = (data[2] | (data[3] & 0x0F) << 8) % (kHuffPoolEntries + 1);
    data += 4;
    size -= 4;
    int32_t n = static_cast<int32_t>(size < static_cast<size_t>(kHuffMaxSymbols) ? size : kHuffMaxSymbols);
    for (int32_t i = 0; i < n; ++i) g_lengths[i] = data[i] % 18; // 17 must be refused
    r.lengths = g_lengths;
    r.n = n;
    r.s = n;

    g_pool.next = start;
    HuffTable table;
    int32_t result = BuildHuffmanTable(g_pool, r, &table);
    Check(g_pool.next >= start && g_pool.next <= kHuffPoolEntries);
    if (result != kCodecRunning) return 0;

    // Canonical codes of the accepted set.
    uint16_t count[kHuffMaxCodeBits + 1] = {};
    for (int32_t i = 0; i < n; ++i) {
        Check(g_lengths[i] <= static_cast<uint32_t>(kHuffMaxCodeBits));
        ++count[g_lengths[i]];
        g_tree[i] = TreeEntry{0, static_cast<uint16_t>(g_lengths[i])};
    }
    if (n > 0) AssignCanonicalCodes(g_tree, n - 1, count, false);

    for (int32_t symbol = 0; symbol < n; ++symbol) {
        int32_t length = static_cast<int32_t>(g_lengths[symbol]);
        if (length == 0) continue;
        uint32_t code = g_tree[symbol].freqOrCode;
        int32_t index = table.first + static_cast<int32_t>(IndexBits(code, length, 0, table.bits, r));
        int32_t used = 0;
        for (int32_t level = 0;; ++level) {
            Check(level <= kHuffMaxCodeBits && index >= start && index < g_pool.next);
            const HuffEntry& e = g_pool.entries[index];
            if (e.op <= kHuffOpSubtable) {
                Check(e.value == static_cast<uint32_t>(symbol) && used + e.bits == length);
                break;
            }
            Check(e.op != kHuffOpInvalid && e.op - kHuffOpSubtable <= kHuffMaxCodeBits);
            used += e.bits;
            index = static_cast<int32_t>(e.value + IndexBits(code, length, used, e.op - kHuffOpSubtable, r));
        }
    }
    return 0;
}
