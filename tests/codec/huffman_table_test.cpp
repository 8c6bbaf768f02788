// Huffman decode tables: which code-length sets are accepted, and that every
// code of an accepted set decodes to its symbol in either bit order, with
// inverted codes, over subtables of any depth, inside the pool.
#include "archive/codec/huffman_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "archive/codec/codec_result.h"

namespace {

using Lengths = std::vector<uint32_t>;

// The table holds only an index into the pool, so the pool has to travel with it. Holding it by
// pointer also makes a Built cheap to return.
struct Built {
    std::unique_ptr<HuffmanPool> pool{new HuffmanPool()};
    HuffTable table;
    int32_t result = kCodecRunning;
};

// Builds one table in a fresh pool, so table.first and pool->next describe that table alone. A
// negative s makes every symbol a simple one, which is why bases and extras may then be null.
// Failure is reported only through result, and callers check it before they walk the table.
Built Build(const Lengths& lengths, int32_t m, bool allowIncomplete = false, bool msb = false, bool inverted = false,
            int32_t s = -1, const uint16_t* bases = nullptr, const uint8_t* extras = nullptr) {
    Built b;
    HuffBuildRequest r{lengths.data(), static_cast<int32_t>(lengths.size()),
                       s < 0 ? static_cast<int32_t>(lengths.size()) : s,
                       bases, extras, m, allowIncomplete, msb, inverted};
    b.result = BuildHuffmanTable(*b.pool, r, &b.table);
    return b;
}

// Bits in reading order; bits beyond the end read as 0.
uint32_t Peek(const std::vector<int>& bits, size_t pos, int n, bool msb) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        // A code at the very end of the bits may be shorter than the table width, so the lookup
        // has to be able to ask for more than there is.
        uint32_t bit = pos + i < bits.size() ? static_cast<uint32_t>(bits[pos + i]) : 0;
        // The bits 1, 1, 0 give 6 with msb and 3 without: the first bit read becomes the top or
        // the bottom of the index.
        v = msb ? (v << 1 | bit) : (v | bit << i);
    }
    return v;
}

// Follows the tables the way the decoders do; returns the final entry and
// in *consumed the bits it took over all levels.
HuffEntry Walk(const Built& b, const std::vector<int>& bits, bool msb, int* consumed) {
    const HuffmanPool& pool = *b.pool;
    // The first level starts at table.first, and the next table.bits bits, not yet consumed,
    // select the entry in it.
    int32_t index = b.table.first + static_cast<int32_t>(Peek(bits, 0, b.table.bits, msb));
    int used = 0;
    for (int level = 0;; ++level) {
        EXPECT_LT(level, 17);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, pool.next);
        // EXPECT only records a failure and goes on, so this return is what prevents a read
        // outside the pool or an endless chain of links. It leaves *consumed unset, hence the
        // impossible -1 that the symbol check starts from.
        if (index < 0 || index >= pool.next || level >= 17) return HuffEntry{kHuffOpInvalid, 0, 0};
        const HuffEntry& e = pool.entries[index];
        // An op above kHuffOpSubtable, other than the invalid one, is a link to a further table;
        // all the rest end the walk.
        if (e.op <= kHuffOpSubtable || e.op == kHuffOpInvalid) {
            *consumed = used + e.bits;
            return e;
        }
        // A link consumes its own bits before the next lookup. Its value is already a pool index,
        // so table.first is not added again, and the amount by which op exceeds kHuffOpSubtable is
        // the width of the next index.
        used += e.bits;
        index = static_cast<int32_t>(e.value + Peek(bits, used, e.op - kHuffOpSubtable, msb));
    }
}

// Canonical codes (first bit most significant) of a length set, from the
// encoders' code assignment (checked on its own below).
std::vector<uint32_t> Canonical(const Lengths& lengths) {
    // Indexed by length, so the lengths passed in must not exceed 16.
    uint16_t counts[17] = {};
    std::vector<TreeEntry> tree(lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) {
        ++counts[lengths[i]];
        tree[i] = TreeEntry{0, static_cast<uint16_t>(lengths[i])};
    }
    // The second argument is the highest symbol, not the count, hence the minus one and the guard
    // for an empty set. The last argument leaves the codes unreversed, as CodeBits expects them.
    if (!tree.empty()) AssignCanonicalCodes(tree.data(), static_cast<int32_t>(tree.size()) - 1, counts, false);
    std::vector<uint32_t> codes;
    for (const TreeEntry& e : tree) codes.push_back(e.freqOrCode);
    return codes;
}

