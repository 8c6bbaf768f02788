// Decoders of the older LHA methods: -lh1- (adaptive Huffman, 4 KB
// history), -lz5- (4 KB ring behind flag bytes) and -lzs- (2 KB ring, a flag
// bit per item). The streams are written item by item here, so each case
// shows one rule: what the history holds before the first byte, a match one
// whole ring back, the end check, and damaged or cut-off data. The host check
// compares the decoders with lhasa on the fixtures' members.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "archive/codec/lzh/lha_larc.h"
#include "archive/codec/lzh/lha_lh1.h"
#include "tests/codec/support/memory_streams.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes Repeat(uint8_t byte, size_t count) { return Bytes(count, byte); }
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Appends bit fields the way the MSB-first reader takes them.
class MsbWriter {
public:
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes.push_back(0);
            bytes.back() |= static_cast<uint8_t>(((value >> i) & 1u) << (7 - used_ % 8));
            ++used_;
        }
    }
    Bytes bytes;

private:
    int used_ = 0;
};

// -lz5- items: groups of eight behind a flag byte (bit set: a literal).
class Lz5Writer {
public:
    void Literal(uint8_t byte) { Item(true, {byte}); }
    // ring position 0-4095, length 3-18
    void Match(uint32_t position, uint32_t length) {
        Item(false, {static_cast<uint8_t>(position & 0xFF),
                     static_cast<uint8_t>((position >> 4 & 0xF0) | (length - 3))});
    }
    Bytes Finish() const { return bytes_; }

private:
    void Item(bool literal, const Bytes& data) {
        if (items_ % 8 == 0) {
            flagAt_ = bytes_.size();
            bytes_.push_back(0);
        }
        if (literal) bytes_[flagAt_] |= static_cast<uint8_t>(1u << (items_ % 8));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        ++items_;
    }
    Bytes bytes_;
    size_t flagAt_ = 0;
    int items_ = 0;
};

// -lzs- items: a flag bit, then 8 literal bits or an 11-bit ring position
// and a 4-bit length code.
class LzsWriter {
public:
    void Literal(uint8_t byte) {
        bits_.Put(1, 1);
        bits_.Put(byte, 8);
    }
    // ring position 0-2047, length 2-17
    void Match(uint32_t position, uint32_t length) {
        bits_.Put(0, 1);
        bits_.Put(position, 11);
        bits_.Put(length - 2, 4);
    }
    Bytes Finish() const { return bits_.bytes; }

private:
    MsbWriter bits_;
};

// -lh1- symbols coded with the same adaptive tree the decoder keeps: each
// symbol's path is read from its leaf up, then the tree counts it.
class Lh1Writer {
public:
    Lh1Writer() { StartAdaptiveHuffman(tree_); }
    void Literal(uint8_t byte) { Symbol(byte); }
    // distance 1-4096, length 3-60
    void Match(uint32_t distance, uint32_t length) {
        Symbol(static_cast<int32_t>(length + 253));
        uint32_t position = distance - 1;
        int32_t codeLength = 0;
        uint32_t code = UpperCode(position >> 6, &codeLength);
        bits_.Put(code, codeLength);
        bits_.Put(position & 0x3F, 6);
    }
    Bytes Finish() const { return bits_.bytes; }
    int32_t Symbols() const { return symbols_; }

private:
    void Symbol(int32_t symbol) {
        ++symbols_;
        std::vector<int> path;
        for (int32_t node = tree_.parent[symbol + kLh1Nodes]; node != kLh1Root; node = tree_.parent[node])
            path.push_back(node - tree_.child[tree_.parent[node]]);
        for (auto bit = path.rbegin(); bit != path.rend(); ++bit) bits_.Put(static_cast<uint32_t>(*bit), 1);
        UpdateAdaptiveHuffman(tree_, symbol);
    }
    // The upper six position bits have canonical codes: 1 value of 3 bits,
    // 3 of 4, 8 of 5, 12 of 6, 24 of 7 and 16 of 8, in ascending order.
    static uint32_t UpperCode(uint32_t upper, int32_t* length) {
        static const int kCounts[][2] = {{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}};
        uint32_t code = 0;
        uint32_t value = 0;
        int previous = 3;
        for (const auto& entry : kCounts) {
            code <<= entry[0] - previous;
            previous = entry[0];
            for (int i = 0; i < entry[1]; ++i, ++value, ++code) {
                if (value == upper) {
                    *length = entry[0];
                    return code;
                }
            }
        }
        *length = 0;
        return 0;
    }
    AdaptiveHuffman tree_;
    MsbWriter bits_;
    int32_t symbols_ = 0;
};

