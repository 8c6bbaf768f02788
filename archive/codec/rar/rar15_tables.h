#pragma once
#include <cstdint>
// The fixed prefix codes of RAR 1.5 packed data, built once per program run
// and shared by the decoder and the compressor: seven canonical codes (two
// for match lengths, five for places in the adaptive character sets), four
// short-match codes and a unary code. Every code is decoded by one lookup on
// the top 8, 10 or 12 bits of a 16-bit peek; the compressor emits the same
// codes from their right-aligned bits.

enum Rar15Code : int32_t {
    kRar15LengthA,
    kRar15LengthB,
    kRar15Place0,
    kRar15Place1,
    kRar15Place2,
    kRar15Place3,
    kRar15Place4,
    kRar15ShortA0,
    kRar15ShortA1,
    kRar15ShortB0,
    kRar15ShortB1,
    kRar15Unary,
    kRar15CodeCount
};

constexpr int32_t kRar15MaxSymbols = 257;
constexpr int32_t kRar15MaxLookupBits = 12;

struct Rar15CodeTable {
    int32_t lookupBits;  // 8, 10 or 12
    int32_t symbolCount; // 256, 257, 14, 15 or 9
    // Symbol by the top lookupBits bits of a 16-bit peek; a 257th symbol is
    // held as 0, as the format's decoders hold it.
    uint8_t lookup[1 << kRar15MaxLookupBits];
    uint8_t lengths[kRar15MaxSymbols];
    uint16_t codes[kRar15MaxSymbols]; // right-aligned code bits
};

// The tables, built on first use (cheap to call again).
const Rar15CodeTable* Rar15Tables();

// The symbol the top bits of peek16 name in code (its lookup entry).
inline int32_t Rar15LookupSymbol(const Rar15CodeTable& code, uint32_t peek16) {
    return code.lookup[peek16 >> (16 - code.lookupBits)];
}
