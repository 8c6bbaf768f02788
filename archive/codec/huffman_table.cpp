#include "archive/codec/huffman_table.h"

#include "archive/codec/codec_result.h"

namespace {

// One open table while codes are placed: where it lies in the pool, how many
// code bits the tables above it decode, how many index bits it has, and the
// leading code bits of every code it serves.
struct OpenTable {
    int32_t start;
    int32_t before;
    int32_t bits;
    uint32_t prefix;
};

// Takes 2^bits entries from the pool, all marking "no such code" until a
// code claims them (the slots of an incomplete set stay that way).
bool TakeTable(HuffmanPool& pool, int32_t bits, int32_t* start) {
    int32_t size = 1 << bits;
    if (pool.next < 0 || pool.next > kHuffPoolEntries - size) return false;
    *start = pool.next;
    HuffEntry invalid{kHuffOpInvalid, 0, 0};
    for (int32_t i = 0; i < size; ++i) pool.entries[pool.next + i] = invalid;
    pool.next += size;
    return true;
}

// Stores e in every slot of a table whose index begins with the fragLen code
// bits frag (first bit read = most significant bit of frag).
void FillSlots(HuffEntry* table, int32_t tableBits, uint32_t frag, int32_t fragLen, const HuffBuildRequest& r,
               const HuffEntry& e) {
    uint32_t size = 1u << tableBits;
    uint32_t flip = r.inverted ? size - 1 : 0;
    if (r.msbFirst) {
        // The first bit read lands in the index's top bit: one contiguous run.
        uint32_t first = frag << (tableBits - fragLen);
        uint32_t run = 1u << (tableBits - fragLen);
        for (uint32_t i = 0; i < run; ++i) table[(first + i) ^ flip] = e;
    } else {
        // The first bit read is the index's lowest bit: the entry repeats
        // every 2^fragLen slots.
        uint32_t step = 1u << fragLen;
        for (uint32_t i = ReverseBits(frag, fragLen); i < size; i += step) table[i ^ flip] = e;
    }
}

// Index bits of a new subtable for codes of length len whose first `before`
// bits are decoded above it. It starts just wide enough for the current
// code and grows while the codes of this and the next lengths cannot fill
// it, up to the first-level width and the longest code.
int32_t SubtableBits(const int32_t* count, int32_t len, int32_t before, int32_t m, int32_t longest, int32_t toPlace) {
    int32_t limit = longest - before < m ? longest - before : m;
    int32_t j = len - before;
    if (j >= limit) return j < m ? j : m;
    int32_t room = (1 << j) - toPlace;
    while (room > 0 && j < limit) {
        ++j;
        room = 2 * room - count[before + j];
    }
    return j;
}

HuffEntry EntryFor(const HuffBuildRequest& r, int32_t symbol, int32_t bits) {
    HuffEntry e;
    e.bits = static_cast<uint16_t>(bits);
    if (symbol < r.s) {
        e.op = symbol < 256 ? kHuffOpLiteral : kHuffOpEndOfBlock;
        e.value = static_cast<uint32_t>(symbol);
    } else {
        e.op = r.extras ? r.extras[symbol - r.s] : kHuffOpInvalid;
        e.value = r.bases ? r.bases[symbol - r.s] : 0;
    }
    return e;
}

} // namespace