enum class Method { kLh1, kLz5, kLzs };

struct Decoded {
    int32_t result;
    Bytes out;
    size_t packedRead;
};

class Decoders {
public:
    Decoders() : window_(kDecodeWindowSize), machine_(new DecodeMachine(window_.data())) {}

    Decoded Run(Method method, const Bytes& packed, int64_t size) {
        // An earlier member's bytes must not show through as history.
        std::fill(window_.begin(), window_.end(), 0xAA);
        MemorySource source(packed);
        MemorySink sink;
        machine_->BeginInput(&source, static_cast<int64_t>(packed.size()));
        int32_t result = kCodecRunning;
        switch (method) {
        case Method::kLh1:
            result = DecodeLh1(*machine_, *tree_, size, &sink);
            break;
        case Method::kLz5:
            result = DecodeLz5(*machine_, size, &sink);
            break;
        case Method::kLzs:
            result = DecodeLzs(*machine_, size, &sink);
            break;
        }
        if (result == kCodecComplete) {
            EXPECT_EQ(ComputeCrc32(sink.data.data(), sink.data.size()), machine_->crc.Get());
        }
        return {result, sink.data, source.Position()};
    }

private:
    Bytes window_;
    std::unique_ptr<DecodeMachine> machine_;
    std::unique_ptr<AdaptiveHuffman> tree_{new AdaptiveHuffman};
};

const char* MethodName(Method method) {
    switch (method) {
    case Method::kLh1:
        return "lh1";
    case Method::kLz5:
        return "lz5";
    case Method::kLzs:
        return "lzs";
    }
    return "?";
}

// The history before the first byte, and matches reaching into it.
struct HistoryCase {
    const char* what;
    Method method;
    Bytes packed;
    Bytes expected;
};