// Spells a code as single bits in reading order, first bit first. Inversion flips the code's bits
// only; the random tail stays as drawn.
std::vector<int> CodeBits(uint32_t code, uint32_t length, bool inverted, std::mt19937& rng) {
    std::vector<int> bits;
    for (int i = static_cast<int>(length) - 1; i >= 0; --i)
        bits.push_back(static_cast<int>((code >> i) & 1) ^ static_cast<int>(inverted));
    // A first level wider than the code also indexes with these bits, so every entry that shares
    // the code's prefix must give the same symbol.
    for (int i = 0; i < 16; ++i) bits.push_back(static_cast<int>(rng() & 1)); // whatever follows
    return bits;
}

// Every symbol's code decodes to that symbol and consumes its length.
void ExpectEveryCodeDecodes(const Lengths& lengths, int32_t m, bool msb, bool inverted, bool allowIncomplete = false) {
    Built b = Build(lengths, m, allowIncomplete, msb, inverted);
    ASSERT_EQ(b.result, kCodecRunning);
    ASSERT_LE(b.pool->next, kHuffPoolEntries);
    std::vector<uint32_t> codes = Canonical(lengths);
    // The fixed seed makes a failure repeatable, while the generator runs on between trials so
    // that the same code is followed by newly drawn bits.
    std::mt19937 rng(7);
    for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        // A length of 0 means that the symbol has no code, so there is nothing to decode.
        if (lengths[symbol] == 0) continue;
        for (int trial = 0; trial < 2; ++trial) {
            int consumed = -1;
            HuffEntry e = Walk(b, CodeBits(codes[symbol], lengths[symbol], inverted, rng), msb, &consumed);
            ASSERT_EQ(e.value, symbol) << "symbol " << symbol << " m " << m;
            // Build was called without s, so no symbol takes a base: those below 256 are literals
            // and the others carry the end-of-block op with their own number as value.
            ASSERT_EQ(e.op, symbol < 256 ? kHuffOpLiteral : kHuffOpEndOfBlock);
            ASSERT_EQ(consumed, static_cast<int>(lengths[symbol])) << "symbol " << symbol;
        }
    }
}

// A random complete prefix code: leaves split at random, up to 16 bits.
Lengths RandomCompleteLengths(int32_t n, int32_t leaves, uint32_t seed) {
    // Begins with a single leaf at depth 0. Each split replaces a leaf of depth d by two of depth
    // d + 1, which keeps the sum of 2^-length at exactly 1, so the code is complete at every step.
    // The caller must keep leaves no larger than n, as each leaf needs a symbol of its own.
    std::mt19937 rng(seed);
    std::vector<uint32_t> depth{0};
    while (static_cast<int32_t>(depth.size()) < leaves) {
        size_t pick = rng() % depth.size();
        // A leaf at depth 16 cannot be split without passing the longest length allowed, so
        // another one is drawn.
        if (depth[pick] >= 16) continue;
        uint32_t d = ++depth[pick];
        depth.push_back(d);
    }
    Lengths lengths(static_cast<size_t>(n), 0);
    std::vector<int32_t> symbols(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) symbols[static_cast<size_t>(i)] = i;
    // Spreads the lengths over random symbols. The n - leaves symbols left over keep length 0, for
    // example 86 of them for 286 symbols and 200 leaves.
    std::shuffle(symbols.begin(), symbols.end(), rng);
    for (size_t i = 0; i < depth.size(); ++i) lengths[static_cast<size_t>(symbols[i])] = depth[i];
    return lengths;
}

Lengths FixedLiteralLengths() {
    Lengths l(288);
    // The set is complete: 144/256 + 112/512 + 24/128 + 8/256 = 1.
    for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    return l;
}

