// The static-Huffman LZH block format: the table readers (hand-made streams,
// each showing one rule), the -lh4- to -lh7- decoder, and the -lh5- encoder
// whose output the decoder must turn back into the input. The host check
// compares both with LHA tools on real archives.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/lzh/lh5_encoder.h"
#include "archive/codec/lzh/lha_static.h"
#include "archive/codec/lzh/lzh_tables.h"
#include "tests/codec/support/memory_streams.h"
#include "tests/codec/support/msb_bits.h"

namespace {

using Bytes = std::vector<uint8_t>;


struct Decoded {
    int32_t result;
    Bytes data;
};

Decoded Decode(const Bytes& packed, LhaStaticMethod method, int64_t size) {
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine* machine = new DecodeMachine(window);
    MemorySource source(packed);
    MemorySink sink;
    machine->BeginInput(&source, static_cast<int64_t>(packed.size()));
    int32_t result = DecodeLh5(*machine, method, size, &sink);
    return {result, sink.data};
}

// Block header pieces for hand-made streams.
// A pre-tree of one symbol sent with a count of 0: every literal/length
// length read through it is that symbol, without bits.
MsbBits& SinglePreTree(MsbBits& b, uint32_t symbol) { return b.Put(0, 5).Put(symbol, 5); }

// A block whose literal/length table has the single symbol `literal`, the
// position table the single code `position`: `count` items, no bits each.
MsbBits SingleSymbolBlock(uint32_t count, uint32_t literal, uint32_t position, int positionCountBits) {
    MsbBits b;
    b.Put(count, 16);
    SinglePreTree(b, 3);
    b.Put(0, 9).Put(literal, 9);
    b.Put(0, positionCountBits).Put(position, positionCountBits);
    return b;
}

TEST(LzhTables, SingleSymbolTablesDecodeWithoutReadingBits) {
    MsbBits b = SingleSymbolBlock(5, 'A', 0, 4);
    Decoded out = Decode(b.bytes, LhaStaticMethod::kLh5, 5);
    EXPECT_EQ(out.result, kCodecComplete);
    EXPECT_EQ(std::string(out.data.begin(), out.data.end()), "AAAAA");
}

TEST(LzhTables, SingleMatchSymbolReachesThePrefill) {
    // Length code 256 + 5 - 3 from position code 0 (distance 1) repeats the
    // space before the member's first byte.
    MsbBits b = SingleSymbolBlock(1, 256 + 2, 0, 4);
    Decoded out = Decode(b.bytes, LhaStaticMethod::kLh5, 5);
    EXPECT_EQ(out.result, kCodecComplete);
    EXPECT_EQ(std::string(out.data.begin(), out.data.end()), "     ");
}

TEST(LzhTables, ZeroRunAfterThirdPreTreeLengthCountsTowardTheCount) {
    // Pre-tree of 6 lengths: 0, 0, 0, then a run of two zeros (indexes 3
    // and 4), then length 1 for index 5: its only code, bit 0, is the
    // literal/length length 3. Eight such lengths give the 3-bit codes 0-7.
    MsbBits b;
    b.Put(3, 16);
    b.Put(6, 5).Length(0).Length(0).Length(0).Put(2, 2).Length(1);
    b.Put(8, 9);
    for (int i = 0; i < 8; ++i) b.Put(0, 1);
    b.Put(0, 4).Put(0, 4);
    b.Put(0, 3).Put(5, 3).Put(7, 3);
    Decoded out = Decode(b.bytes, LhaStaticMethod::kLh5, 3);
    EXPECT_EQ(out.result, kCodecComplete);
    EXPECT_EQ(out.data, (Bytes{0, 5, 7}));
}

TEST(LzhTables, LongLengthGrowsByOnePerOneBit) {
    // Position lengths 1 to 9 and 9 again (a complete set): 7, 8 and 9 go
    // as 111 followed by none, one or two 1 bits and a 0.
    MsbBits b;
    b.Put(1, 16);
    SinglePreTree(b, 3);
    b.Put(0, 9).Put(256, 9); // every item a 3-byte match
    b.Put(10, 5);
    for (uint32_t l = 1; l <= 9; ++l) b.Length(l);
    b.Length(9);
    // Position code 9 (code 111111110): distance - 1 = 256 + 8 bits.
    b.Put(0x1FE, 9).Put(0, 8);
    Decoded out = Decode(b.bytes, LhaStaticMethod::kLh6, 3);
    EXPECT_EQ(out.result, kCodecComplete);
    EXPECT_EQ(std::string(out.data.begin(), out.data.end()), "   ");
}

struct DamagedCase {
    const char* name;
    LhaStaticMethod method;
    Bytes packed;
    int64_t size;
};

// Zero bits behind a stream, so that only the rule under test can fail it.
Bytes WithTail(MsbBits b, int bits) {
    for (int i = 0; i < bits; ++i) b.Put(0, 1);
    return b.bytes;
}

TEST(LzhTables, DamagedStreamsEndWithDamaged) {
    std::vector<DamagedCase> cases;
    {
        MsbBits b;
        b.Put(1, 16).Put(0, 5).Put(19, 5); // single pre-tree symbol 19: length 17
        cases.push_back({"single pre-tree symbol 19", LhaStaticMethod::kLh5, WithTail(b, 40), 1});
    }
    {
        MsbBits b;
        b.Put(1, 16).Put(0, 5).Put(31, 5);
        cases.push_back({"single pre-tree symbol 31", LhaStaticMethod::kLh5, WithTail(b, 40), 1});
    }
    cases.push_back({"single literal/length symbol 510", LhaStaticMethod::kLh5,
                     WithTail(SingleSymbolBlock(1, 510, 0, 4), 24), 1});
    cases.push_back({"single literal/length symbol 511", LhaStaticMethod::kLh5,
                     WithTail(SingleSymbolBlock(1, 511, 0, 4), 24), 1});
    cases.push_back({"single position code 14 in -lh5-", LhaStaticMethod::kLh5,
                     WithTail(SingleSymbolBlock(1, 256, 14, 4), 24), 3});
    cases.push_back({"single position code 15 in -lh4-", LhaStaticMethod::kLh4,
                     WithTail(SingleSymbolBlock(1, 256, 15, 4), 24), 3});
    cases.push_back({"single position code 17 in -lh6-", LhaStaticMethod::kLh6,
                     WithTail(SingleSymbolBlock(1, 256, 17, 5), 24), 3});
    cases.push_back({"single position code 31 in -lh7-", LhaStaticMethod::kLh7,
                     WithTail(SingleSymbolBlock(1, 256, 31, 5), 24), 3});
    {
        MsbBits b;
        b.Put(1, 16).Put(20, 5); // 20 pre-tree lengths of 19 codes
        cases.push_back({"pre-tree count above 19", LhaStaticMethod::kLh5, WithTail(b, 120), 1});
    }
    {
        MsbBits b;
        b.Put(1, 16).Put(1, 5).Put(7, 3);
        for (int i = 0; i < 10; ++i) b.Put(1, 1); // grows to 17
        cases.push_back({"pre-tree length above 16", LhaStaticMethod::kLh5, WithTail(b, 40), 1});
    }
    {
        MsbBits b;
        b.Put(1, 16).Put(3, 5).Length(1).Length(1).Length(1).Put(0, 2);
        cases.push_back({"over-subscribed pre-tree", LhaStaticMethod::kLh5, WithTail(b, 40), 1});
    }
    {
        MsbBits b;
        b.Put(1, 16);
        SinglePreTree(b, 2); // every pre-tree symbol is a long zero run
        b.Put(510, 9).Put(511, 9); // 20 + 511 zeros: past 510
        cases.push_back({"zero run past 510 lengths", LhaStaticMethod::kLh5, WithTail(b, 40), 1});
    }
    {
        MsbBits b;
        b.Put(1, 16);
        SinglePreTree(b, 3);
        b.Put(511, 9); // 511 literal/length lengths
        cases.push_back({"literal/length count above 510", LhaStaticMethod::kLh5, WithTail(b, 40), 1});
    }
    {
        MsbBits b = SingleSymbolBlock(2, 'A', 0, 4);
        cases.push_back({"second block missing", LhaStaticMethod::kLh5, b.bytes, 3});
    }
    cases.push_back({"no packed data", LhaStaticMethod::kLh5, Bytes{}, 1});
    {
        // Position code 1 is distance 2; the output asks for 3 bytes of
        // data that never come.
        MsbBits b;
        b.Put(1, 16);
        cases.push_back({"block count then nothing", LhaStaticMethod::kLh6, b.bytes, 1});
    }
    for (const DamagedCase& c : cases) {
        Decoded out = Decode(c.packed, c.method, c.size);
        EXPECT_EQ(out.result, kCodecDamaged) << c.name;
    }
}

// Encoder round trips

uint32_t Lcg(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 16;
}

Bytes Text(size_t size) {
    static const char* const kWords[] = {"archive ", "member ", "window ", "the ", "of ", "header ", "\n", "lzh "};
    Bytes out;
    uint32_t s = 7;
    while (out.size() < size) {
        const char* w = kWords[Lcg(s) % 8];
        out.insert(out.end(), w, w + strlen(w));
    }
    out.resize(size);
    return out;
}

Bytes Noise(size_t size, uint32_t seed) {
    Bytes out(size);
    for (uint8_t& b : out) b = static_cast<uint8_t>(Lcg(seed));
    return out;
}

// Runs of random length of few byte values: long matches, many block splits.
Bytes Runs(size_t size) {
    Bytes out;
    uint32_t s = 3;
    while (out.size() < size) out.insert(out.end(), 1 + Lcg(s) % 700, static_cast<uint8_t>(Lcg(s) % 4));
    out.resize(size);
    return out;
}

// Repeats of a block at distances just inside and beyond the reach.
Bytes FarRepeats() {
    Bytes block = Noise(600, 11);
    Bytes out;
    for (size_t gap : {7936 - 600, 7937 - 600, 8000 - 600, 4096 - 600, 4097 - 600}) {
        out.insert(out.end(), block.begin(), block.end());
        Bytes filler = Noise(gap, static_cast<uint32_t>(gap));
        out.insert(out.end(), filler.begin(), filler.end());
    }
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

struct RoundTripCase {
    const char* name;
    Bytes input;
    int32_t piece;
    int32_t expected; // kCodecComplete or kCodecStoreInstead
};

TEST(Lh5Encoder, RoundTripsThroughTheDecoder) {
    Bytes allValues(256);
    for (int i = 0; i < 256; ++i) allValues[i] = static_cast<uint8_t>(i);
    Bytes mixed = Text(90000);
    Bytes noise = Noise(30000, 5);
    mixed.insert(mixed.begin() + 40000, noise.begin(), noise.end());
    const std::vector<RoundTripCase> cases = {
        {"empty", {}, 0, kCodecComplete},
        {"one byte", {'x'}, 0, kCodecStoreInstead},
        {"all byte values once", allValues, 0, kCodecStoreInstead},
        {"one repeated byte", Bytes(100000, 'a'), 0, kCodecComplete},
        {"text over several slides", Text(300000), 0, kCodecComplete},
        {"text read in pieces of 7", Text(70000), 7, kCodecComplete},
        {"runs", Runs(400000), 4096, kCodecComplete},
        {"repeats near the reach", FarRepeats(), 0, kCodecComplete},
        {"text around noise", mixed, 1000, kCodecComplete},
        {"noise", Noise(70000, 9), 0, kCodecStoreInstead},
    };
    std::unique_ptr<Lh5Encoder> encoder(new Lh5Encoder());
    for (const RoundTripCase& c : cases) {
        MemoryUnpacked source(c.input, c.piece);
        MemoryPacked sink;
        int32_t result = encoder->EncodeLh5(&source, static_cast<int64_t>(c.input.size()), &sink);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(encoder->SourceCrc16(), UpdateCrc16(0, c.input.data(), c.input.size())) << c.name;
        if (result != kCodecComplete) continue;
        EXPECT_EQ(static_cast<int64_t>(sink.packed.size()), encoder->PackedBytes()) << c.name;
        EXPECT_LE(sink.packed.size(), c.input.size()) << c.name;
        Decoded out = Decode(sink.packed, LhaStaticMethod::kLh5, static_cast<int64_t>(c.input.size()));
        EXPECT_EQ(out.result, kCodecComplete) << c.name;
        EXPECT_TRUE(out.data == c.input) << c.name;
    }
}

TEST(Lh5Encoder, ABlockEndingAtTheLastSymbolIsSentWithTheSymbolsBehindIt) {
    // Noise behind text changes the statistics, so a run of noise symbols
    // gets trees of its own: one of these lengths makes the block before
    // it ready on the very last symbol.
    const Bytes text = Text(12000);
    const Bytes noise = Noise(2 * kLzhBlockChunkSymbols + 64, 21);
    std::unique_ptr<Lh5Encoder> encoder(new Lh5Encoder());
    for (size_t tail = kLzhBlockChunkSymbols - 64; tail <= noise.size(); ++tail) {
        Bytes input = text;
        input.insert(input.end(), noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(tail));
        MemoryUnpacked source(input, 0);
        MemoryPacked sink;
        ASSERT_EQ(encoder->EncodeLh5(&source, static_cast<int64_t>(input.size()), &sink), kCodecComplete) << tail;
        Decoded out = Decode(sink.packed, LhaStaticMethod::kLh5, static_cast<int64_t>(input.size()));
        ASSERT_EQ(out.result, kCodecComplete) << tail;
        ASSERT_TRUE(out.data == input) << tail;
    }
}

TEST(Lh5Encoder, RepeatsFartherThanTheReachAreNotMatched) {
    // Noise with one 600-byte block repeated: 7,935 bytes back it is a
    // match and the data shrink; at 7,936 bytes the chain walk has reached
    // its end, so the data cannot shrink (the caller stores them).
    Bytes block = Noise(600, 11);
    const struct {
        size_t distance;
        int32_t expected;
    } cases[] = {{7935, kCodecComplete}, {7936, kCodecStoreInstead}};
    std::unique_ptr<Lh5Encoder> encoder(new Lh5Encoder());
    for (const auto& c : cases) {
        Bytes input(1, 'x'); // position 0 is never a match source
        input.insert(input.end(), block.begin(), block.end());
        Bytes gap = Noise(c.distance - block.size(), 1);
        input.insert(input.end(), gap.begin(), gap.end());
        input.insert(input.end(), block.begin(), block.end());
        MemoryUnpacked source(input, 0);
        MemoryPacked sink;
        EXPECT_EQ(encoder->EncodeLh5(&source, static_cast<int64_t>(input.size()), &sink), c.expected) << c.distance;
    }
}

TEST(Lh5Encoder, SourceEndingEarlyIsDamaged) {
    Bytes input = Text(5000);
    MemoryUnpacked source(input, 0);
    MemoryPacked sink;
    std::unique_ptr<Lh5Encoder> encoder(new Lh5Encoder());
    EXPECT_EQ(encoder->EncodeLh5(&source, 6000, &sink), kCodecDamaged);
}

TEST(Lh5Encoder, RefusedWriteEndsWithWriteFailed) {
    Bytes input = Text(200000);
    MemoryUnpacked source(input, 0);
    MemoryPacked sink;
    sink.FailAfter(2048);
    std::unique_ptr<Lh5Encoder> encoder(new Lh5Encoder());
    EXPECT_EQ(encoder->EncodeLh5(&source, static_cast<int64_t>(input.size()), &sink), kCodecWriteFailed);
}

TEST(LhaStatic, SpareBytesBehindTheMemberAreNotChecked) {
    Bytes input = Text(20000);
    MemoryUnpacked source(input, 0);
    MemoryPacked sink;
    std::unique_ptr<Lh5Encoder> encoder(new Lh5Encoder());
    ASSERT_EQ(encoder->EncodeLh5(&source, static_cast<int64_t>(input.size()), &sink), kCodecComplete);
    Bytes packed = sink.packed;
    packed.insert(packed.end(), 40, 0x5A);
    Decoded out = Decode(packed, LhaStaticMethod::kLh5, static_cast<int64_t>(input.size()));
    EXPECT_EQ(out.result, kCodecComplete);
    EXPECT_TRUE(out.data == input);
}

TEST(LhaStatic, EveryCutOfAStreamIsDamaged) {
    Bytes input = Text(30000);
    MemoryUnpacked source(input, 0);
    MemoryPacked sink;
    std::unique_ptr<Lh5Encoder> encoder(new Lh5Encoder());
    ASSERT_EQ(encoder->EncodeLh5(&source, static_cast<int64_t>(input.size()), &sink), kCodecComplete);
    // The last byte may hold only padding, so cuts stop two bytes short.
    for (size_t keep = 0; keep + 2 < sink.packed.size(); keep += 97) {
        Bytes cut(sink.packed.begin(), sink.packed.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_EQ(Decode(cut, LhaStaticMethod::kLh5, static_cast<int64_t>(input.size())).result, kCodecDamaged)
            << keep;
    }
}

TEST(LhaStatic, EmptyMemberNeedsNoPackedData) {
    for (LhaStaticMethod method : {LhaStaticMethod::kLh4, LhaStaticMethod::kLh5, LhaStaticMethod::kLh6,
                                   LhaStaticMethod::kLh7}) {
        Decoded out = Decode(Bytes{}, method, 0);
        EXPECT_EQ(out.result, kCodecComplete);
        EXPECT_TRUE(out.data.empty());
    }
}

TEST(LhaStatic, PrefillDependsOnTheMethod) {
    // A 3-byte match 0x4001 bytes back from the member's start lies before
    // the 16 KB of spaces of -lh5- (a zero) but inside the 64 KB of -lh6-.
    // Position code 15 with 14 zero bits: distance - 1 = 0x4000.
    MsbBits b;
    b.Put(1, 16);
    SinglePreTree(b, 3);
    b.Put(0, 9).Put(256, 9);
    b.Put(0, 5).Put(15, 5).Put(0, 14);
    Decoded lh6 = Decode(b.bytes, LhaStaticMethod::kLh6, 3);
    EXPECT_EQ(lh6.result, kCodecComplete);
    EXPECT_EQ(lh6.data, (Bytes{' ', ' ', ' '}));
    MsbBits c;
    c.Put(1, 16);
    SinglePreTree(c, 3);
    c.Put(0, 9).Put(256, 9);
    c.Put(0, 4).Put(13, 4).Put(0x7FF, 12); // distance - 1 = 0x1FFF
    Decoded lh5 = Decode(c.bytes, LhaStaticMethod::kLh5, 3);
    EXPECT_EQ(lh5.result, kCodecComplete);
    EXPECT_EQ(lh5.data, (Bytes{' ', ' ', ' '}));
    MsbBits d;
    d.Put(1, 16);
    SinglePreTree(d, 3);
    d.Put(0, 9).Put(256, 9);
    d.Put(0, 5).Put(16, 5).Put(0, 15); // distance - 1 = 0x8000: past 16 KB of spaces
    Decoded lh5Far = Decode(d.bytes, LhaStaticMethod::kLh7, 3);
    EXPECT_EQ(lh5Far.data, (Bytes{' ', ' ', ' '}));
}

TEST(LhaStatic, RefusedWriteEndsWithWriteFailed) {
    MsbBits b = SingleSymbolBlock(0xFFFF, 'A', 0, 4);
    static uint8_t window[kDecodeWindowSize];
    DecodeMachine* machine = new DecodeMachine(window);
    MemorySource source(b.bytes);
    MemorySink sink;
    sink.FailAfter(100);
    machine->BeginInput(&source, static_cast<int64_t>(b.bytes.size()));
    EXPECT_EQ(DecodeLh5(*machine, LhaStaticMethod::kLh5, 0xFFFF, &sink), kCodecWriteFailed);
    delete machine;
}

} // namespace