std::vector<HistoryCase> HistoryCases() {
    std::vector<HistoryCase> cases;
    {
        Lz5Writer w;
        w.Match(0, 3);
        cases.push_back({"lz5 ring position 0 is the run of zeros", Method::kLz5, w.Finish(), Repeat(0, 3)});
    }
    {
        Lz5Writer w;
        w.Match(4000, 3);
        cases.push_back({"lz5 ring position 4000 lies in the final spaces", Method::kLz5, w.Finish(), B("   ")});
    }
    {
        Lz5Writer w;
        w.Match(13 * 0x41, 18);
        cases.push_back({"lz5 runs of 13 of each byte value", Method::kLz5, w.Finish(),
                         Cat(Repeat(0x41, 13), Repeat(0x42, 5))});
    }
    {
        Lz5Writer w;
        w.Match(13 * 256 + 254, 4);
        cases.push_back({"lz5 ascending bytes end where the descending begin", Method::kLz5, w.Finish(),
                         Bytes{0xFE, 0xFF, 0xFF, 0xFE}});
    }
    {
        // Output starts 18 positions before ring position 0: a match from
        // ring position 4078 is a whole ring back and copies the 18 bytes
        // the output overwrites first, which are zeros.
        Lz5Writer w;
        w.Match(4078, 18);
        cases.push_back({"lz5 a whole ring back at the start reads the first 18 zeros", Method::kLz5, w.Finish(),
                         Repeat(0, 18)});
    }
    {
        // After 4096 bytes the output itself is a whole ring back.
        Lz5Writer w;
        for (char c : std::string("QRS")) w.Literal(static_cast<uint8_t>(c));
        for (int i = 0; i < 4093 / 17; ++i) w.Match(4000, 17);
        w.Match(4000, 4093 % 17);
        w.Match((4096 - 18) & 0xFFF, 3);
        cases.push_back({"lz5 a whole ring back copies the bytes 4096 back", Method::kLz5, w.Finish(),
                         Cat(Cat(B("QRS"), Repeat(' ', 4093)), B("QRS"))});
    }
    {
        Lz5Writer w;
        w.Literal('a');
        w.Literal('b');
        w.Match((0 - 18 + 1) & 0xFFF, 7); // one byte back: repeats "b"
        cases.push_back({"lz5 an overlapping match repeats its pattern", Method::kLz5, w.Finish(), B("abbbbbbbb")});
    }
    {
        LzsWriter w;
        w.Match(0, 17);
        cases.push_back({"lzs ring of spaces", Method::kLzs, w.Finish(), Repeat(' ', 17)});
    }
    {
        LzsWriter w;
        w.Literal('x');
        w.Literal('y');
        w.Match((2 - 17) & 0x7FF, 2); // exactly one ring back
        cases.push_back({"lzs a whole ring back at the start reads spaces", Method::kLzs, w.Finish(), B("xy  ")});
    }
    {
        LzsWriter w;
        for (char c : std::string("QRS")) w.Literal(static_cast<uint8_t>(c));
        for (int i = 0; i < 2045 / 17; ++i) w.Match(100, 17);
        w.Match(100, 2045 % 17);
        w.Match((2048 - 17) & 0x7FF, 3);
        cases.push_back({"lzs a whole ring back copies the bytes 2048 back", Method::kLzs, w.Finish(),
                         Cat(Cat(B("QRS"), Repeat(' ', 2045)), B("QRS"))});
    }
    {
        Lh1Writer w;
        w.Match(4036, 60);
        cases.push_back({"lh1 4036 spaces before the first byte", Method::kLh1, w.Finish(), Repeat(' ', 60)});
    }
    {
        // Beyond the spaces the history is zeros, whatever the window held.
        Lh1Writer w;
        w.Match(4096, 60);
        cases.push_back({"lh1 cleared history beyond the spaces", Method::kLh1, w.Finish(), Repeat(0, 60)});
    }
    {
        Lh1Writer w;
        w.Match(4040, 8);
        cases.push_back({"lh1 a match across the end of the spaces", Method::kLh1, w.Finish(),
                         Cat(Repeat(0, 4), Repeat(' ', 4))});
    }
    {
        Lh1Writer w;
        for (char c : std::string("hello")) w.Literal(static_cast<uint8_t>(c));
        w.Match(5, 10);
        w.Match(1, 3);
        cases.push_back({"lh1 literals and overlapping matches", Method::kLh1, w.Finish(), B("hellohellohelloooo")});
    }
    return cases;
}

TEST(LhaLegacyDecoders, MatchesReachTheHistoryTheArchiversStartedWith) {
    Decoders decoders;
    for (const HistoryCase& c : HistoryCases()) {
        SCOPED_TRACE(c.what);
        Decoded decoded = decoders.Run(c.method, c.packed, static_cast<int64_t>(c.expected.size()));
        EXPECT_EQ(kCodecComplete, decoded.result);
        EXPECT_EQ(c.expected, decoded.out);
    }
}