int32_t BuildHuffmanTable(HuffmanPool& pool, const HuffBuildRequest& r, HuffTable* out) {
    if (r.n < 0 || r.n > kHuffMaxSymbols || (r.n > 0 && !r.lengths)) return kCodecDamaged;

    int32_t count[kHuffMaxCodeBits + 1] = {};
    for (int32_t i = 0; i < r.n; ++i) {
        if (r.lengths[i] > static_cast<uint32_t>(kHuffMaxCodeBits)) return kCodecDamaged;
        ++count[r.lengths[i]];
    }
    int32_t shortest = 1;
    while (shortest <= kHuffMaxCodeBits && count[shortest] == 0) ++shortest;
    if (shortest > kHuffMaxCodeBits) {
        // No codes at all: one entry that decodes nothing in 0 bits.
        int32_t start;
        if (!TakeTable(pool, 0, &start)) return kCodecDamaged;
        pool.entries[start] = HuffEntry{0, 0, 0};
        out->first = start;
        out->bits = 0;
        return kCodecRunning;
    }
    int32_t longest = kHuffMaxCodeBits;
    while (count[longest] == 0) --longest;
    int32_t m = r.tableBits;
    if (m < shortest) m = shortest;
    if (m > longest) m = longest;

    // Kraft check: `left` is the number of unused codes at each length.
    int32_t left = 1 << shortest;
    for (int32_t len = shortest; len < longest; ++len) {
        left -= count[len];
        if (left < 0) return kCodecDamaged;
        left <<= 1;
    }
    left -= count[longest];
    if (left < 0) return kCodecDamaged;
    if (left > 0 && longest != 1 && !r.allowIncomplete) return kCodecDamaged;
    // The unused codes are counted for the table sizes; their slots keep the
    // invalid entries the tables start with.
    int32_t sized[kHuffMaxCodeBits + 1];
    for (int32_t len = 0; len <= kHuffMaxCodeBits; ++len) sized[len] = count[len];
    sized[longest] += left;

    // The symbols in canonical order: by length, then by symbol.
    uint16_t sorted[kHuffMaxSymbols];
    int32_t offset[kHuffMaxCodeBits + 2];
    offset[1] = 0;
    for (int32_t len = 1; len <= kHuffMaxCodeBits; ++len) offset[len + 1] = offset[len] + count[len];
    for (int32_t i = 0; i < r.n; ++i)
        if (r.lengths[i] != 0) sorted[offset[r.lengths[i]]++] = static_cast<uint16_t>(i);

    OpenTable open[kHuffMaxCodeBits + 1];
    int32_t depth = 0;
    int32_t firstStart;
    if (!TakeTable(pool, m, &firstStart)) return kCodecDamaged;
    open[0] = OpenTable{firstStart, 0, m, 0};

    uint32_t code = 0; // canonical code of the current length, first bit most significant
    int32_t next = 0;
    for (int32_t len = shortest; len <= longest; ++len) {
        for (int32_t placed = 0; placed < count[len]; ++placed, ++code) {
            int32_t symbol = sorted[next++];
            // Leave the subtables whose leading bits this code does not share.
            while (depth > 0 && (code >> (len - open[depth].before)) != open[depth].prefix) --depth;
            // Open subtables until the code ends inside the innermost one.
            while (len > open[depth].before + open[depth].bits) {
                const OpenTable& parent = open[depth];
                int32_t before = parent.before + parent.bits;
                int32_t bits = SubtableBits(sized, len, before, m, longest, sized[len] - placed);
                int32_t start;
                if (!TakeTable(pool, bits, &start)) return kCodecDamaged;
                HuffEntry link{static_cast<uint16_t>(kHuffOpSubtable + bits), static_cast<uint16_t>(parent.bits),
                               static_cast<uint32_t>(start)};
                uint32_t frag = (code >> (len - before)) & ((1u << parent.bits) - 1);
                FillSlots(pool.entries + parent.start, parent.bits, frag, parent.bits, r, link);
                ++depth;
                open[depth] = OpenTable{start, before, bits, code >> (len - before)};
            }
            const OpenTable& table = open[depth];
            int32_t fragLen = len - table.before;
            uint32_t frag = code & ((1u << fragLen) - 1);
            FillSlots(pool.entries + table.start, table.bits, frag, fragLen, r, EntryFor(r, symbol, fragLen));
        }
        code += static_cast<uint32_t>(sized[len] - count[len]);
        code <<= 1;
    }
    out->first = firstStart;
    out->bits = m;
    return kCodecRunning;
}

uint32_t ReverseBits(uint32_t value, int32_t n) {
    uint32_t result = 0;
    do {
        result = (result << 1) | (value & 1);
        value >>= 1;
    } while (--n > 0);
    return result;
}

void AssignCanonicalCodes(TreeEntry* tree, int32_t largest, const uint16_t* counts, bool reverse) {
    uint32_t next[kHuffMaxCodeBits + 1];
    uint32_t code = 0;
    next[0] = 0;
    for (int32_t len = 1; len <= kHuffMaxCodeBits; ++len) {
        code = (code + (len > 1 ? counts[len - 1] : 0)) << 1;
        next[len] = code;
    }
    for (int32_t symbol = 0; symbol <= largest; ++symbol) {
        int32_t len = tree[symbol].parentOrLength;
        if (len == 0 || len > kHuffMaxCodeBits) continue;
        uint32_t c = next[len]++;
        tree[symbol].freqOrCode = static_cast<uint16_t>(reverse ? ReverseBits(c, len) : c);
    }
}