TEST(HuffmanTable, AcceptsExactlyTheValidLengthSets) {
    struct Case {
        Lengths lengths;
        bool allowIncomplete;
        int32_t result;
        int32_t bits;
    };
    // A set is judged by the sum of 2^-length. {1, 1, 1} gives 3/2 and is refused even where
    // incomplete sets are allowed; {1, 2} gives 3/4 and needs that permission; {0, 1, 0} gives 1/2
    // but passes without it. A length of 17 is refused whatever the sum.
    const Case cases[] = {
        {{1, 1}, false, kCodecRunning, 1},
        {{1, 1, 1}, false, kCodecDamaged, 0},
        {{1, 1, 1}, true, kCodecDamaged, 0},
        {{1, 2}, false, kCodecDamaged, 0},
        {{1, 2}, true, kCodecRunning, 2},
        {{0, 1, 0}, false, kCodecRunning, 1}, // a single code of length 1
        {{1, 3, 3}, false, kCodecDamaged, 0},
        {{2, 2, 2, 2, 2}, true, kCodecDamaged, 0},
        {{2, 2, 2, 2}, false, kCodecRunning, 2},
        {{17, 1, 1}, false, kCodecDamaged, 0},
        {{0, 0, 0}, false, kCodecRunning, 0},
        {{}, false, kCodecRunning, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lengths) + (c.allowIncomplete ? " incomplete allowed" : ""));
        Built b = Build(c.lengths, 7, c.allowIncomplete);
        EXPECT_EQ(b.result, c.result);
        if (c.result == kCodecRunning) {
            EXPECT_EQ(b.table.bits, c.bits);
        }
    }
}

// With a width of 0 the index is always 0, so a lookup needs no input bits and lands on this one
// entry, which must therefore exist and be cleared.
TEST(HuffmanTable, AllZeroLengthsGiveOneEmptyEntry) {
    Built b = Build(Lengths(19, 0), 7);
    ASSERT_EQ(b.result, kCodecRunning);
    EXPECT_EQ(b.table.bits, 0);
    EXPECT_EQ(b.pool->next, b.table.first + 1);
    const HuffEntry& e = b.pool->entries[b.table.first];
    EXPECT_EQ(e.op, 0);
    EXPECT_EQ(e.bits, 0);
    EXPECT_EQ(e.value, 0u);
}

TEST(HuffmanTable, UnusedCodesOfAnIncompleteSetAreInvalid) {
    struct Case {
        Lengths lengths;
        std::vector<int> unusedCode;
    };
    // In the last set the codes are 0, 10 and 11000, so 11111 belongs to nobody. Its length
    // exceeds the first level of 2 bits, so unused codes behind a link are covered as well.
    const Case cases[] = {
        {{1}, {1}},
        {{1, 2}, {1, 1}},
        {{2, 1, 0, 5}, {1, 1, 1, 1, 1}},
    };
    for (bool msb : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.lengths));
            Built b = Build(c.lengths, 2, true, msb);
            ASSERT_EQ(b.result, kCodecRunning);
            int consumed = 0;
            EXPECT_EQ(Walk(b, c.unusedCode, msb, &consumed).op, kHuffOpInvalid);
        }
    }
}

TEST(HuffmanTable, FirstLevelWidthLiesBetweenShortestAndLongestCode) {
    struct Case {
        int32_t wanted;
        int32_t bits;
    };
    const Lengths lengths{2, 2, 3, 3, 3, 4, 5, 6, 6};
    // The wanted width is clamped to the range from 2 to 6 given by the lengths: 0 and 1 rise to
    // 2, 4 stays, and 9 and 20 fall to 6.
    for (Case c : {Case{0, 2}, Case{1, 2}, Case{4, 4}, Case{6, 6}, Case{9, 6}, Case{20, 6}}) {
        Built b = Build(lengths, c.wanted);
        ASSERT_EQ(b.result, kCodecRunning);
        EXPECT_EQ(b.table.bits, c.bits) << c.wanted;
    }
}

TEST(HuffmanTable, EveryCodeDecodesInEitherBitOrder) {
    struct Case {
        const char* name;
        Lengths lengths;
        std::vector<int32_t> firstLevelBits;
    };
    // Lengths 1 to 16 sum to 1 - 2^-16, and the second code of length 16 fills the gap. With a
    // narrow first level the longest codes lie far behind it.
    Lengths deep;
    for (uint32_t l = 1; l <= 16; ++l) deep.push_back(l);
    deep.push_back(16);
    const Case cases[] = {
        {"fixed literal/length", FixedLiteralLengths(), {7, 9}},
        {"one code per length to 16", deep, {1, 2, 5, 9, 11}},
        {"random 286", RandomCompleteLengths(286, 200, 1), {1, 6, 9, 11}},
        {"random 510", RandomCompleteLengths(510, 510, 2), {7, 9}},
        {"random 19", RandomCompleteLengths(19, 19, 3), {7}},
        {"two codes", {0, 1, 1}, {1, 7}},
    };
    for (const Case& c : cases) {
        for (int32_t m : c.firstLevelBits) {
            for (bool msb : {false, true}) {
                for (bool inverted : {false, true}) {
                    SCOPED_TRACE(testing::Message() << c.name << " m " << m << (msb ? " msb" : " lsb")
                                                    << (inverted ? " inverted" : ""));
                    ExpectEveryCodeDecodes(c.lengths, m, msb, inverted);
                }
            }
        }
    }
}