TEST(LhaLegacyDecoders, Lh1CodesEveryLengthAndDistanceAcrossTreeRebuilds) {
    // About 90,000 symbols take the root to the rebuild count four times;
    // matches of every length and of distances up to 4096 (every upper
    // position code) must decode the same before and after each rebuild.
    Lh1Writer w;
    Bytes expected;
    uint32_t state = 7;
    while (expected.size() < 400000) {
        state = state * 1103515245u + 12345u;
        uint32_t pick = state >> 16;
        if (pick % 8 != 0 || expected.size() < 4096) {
            uint8_t byte = static_cast<uint8_t>(pick % 5 == 0 ? pick >> 3 : 'a' + pick % 4);
            w.Literal(byte);
            expected.push_back(byte);
            continue;
        }
        uint32_t distance = 1 + (state >> 4) % 4096;
        uint32_t length = 3 + (state >> 20) % 58;
        w.Match(distance, length);
        for (uint32_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
    }
    ASSERT_GT(w.Symbols(), 0x8000 * 2);
    Decoders decoders;
    Decoded decoded = decoders.Run(Method::kLh1, w.Finish(), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(kCodecComplete, decoded.result);
    EXPECT_TRUE(expected == decoded.out);
}

// Streams that must end with a code: nothing read past the packed data,
// nothing written past the claimed size.
struct EndCase {
    const char* what;
    Method method;
    Bytes packed;
    int64_t size;
    int32_t result;
};

std::vector<EndCase> EndCases() {
    std::vector<EndCase> cases;
    Lz5Writer lz5;
    for (char c : std::string("abcdefghij")) lz5.Literal(static_cast<uint8_t>(c));
    Bytes lz5Good = lz5.Finish();  // 10 literals: two flag bytes
    LzsWriter lzs;
    for (char c : std::string("abcdefghij")) lzs.Literal(static_cast<uint8_t>(c));
    Bytes lzsGood = lzs.Finish();
    Lh1Writer lh1;
    for (char c : std::string("abcdefghij")) lh1.Literal(static_cast<uint8_t>(c));
    Bytes lh1Good = lh1.Finish();
    Lz5Writer lz5Long;
    lz5Long.Literal('a');
    lz5Long.Match(0, 18);

    for (Method method : {Method::kLh1, Method::kLz5, Method::kLzs}) {
        const Bytes& good = method == Method::kLh1 ? lh1Good : method == Method::kLz5 ? lz5Good : lzsGood;
        cases.push_back({"complete", method, good, 10, kCodecComplete});
        cases.push_back({"two spare bytes", method, Cat(good, Bytes{0, 0}), 10, kCodecDamaged});
        cases.push_back({"last byte cut off", method, Bytes(good.begin(), good.end() - 1), 10, kCodecDamaged});
        cases.push_back({"no packed data", method, Bytes(), 10, kCodecDamaged});
        cases.push_back({"empty member", method, Bytes(), 0, kCodecComplete});
        cases.push_back({"empty member with data", method, Bytes{0x12, 0x34}, 0, kCodecDamaged});
        cases.push_back({"one byte behind an empty member", method, Bytes{0x12}, 0, kCodecComplete});
        cases.push_back({"size far beyond the data", method, good, 1 << 20, kCodecDamaged});
    }
    cases.push_back({"match running past the size", Method::kLz5, lz5Long.Finish(), 10, kCodecDamaged});
    cases.push_back({"match half there", Method::kLz5, Bytes{0x00, 0x12}, 3, kCodecDamaged});
    cases.push_back({"literal missing behind its flag", Method::kLz5, Bytes{0xFF}, 1, kCodecDamaged});
    cases.push_back({"lzs match cut in its position", Method::kLzs, Bytes{0x00}, 3, kCodecDamaged});
    cases.push_back({"lh1 position cut off", Method::kLh1, Bytes(lh1Good.begin(), lh1Good.begin() + 1), 3,
                     kCodecDamaged});
    return cases;
}

TEST(LhaLegacyDecoders, DamagedOrCutStreamsEndWithACode) {
    Decoders decoders;
    for (const EndCase& c : EndCases()) {
        SCOPED_TRACE(std::string(MethodName(c.method)) + ": " + c.what);
        Decoded decoded = decoders.Run(c.method, c.packed, c.size);
        EXPECT_EQ(c.result, decoded.result);
        EXPECT_LE(decoded.packedRead, c.packed.size());
        EXPECT_LE(static_cast<int64_t>(decoded.out.size()), c.size);
        if (c.result == kCodecComplete) {
            EXPECT_EQ(c.size, static_cast<int64_t>(decoded.out.size()));
        }
    }
}

TEST(LhaLegacyDecoders, FailedWriteEndsTheDecode) {
    Lz5Writer w;
    w.Match(4000, 18);
    Bytes packed = w.Finish();
    for (Method method : {Method::kLh1, Method::kLz5, Method::kLzs}) {
        SCOPED_TRACE(MethodName(method));
        std::vector<uint8_t> window(kDecodeWindowSize);
        DecodeMachine machine(window.data());
        AdaptiveHuffman tree;
        MemorySource source(packed);
        MemorySink sink;
        sink.FailAfter(0);
        machine.BeginInput(&source, static_cast<int64_t>(packed.size()));
        // Any stream that produces a byte before it runs out will do.
        int32_t result = method == Method::kLh1   ? DecodeLh1(machine, tree, 1, &sink)
                         : method == Method::kLz5 ? DecodeLz5(machine, 1, &sink)
                                                  : DecodeLzs(machine, 1, &sink);
        EXPECT_EQ(kCodecWriteFailed, result);
    }
}

}  // namespace
