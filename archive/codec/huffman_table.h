#pragma once
#include <cstdint>
// Multi-level Huffman decode tables and canonical codes, shared by every
// decoder (inflate, explode, the LZH family, RAR) and encoder.
//
// A table is a run of entries in a fixed pool; the first level is indexed by
// the next `bits` input bits, longer codes continue in subtables that are
// named by their pool index (never by pointer), so a damaged code set can
// never make a lookup leave the pool: building fails instead.

// Entry operations.
constexpr uint16_t kHuffOpExtraMax = 14;   // 0-14: extra bits of a base value
constexpr uint16_t kHuffOpEndOfBlock = 15; // a simple value of 256 or above
constexpr uint16_t kHuffOpLiteral = 16;    // a simple value below 256
constexpr uint16_t kHuffOpSubtable = 16;   // 16 + j: subtable decoding j more bits
constexpr uint16_t kHuffOpInvalid = 99;    // a code no symbol has

struct HuffEntry {
    uint16_t op;
    uint16_t bits;  // code bits this entry consumes at its level
    uint32_t value; // symbol, base value, or pool index of the subtable
};

constexpr int32_t kHuffPoolEntries = 4000;
// Largest symbol count a table may have (sets above it are refused).
constexpr int32_t kHuffMaxSymbols = 1024;
// Longest code length a table may have (longer lengths are refused).
constexpr int32_t kHuffMaxCodeBits = 16;

struct HuffmanPool {
    HuffEntry entries[kHuffPoolEntries];
    int32_t next = 0; // first free entry; reset to 0 before a new block's tables
    void Reset() { next = 0; }
};

// Where a built table starts and how many bits its first level decodes.
struct HuffTable {
    int32_t first = 0; // pool index of the first-level table
    int32_t bits = 0;  // 0 for the table of all-zero lengths
};

struct HuffBuildRequest {
    const uint32_t* lengths; // n code lengths, 0-16
    int32_t n;
    int32_t s;                // symbols below s are simple values
    const uint16_t* bases;    // base values of symbols s..n-1 (or null)
    const uint8_t* extras;    // extra bits of symbols s..n-1 (or null); 99 marks invalid symbols
    int32_t tableBits;        // wanted first-level bits m
    bool allowIncomplete;
    bool msbFirst;            // codes read most significant bit first (LZH, RAR)
    bool inverted;            // codes stored complemented (implode trees)
};

// Builds a table into the pool. Returns 0 (kCodecRunning) on success with
// the table in *out, or kCodecDamaged for an over-subscribed set, an
// incomplete one that is not allowed (a single code of length 1 always is),
// a length above 16, more than kHuffMaxSymbols symbols or a full pool. The
// first level has exactly 2^out->bits entries, out->bits being tableBits
// raised to the shortest and lowered to the longest code. Subtable links
// have op 16 + j, bits = the index bits of the table above, value = the
// subtable's pool index. The unused codes of an incomplete set decode to
// kHuffOpInvalid entries with 0 bits.
int32_t BuildHuffmanTable(HuffmanPool& pool, const HuffBuildRequest& request, HuffTable* out);

// The low n bits of value in reverse order (n <= 1 gives the lowest bit).
uint32_t ReverseBits(uint32_t value, int32_t n);

// Encoder tree entry: frequency or code, parent or length.
struct TreeEntry {
    uint16_t freqOrCode;
    uint16_t parentOrLength;
};

// Gives every symbol 0..largest with a non-zero length its canonical code
// (counts[len] = number of codes of each length, 17 entries, counts[0]
// ignored); reversed over its
// length when reverse is set (deflate) as the LSB-first formats need.
void AssignCanonicalCodes(TreeEntry* tree, int32_t largest, const uint16_t* counts, bool reverse);