TEST(HuffmanTable, IncompleteSetsDecodeTheirCodes) {
    // Thirty codes of 5 bits use 30 of the 32 possible ones, so this set is accepted only with
    // allowIncomplete.
    Lengths distances(30, 5);
    ExpectEveryCodeDecodes(distances, 5, false, false, true);
    Lengths sparse(64, 0);
    // The codes are a single 0 and a 1 followed by fourteen zeros; the second one continues well
    // past the 6 bits of the first level.
    sparse[3] = 1;
    sparse[40] = 15;
    ExpectEveryCodeDecodes(sparse, 6, false, false, true);
    ExpectEveryCodeDecodes(sparse, 6, true, false, true);
}

TEST(HuffmanTable, SymbolsFromTheBaseOnGetTheirBaseAndExtraBits) {
    // Three simple symbols (one of them 256 or above is impossible here, so
    // s = 3 and a set of 6 symbols with bases and extras behind it).
    Lengths lengths(300, 0);
    // Five codes here and three below make eight of length 3, a complete set, so Build accepts it
    // without allowIncomplete.
    for (int i : {65, 256, 257, 258, 299}) lengths[i] = 3;
    for (int i : {0, 1, 2}) lengths[i] = 3;
    // One element for each symbol from 257 to 299: index 0 belongs to 257, 1 to 258 and 42 to 299.
    uint16_t bases[43] = {};
    uint8_t extras[43] = {};
    bases[0] = 3;
    extras[0] = 0;
    bases[1] = 11;
    extras[1] = 4;
    bases[42] = 0;
    // An extra count of kHuffOpInvalid goes into op like any other, so a symbol can own a code and
    // still decode as invalid.
    extras[42] = kHuffOpInvalid;
    Built b = Build(lengths, 9, false, false, false, 257, bases, extras);
    ASSERT_EQ(b.result, kCodecRunning);
    std::vector<uint32_t> codes = Canonical(lengths);
    std::mt19937 rng(3);
    struct Expect {
        int symbol;
        uint16_t op;
        uint32_t value;
    };
    // Below 257 the value is the symbol itself; from 257 on, op is the number of extra bits and
    // value the base, so 258 gives 4 and 11.
    for (Expect x : {Expect{65, kHuffOpLiteral, 65}, Expect{256, kHuffOpEndOfBlock, 256}, Expect{257, 0, 3},
                     Expect{258, 4, 11}, Expect{299, kHuffOpInvalid, 0}}) {
        int consumed = 0;
        HuffEntry e = Walk(b, CodeBits(codes[x.symbol], 3, false, rng), false, &consumed);
        EXPECT_EQ(e.op, x.op) << x.symbol;
        EXPECT_EQ(e.value, x.value) << x.symbol;
        EXPECT_EQ(consumed, 3);
    }
}

