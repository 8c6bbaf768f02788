#include "archive/codec/rar/rar15_tables.h"

#include <cstring>

namespace {

constexpr int32_t kMaxCodeLength = 12;

// Codes of each length 1 to 12 of the canonical codes.
struct CountedCode {
    Rar15Code code;
    int32_t symbols;
    int32_t lookupBits;
    uint8_t counts[kMaxCodeLength];
};

const CountedCode kCountedCodes[] = {
    {kRar15LengthA, 256, 12, {0, 2, 1, 2, 2, 4, 5, 4, 4, 8, 0, 224}},
    {kRar15LengthB, 256, 12, {0, 0, 5, 2, 2, 4, 5, 4, 4, 8, 2, 220}},
    {kRar15Place0, 257, 12, {0, 0, 0, 8, 8, 8, 9, 0, 0, 0, 0, 224}},
    {kRar15Place1, 257, 12, {0, 0, 0, 0, 4, 40, 16, 16, 4, 0, 47, 130}},
    {kRar15Place2, 257, 10, {0, 0, 0, 0, 2, 5, 46, 64, 116, 24, 0, 0}},
    {kRar15Place3, 257, 10, {0, 0, 0, 0, 0, 2, 14, 202, 33, 6, 0, 0}},
    {kRar15Place4, 257, 10, {0, 0, 0, 0, 0, 0, 0, 255, 2, 0, 0, 0}},
};

// The short-match codes, written out as bit strings by symbol; an empty
// string marks a symbol the code lacks.
constexpr int32_t kShortSymbols = 15;
struct ListedCode {
    Rar15Code code;
    const char* bits[kShortSymbols];
};

const ListedCode kShortCodes[] = {
    {kRar15ShortA0, {"0", "101", "1101", "1110", "11110", "111110", "1111110", "11111110", "11111111", "1100", "1000",
                     "10010", "100110", "100111", ""}},
    {kRar15ShortA1, {"0", "1010", "1101", "1110", "11110", "111110", "1111110", "11111110", "11111111", "1100", "1000",
                     "10010", "100110", "100111", "1011"}},
    {kRar15ShortB0, {"00", "010", "011", "101", "1101", "1110", "11110", "111110", "111111", "1100", "1000", "10010",
                     "100110", "100111", ""}},
    {kRar15ShortB1, {"00", "010", "011", "1010", "1101", "1110", "11110", "111110", "111111", "1100", "1000", "10010",
                     "100110", "100111", "1011"}},
};

constexpr int32_t kUnarySymbols = 9;
constexpr int32_t kShortLookupBits = 8;

// Enters one code: its length, its right-aligned bits, and every lookup
// entry whose top bits start with it.
void AddCode(Rar15CodeTable& table, int32_t symbol, uint32_t bits, int32_t length) {
    table.lengths[symbol] = static_cast<uint8_t>(length);
    table.codes[symbol] = static_cast<uint16_t>(bits);
    const int32_t first = static_cast<int32_t>(bits << (table.lookupBits - length));
    const int32_t count = 1 << (table.lookupBits - length);
    std::memset(table.lookup + first, symbol & 0xFF, static_cast<size_t>(count));
}

void BuildCounted(Rar15CodeTable& table, const CountedCode& shape) {
    table.lookupBits = shape.lookupBits;
    table.symbolCount = shape.symbols;
    uint32_t code = 0;
    int32_t symbol = 0;
    for (int32_t length = 1; length <= kMaxCodeLength; ++length) {
        code <<= 1;
        for (int32_t i = 0; i < shape.counts[length - 1] && symbol < shape.symbols; ++i) AddCode(table, symbol++, code++, length);
    }
}

void BuildListed(Rar15CodeTable& table, const ListedCode& shape) {
    table.lookupBits = kShortLookupBits;
    table.symbolCount = 0;
    for (int32_t symbol = 0; symbol < kShortSymbols; ++symbol) {
        const char* text = shape.bits[symbol];
        int32_t length = static_cast<int32_t>(std::strlen(text));
        if (length == 0) continue;
        uint32_t bits = 0;
        for (int32_t i = 0; i < length; ++i) bits = bits << 1 | static_cast<uint32_t>(text[i] - '0');
        AddCode(table, symbol, bits, length);
        table.symbolCount = symbol + 1;
    }
}

// Symbol n below 8 is n zero bits and a one; symbol 8 is eight zeros.
void BuildUnary(Rar15CodeTable& table) {
    table.lookupBits = kShortLookupBits;
    table.symbolCount = kUnarySymbols;
    for (int32_t n = 0; n < kUnarySymbols - 1; ++n) AddCode(table, n, 1, n + 1);
    AddCode(table, kUnarySymbols - 1, 0, kUnarySymbols - 1);
}

struct Rar15TableSet {
    Rar15CodeTable tables[kRar15CodeCount];
    Rar15TableSet() {
        std::memset(tables, 0, sizeof tables);
        for (const CountedCode& shape : kCountedCodes) BuildCounted(tables[shape.code], shape);
        for (const ListedCode& shape : kShortCodes) BuildListed(tables[shape.code], shape);
        BuildUnary(tables[kRar15Unary]);
    }
};

} // namespace

const Rar15CodeTable* Rar15Tables() {
    // A function-local static: built once, before the first decode, also
    // when several threads ask at the same time.
    static const Rar15TableSet set;
    return set.tables;
}