TEST(HuffmanTable, FullPoolFailsWithoutWritingPastIt) {
    struct Case {
        const char* name;
        Lengths lengths;
        int32_t m;
        int32_t freeEntries;
    };
    Lengths deep;
    for (uint32_t l = 1; l <= 16; ++l) deep.push_back(l);
    deep.push_back(16);
    // A 9-bit first level needs 512 entries and has 100. A 4-bit one takes 16 of the 20, and the 4
    // left cannot hold the levels for codes up to 16 bits. The all-zero set fails for want of its
    // single entry.
    const Case cases[] = {
        {"first level does not fit", FixedLiteralLengths(), 9, 100},
        {"subtables do not fit", deep, 4, 20},
        {"all-zero entry does not fit", Lengths(5, 0), 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built b;
        // Moving next forward makes the pool look almost full without building other tables first.
        b.pool->next = kHuffPoolEntries - c.freeEntries;
        HuffBuildRequest r{c.lengths.data(), static_cast<int32_t>(c.lengths.size()),
                           static_cast<int32_t>(c.lengths.size()), nullptr, nullptr, c.m, false, false, false};
        EXPECT_EQ(BuildHuffmanTable(*b.pool, r, &b.table), kCodecDamaged);
        EXPECT_LE(b.pool->next, kHuffPoolEntries);
        // A failed build may have claimed part of the free space or none; both are accepted as
        // long as next stays between its old value and the end.
        EXPECT_GE(b.pool->next, kHuffPoolEntries - c.freeEntries);
    }
}

TEST(HuffmanTable, TablesFollowEachOtherInThePool) {
    std::unique_ptr<HuffmanPool> pool(new HuffmanPool());
    Lengths literals = FixedLiteralLengths();
    Lengths distances(30, 5);
    HuffTable a, b;
    HuffBuildRequest ra{literals.data(), 288, 288, nullptr, nullptr, 7, false, false, false};
    HuffBuildRequest rb{distances.data(), 30, 30, nullptr, nullptr, 5, true, false, false};
    ASSERT_EQ(BuildHuffmanTable(*pool, ra, &a), kCodecRunning);
    int32_t afterFirst = pool->next;
    ASSERT_EQ(BuildHuffmanTable(*pool, rb, &b), kCodecRunning);
    EXPECT_EQ(a.first, 0);
    EXPECT_EQ(b.first, afterFirst);
    // Five bits make 32 entries, and since no distance code is longer than 5 bits there are no
    // subtables to add to them.
    EXPECT_EQ(pool->next, afterFirst + 32);
    // After a reset the next table starts at entry 0 again, so tables built earlier must no longer
    // be used.
    pool->Reset();
    ASSERT_EQ(BuildHuffmanTable(*pool, rb, &b), kCodecRunning);
    EXPECT_EQ(b.first, 0);
}

TEST(HuffmanTable, RefusesMoreSymbolsThanItCanSort) {
    Lengths lengths(static_cast<size_t>(kHuffMaxSymbols) + 1, 0);
    // Two codes of length 1 are a complete set on their own, which leaves the number of symbols as
    // the only ground for refusal.
    lengths[0] = lengths[1] = 1;
    EXPECT_EQ(Build(lengths, 7).result, kCodecDamaged);
}

TEST(ReverseBits, ReversesTheLowBits) {
    struct Case {
        uint32_t value;
        int32_t n;
        uint32_t reversed;
    };
    // Bits above the low n are ignored: 0x2D with n = 4 is read as 1101 and gives 1011, or 0xB.
    // With n = 0 the lowest bit still comes back, as the 0xFE and 0xFF cases pin down.
    for (Case c : {Case{0x1, 1, 0x1}, Case{0x6, 3, 0x3}, Case{0x1, 16, 0x8000}, Case{0xF0F1, 16, 0x8F0F},
                   Case{0xFE, 0, 0x0}, Case{0xFF, 0, 0x1}, Case{0x2D, 4, 0xB}}) {
        EXPECT_EQ(ReverseBits(c.value, c.n), c.reversed) << c.value << " " << c.n;
    }
}

TEST(CanonicalCodes, AssignsCodesByLengthThenSymbol) {
    // The example set of RFC 1951: lengths 3,3,3,3,3,2,4,4.
    const uint16_t lengths[8] = {3, 3, 3, 3, 3, 2, 4, 4};
    // Length 2 starts at 0, length 3 at (0 + 1) << 1 = 2 and runs to 6, and length 4 starts at (2
    // + 5) << 1 = 14.
    const uint16_t expected[8] = {0x2, 0x3, 0x4, 0x5, 0x6, 0x0, 0xE, 0xF};
    uint16_t counts[17] = {};
    for (uint16_t l : lengths) ++counts[l];
    for (bool reverse : {false, true}) {
        TreeEntry tree[9] = {};
        // The lengths go in through parentOrLength and the codes come out in freqOrCode of the
        // same entries, so the tree is set up anew for each direction.
        for (int i = 0; i < 8; ++i) tree[i].parentOrLength = lengths[i];
        tree[8] = TreeEntry{0x1234, 0}; // beyond `largest`: untouched
        AssignCanonicalCodes(tree, 7, counts, reverse);
        for (int i = 0; i < 8; ++i) {
            // Reversal works within each code's own length: 0xE of 4 bits becomes 0x7, and 0x6 of
            // 3 bits becomes 0x3.
            uint32_t want = reverse ? ReverseBits(expected[i], lengths[i]) : expected[i];
            EXPECT_EQ(tree[i].freqOrCode, want) << i;
            EXPECT_EQ(tree[i].parentOrLength, lengths[i]);
        }
        EXPECT_EQ(tree[8].freqOrCode, 0x1234);
    }
}

} // namespace
