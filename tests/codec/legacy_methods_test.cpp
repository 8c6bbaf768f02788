// Decoders of the old ZIP methods: shrink (LZW with partial clears), reduce
// (follower sets and 0x90 escapes) and implode (Shannon-Fano coded matches).
// The packed streams are written bit by bit here, so each case shows one
// rule of the format; the host check compares the decoders with Info-ZIP on
// real members.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/codec/zip_methods/explode.h"
#include "archive/codec/zip_methods/unreduce.h"
#include "archive/codec/zip_methods/unshrink.h"
#include "tests/codec/support/memory_streams.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Appends bit fields the way the LSB-first reader takes them.
class BitWriter {
public:
    void Put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) PutBit((value >> i) & 1);
    }
    // A Huffman-style code: its top bit is read first.
    void PutCode(uint32_t code, int bits) {
        for (int i = bits - 1; i >= 0; --i) PutBit((code >> i) & 1);
    }
    Bytes bytes;

private:
    void PutBit(uint32_t bit) {
        if (used_ % 8 == 0) bytes.push_back(0);
        bytes.back() |= static_cast<uint8_t>(bit << (used_ % 8));
        ++used_;
    }
    int used_ = 0;
};

enum class Method { kShrink, kReduce, kImplode };

struct Decoded {
    int32_t result;
    Bytes out;
};

class Decoders {
public:
    Decoders() : window_(kDecodeWindowSize), machine_(new DecodeMachine(window_.data())) {}

    // parameter: the reduce factor or the implode flags.
    Decoded Run(Method method, const Bytes& packed, int64_t size, int32_t parameter = 0, bool failWrites = false) {
        // Leftovers of an earlier member must not show through as history.
        std::fill(window_.begin(), window_.end(), 0xAA);
        MemorySource source(packed);
        MemorySink sink;
        if (failWrites) sink.FailAfter(0);
        machine_->BeginInput(&source, static_cast<int64_t>(packed.size()));
        int32_t result;
        switch (method) {
        case Method::kShrink:
            result = Unshrink(*machine_, shrinkWork_, size, &sink);
            break;
        case Method::kImplode:
            result = Explode(*machine_, static_cast<uint16_t>(parameter), size, &sink);
            break;
        case Method::kReduce:
            result = Unreduce(*machine_, reduceWork_, parameter, size, &sink);
            break;
        }
        if (result == kCodecComplete) {
            EXPECT_EQ(ComputeCrc32(sink.data.data(), sink.data.size()), machine_->crc.Get());
        }
        return {result, sink.data};
    }

private:
    Bytes window_;
    std::unique_ptr<DecodeMachine> machine_;
    UnshrinkWork shrinkWork_;
    UnreduceWork reduceWork_;
};

// Shrink

constexpr int kControl = 256;

// Writes shrink codes, widening them after each control sequence 256, 1.
Bytes ShrinkCodes(const std::vector<int>& codes) {
    BitWriter writer;
    int size = 9;
    bool afterControl = false;
    for (int code : codes) {
        writer.Put(static_cast<uint32_t>(code), size);
        if (afterControl && code == 1) ++size;
        afterControl = !afterControl && code == kControl;
    }
    return writer.bytes;
}

// A plain LZW encoder for shrink: widens the codes when one does not fit and
// stops adding codes when all 8192 are in use (no partial clears).
Bytes Shrink(const Bytes& data) {
    std::map<std::pair<int, uint8_t>, int> table;
    std::vector<int> codes;
    int size = 9;
    int nextFree = 257;
    auto emit = [&](int code) {
        while (code >= (1 << size)) {
            codes.push_back(kControl);
            codes.push_back(1);
            ++size;
        }
        codes.push_back(code);
    };
    int current = data[0];
    for (size_t i = 1; i < data.size(); ++i) {
        auto found = table.find({current, data[i]});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        emit(current);
        if (nextFree < 8192) table[{current, data[i]}] = nextFree++;
        current = data[i];
    }
    emit(current);
    return ShrinkCodes(codes);
}

// Text of a few hundred words: repetitive enough to fill the code table.
Bytes SampleText(size_t size) {
    static const char* const kWords[] = {"archive ", "member ", "window ", "code ", "prefix ", "suffix ",
                                         "table ",   "clear ",  "\r\n",     "0x90 ", "follower ", "tree "};
    Bytes text;
    uint32_t state = 12345;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        const char* word = kWords[(state >> 16) % 12];
        text.insert(text.end(), word, word + strlen(word));
        if ((state >> 8) % 7 == 0) text.push_back(static_cast<uint8_t>('A' + (state >> 20) % 26));
    }
    text.resize(size);
    return text;
}

TEST(Unshrink, PartialClearHandsFreedCodesOutAgainFrom257) {
    // 257 "ab", 258 "ba", 259 "abc"; the clear frees 258 and 259 (nobody
    // builds on them) but keeps 257 (259 builds on it). "d" then defines 258
    // as "cd", 258 defines 259 as "dc", and 257 still means "ab".
    Bytes packed = ShrinkCodes({'a', 'b', 257, 'c', kControl, 2, 'd', 258, 259, 257});
    Decoders decoders;
    Decoded decoded = decoders.Run(Method::kShrink, packed, 12);
    EXPECT_EQ(kCodecComplete, decoded.result);
    EXPECT_EQ(B("ababcdcddcab"), decoded.out);
}

TEST(Unshrink, ClearKeepsCodesThatCodesAboveTheNextFreeCodeBuildOn) {
    // 257 "ab", 260 "abx", 262 "abxy" and 264 "abxyz" each build on the one
    // before; the first clear frees 258, 259, 261, 263 and 264. "p" fills 258
    // only, so at the second clear the next free code is 259, while 260 above
    // it (kept: 262 builds on it) still builds on 257. 257 must stay, so 260
    // still means "abx".
    Bytes packed = ShrinkCodes({'a', 'b', 'c', 257, 'x', 260, 'y', 262, 'z', kControl, 2, 'p', kControl, 2, 260});
    Decoders decoders;
    Decoded decoded = decoders.Run(Method::kShrink, packed, 19);
    EXPECT_EQ(kCodecComplete, decoded.result);
    EXPECT_EQ(B("abcabxabxyabxyzpabx"), decoded.out);
}

TEST(Unshrink, SecondClearFreesTheCodesTheFirstLeftWithoutChildren) {
    // 257 "ab", 258 "bc", 259 "ca", 260 "abc" (on 257), 261 "caq" (on 259).
    // The first clear frees 258, 260 and 261; 257 and 259 have lost their
    // children, so the second clear frees them. "r" then defines 257 anew
    // as "qr".
    Bytes packed = ShrinkCodes({'a', 'b', 'c', 257, 259, 'q', kControl, 2, kControl, 2, 'r', 257});
    Decoders decoders;
    Decoded decoded = decoders.Run(Method::kShrink, packed, 11);
    EXPECT_EQ(kCodecComplete, decoded.result);
    EXPECT_EQ(B("abcabcaqrqr"), decoded.out);
}

TEST(Unshrink, CodeNotYetDefinedIsThePreviousStringPlusItsFirstByte) {
    // 257 and 258 are each used the moment they are defined; 258 and the
    // final literal come as 10-bit codes after 256, 1.
    Bytes packed = ShrinkCodes({'a', 257, kControl, 1, 258, 'z'});
    Decoders decoders;
    Decoded decoded = decoders.Run(Method::kShrink, packed, 7);
    EXPECT_EQ(kCodecComplete, decoded.result);
    EXPECT_EQ(B("aaaaaaz"), decoded.out);
}

TEST(Unshrink, DecodesAStreamThatFillsTheTableAndTheWindow) {
    Bytes text = SampleText(200000);
    Decoders decoders;
    Decoded decoded = decoders.Run(Method::kShrink, Shrink(text), static_cast<int64_t>(text.size()));
    EXPECT_EQ(kCodecComplete, decoded.result);
    EXPECT_TRUE(decoded.out == text);
}

// Reduce

// Writes reduced data: the follower sets (255 down to 0), then each byte as
// a follower index when the previous byte's set holds it, else in full.
class ReduceWriter {
public:
    explicit ReduceWriter(std::map<int, Bytes> sets = {}) : sets_(std::move(sets)) {
        for (int value = 255; value >= 0; --value) {
            const Bytes& set = sets_[value];
            writer_.Put(static_cast<uint32_t>(set.size()), 6);
            for (uint8_t follower : set) writer_.Put(follower, 8);
        }
    }
    ReduceWriter& Put(const Bytes& bytes) {
        for (uint8_t byte : bytes) {
            const Bytes& set = sets_[last_];
            if (!set.empty()) {
                auto at = std::find(set.begin(), set.end(), byte);
                writer_.Put(at == set.end() ? 1 : 0, 1);
                if (at != set.end()) {
                    int bits = 1;
                    while ((1u << bits) < set.size()) ++bits;
                    writer_.Put(static_cast<uint32_t>(at - set.begin()), bits);
                    last_ = byte;
                    continue;
                }
            }
            writer_.Put(byte, 8);
            last_ = byte;
        }
        return *this;
    }
    // Raw bits, for indexes no encoder would write.
    ReduceWriter& Bits(uint32_t value, int bits) {
        writer_.Put(value, bits);
        return *this;
    }
    Bytes Done() const { return writer_.bytes; }

private:
    std::map<int, Bytes> sets_;
    BitWriter writer_;
    int last_ = 0;
};

struct ReduceCase {
    const char* what;
    int32_t factor;
    Bytes coded; // the byte stream before the follower coding
    Bytes expected;
};

Bytes Repeat(const std::string& pattern, size_t size) {
    Bytes out;
    while (out.size() < size) out.push_back(static_cast<uint8_t>(pattern[out.size() % pattern.size()]));
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(Unreduce, EscapesAndMatchesOfEveryFactor) {
    const ReduceCase cases[] = {
        {"0x90 then 0 is one 0x90", 4, {'A', 0x90, 0, 'B', 0x90, 0}, {'A', 0x90, 'B', 0x90}},
        {"factor 4 length 15 reads a length byte", 4, {'A', 'B', 'C', 0x90, 0x0F, 5, 2},
         Repeat("ABC", 3 + 15 + 5 + 3)},
        {"factor 4 short match", 4, {'A', 'B', 0x90, 0x02, 0}, B("ABBBBBB")},
        {"factor 4 distance high bits", 4, Join({B("0123456789"), {0x90, 0x12, 0xFF}}),
         Join({B("0123456789"), Bytes(5, 0)})},
        {"factor 3 length 31 reads a length byte", 3, {'x', 'y', 0x90, 0x1F, 1, 1},
         Repeat("xy", 2 + 31 + 1 + 3)},
        {"factor 2 distance high bits", 2, {'x', 'y', 0x90, 0x41, 0}, Join({B("xy"), Bytes(4, 0)})},
        {"factor 1 length 127 reads a length byte", 1, {'x', 0x90, 0x7F, 0, 0}, Repeat("x", 131)},
        {"factor 1 distance high bit", 1, {'x', 'y', 0x90, 0x81, 1}, Join({B("xy"), Bytes(4, 0)})},
        {"a match before the first byte copies zeros", 4, {0x90, 0x12, 0xFF, 'Q'},
         Join({Bytes(5, 0), B("Q")})},
    };
    Decoders decoders;
    for (const ReduceCase& c : cases) {
        Decoded decoded = decoders.Run(Method::kReduce, ReduceWriter().Put(c.coded).Done(),
                                       static_cast<int64_t>(c.expected.size()), c.factor);
        EXPECT_EQ(kCodecComplete, decoded.result) << c.what;
        EXPECT_EQ(c.expected, decoded.out) << c.what;
    }
}

TEST(Unreduce, BytesComeFromThePreviousBytesFollowerSet) {
    // 0 (the start) is followed by x or y, y by z; the 0x90 escape and the
    // match length byte are followers too.
    std::map<int, Bytes> sets = {{0, B("xy")}, {'y', {'z', 0x90}}, {0x90, {0x03}}, {0x03, {0}}};
    Bytes packed = ReduceWriter(sets).Put(Join({B("yzq"), B("y"), {0x90, 0x03, 0}})).Done();
    Decoders decoders;
    Decoded decoded = decoders.Run(Method::kReduce, packed, 10, 4);
    EXPECT_EQ(kCodecComplete, decoded.result);
    EXPECT_EQ(B("yzqyyyyyyy"), decoded.out);
}

// Implode

// A Shannon-Fano tree as the implode format stores it, with the codes the
// decoder expects: canonical (shortest first, symbol order), complemented,
// top bit first.
class ShannonFanoTree {
public:
    explicit ShannonFanoTree(std::vector<int> lengths) : lengths_(std::move(lengths)), codes_(lengths_.size()) {
        uint32_t code = 0;
        for (int length = 1; length <= 16; ++length) {
            for (size_t s = 0; s < lengths_.size(); ++s) {
                if (lengths_[s] == length) codes_[s] = code++;
            }
            code <<= 1;
        }
    }
    void WriteTree(BitWriter& writer) const {
        std::vector<std::pair<int, int>> runs; // length, count
        for (int length : lengths_) {
            if (!runs.empty() && runs.back().first == length && runs.back().second < 16) {
                ++runs.back().second;
            } else {
                runs.push_back({length, 1});
            }
        }
        writer.Put(static_cast<uint32_t>(runs.size() - 1), 8);
        for (auto [length, count] : runs) {
            writer.Put(static_cast<uint32_t>(length - 1), 4);
            writer.Put(static_cast<uint32_t>(count - 1), 4);
        }
    }
    void WriteSymbol(BitWriter& writer, int symbol) const {
        int length = lengths_[symbol];
        writer.PutCode(~codes_[symbol] & ((1u << length) - 1), length);
    }

private:
    std::vector<int> lengths_;
    std::vector<uint32_t> codes_;
};

ShannonFanoTree UniformTree(int n, int length) { return ShannonFanoTree(std::vector<int>(n, length)); }

// Length codes of several lengths: 0-2 get 2 bits, 3-5 7 bits, 6-63 8 bits.
ShannonFanoTree MixedLengthTree() {
    std::vector<int> lengths(64, 8);
    for (int s = 0; s < 3; ++s) lengths[s] = 2;
    for (int s = 3; s < 6; ++s) lengths[s] = 7;
    return ShannonFanoTree(lengths);
}

struct Token {
    int literal; // -1 for a match
    uint32_t distance;
    uint32_t length;
};
Token Lit(char c) { return {static_cast<uint8_t>(c), 0, 0}; }
Token Match(uint32_t distance, uint32_t length) { return {-1, distance, length}; }

Bytes Implode(uint16_t flags, const std::vector<Token>& tokens) {
    ShannonFanoTree literals = UniformTree(256, 8);
    ShannonFanoTree lengths = MixedLengthTree();
    ShannonFanoTree distances = UniformTree(64, 6);
    const bool literalTree = (flags & kExplodeFlagLiteralTree) != 0;
    const int lowBits = (flags & kExplodeFlag8kDictionary) ? 7 : 6;
    const uint32_t minimum = literalTree ? 3 : 2;
    BitWriter writer;
    if (literalTree) literals.WriteTree(writer);
    lengths.WriteTree(writer);
    distances.WriteTree(writer);
    for (const Token& token : tokens) {
        if (token.literal >= 0) {
            writer.Put(1, 1);
            if (literalTree) {
                literals.WriteSymbol(writer, token.literal);
            } else {
                writer.Put(static_cast<uint32_t>(token.literal), 8);
            }
            continue;
        }
        writer.Put(0, 1);
        uint32_t distance = token.distance - 1;
        writer.Put(distance & ((1u << lowBits) - 1), lowBits);
        distances.WriteSymbol(writer, static_cast<int>(distance >> lowBits));
        uint32_t length = token.length - minimum;
        lengths.WriteSymbol(writer, static_cast<int>(length < 63 ? length : 63));
        if (length >= 63) writer.Put(length - 63, 8);
    }
    return writer.bytes;
}

TEST(Explode, EightKilobyteMatchBeforeTheFirstByteCopiesZeros) {
    const uint16_t flags = kExplodeFlag8kDictionary | kExplodeFlagLiteralTree;
    Bytes packed = Implode(flags, {Lit('A'), Match(8192, 3), Lit('B'), Match(1, 321)});
    Decoders decoders;
    Decoded decoded = decoders.Run(Method::kImplode, packed, 326, flags);
    EXPECT_EQ(kCodecComplete, decoded.result);
    EXPECT_EQ(Join({B("A"), Bytes(3, 0), Repeat("B", 322)}), decoded.out);
}

TEST(Explode, EveryDictionaryAndLiteralVariant) {
    // The same matches in all four variants: the low distance bits and the
    // shortest match change with the flags.
    std::vector<Token> tokens = {Lit('x'), Lit('y'), Match(2, 5),   Match(4096, 3), Lit('z'),
                                 Match(1, 200), Lit('w'), Match(3, 4), Match(2, 65)};
    Bytes expected = Join({B("xyxyxyx"), Bytes(3, 0), Repeat("z", 201), B("w"), B("zzwz"), Repeat("wz", 65)});
    for (uint16_t flags : {0, 2, 4, 6}) {
        Decoders decoders;
        Decoded decoded =
            decoders.Run(Method::kImplode, Implode(flags, tokens), static_cast<int64_t>(expected.size()), flags);
        EXPECT_EQ(kCodecComplete, decoded.result) << "flags " << flags;
        EXPECT_EQ(expected, decoded.out) << "flags " << flags;
    }
}

// Damage

BitWriter TreesWith(const std::vector<std::pair<int, int>>& lengthRuns) {
    BitWriter writer;
    writer.Put(static_cast<uint32_t>(lengthRuns.size() - 1), 8);
    for (auto [length, count] : lengthRuns) {
        writer.Put(static_cast<uint32_t>(length - 1), 4);
        writer.Put(static_cast<uint32_t>(count - 1), 4);
    }
    return writer;
}

Bytes WithoutLastByte(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

Bytes WithExtraBytes(Bytes bytes) {
    bytes.push_back(0x5A);
    bytes.push_back(0xA5);
    return bytes;
}

struct DamageCase {
    const char* what;
    Method method;
    Bytes packed;
    int64_t size;
    int32_t parameter; // reduce factor or implode flags
    int32_t expected;
};

TEST(LegacyMethods, DamagedInputEndsWithAResultCode) {
    const Bytes shrunk = ShrinkCodes({'a', 'b', 'c'});
    const Bytes reduced = ReduceWriter().Put(B("abc")).Done();
    const Bytes imploded = Implode(0, {Lit('a'), Lit('b'), Lit('c')});
    // A tree of 64 codes of length 6, in four runs; variants break it.
    auto lengthTree = [](std::vector<std::pair<int, int>> runs) {
        BitWriter writer = TreesWith(runs);
        UniformTree(64, 6).WriteTree(writer);
        writer.Put(0, 32);
        return writer.bytes;
    };
    const DamageCase cases[] = {
        {"shrink: packed data end early", Method::kShrink, WithoutLastByte(shrunk), 3, 0, kCodecDamaged},
        {"shrink: output short of the size", Method::kShrink, shrunk, 4, 0, kCodecDamaged},
        {"shrink: packed data left over", Method::kShrink, WithExtraBytes(shrunk), 3, 0, kCodecDamaged},
        {"shrink: first code is not a literal", Method::kShrink, ShrinkCodes({300, 'a'}), 2, 0, kCodecDamaged},
        {"shrink: codes wider than 13 bits", Method::kShrink,
         ShrinkCodes({'a', kControl, 1, kControl, 1, kControl, 1, kControl, 1, kControl, 1, 'b'}), 2, 0,
         kCodecDamaged},
        {"shrink: a code built on itself after a clear", Method::kShrink,
         ShrinkCodes({'a', 'b', 257, kControl, 2, 'c', 257}), 100, 0, kCodecDamaged},
        {"shrink: a free code after a free previous code", Method::kShrink,
         ShrinkCodes({'a', 400, 401}), 100, 0, kCodecDamaged},
        {"reduce: packed data end early", Method::kReduce, WithoutLastByte(reduced), 3, 4, kCodecDamaged},
        {"reduce: packed data left over", Method::kReduce, WithExtraBytes(reduced), 3, 4, kCodecDamaged},
        {"reduce: follower index past its set", Method::kReduce,
         ReduceWriter({{0, B("xyz")}}).Bits(0, 1).Bits(3, 2).Bits(0, 32).Done(), 5, 4, kCodecDamaged},
        {"reduce: factor 0", Method::kReduce, reduced, 3, 0, kCodecDamaged},
        {"reduce: factor 5", Method::kReduce, reduced, 3, 5, kCodecDamaged},
        {"implode: packed data end early", Method::kImplode, WithoutLastByte(imploded), 3, 0, kCodecDamaged},
        {"implode: packed data left over", Method::kImplode, WithExtraBytes(imploded), 3, 0, kCodecDamaged},
        {"implode: a tree with too many codes", Method::kImplode, lengthTree({{6, 16}, {6, 16}, {6, 16}, {6, 16}, {6, 1}}),
         10, 0, kCodecDamaged},
        {"implode: a tree with too few codes", Method::kImplode, lengthTree({{6, 16}, {6, 16}, {6, 16}, {6, 15}}), 10,
         0, kCodecDamaged},
        {"implode: an over-subscribed tree", Method::kImplode, lengthTree({{1, 16}, {1, 16}, {1, 16}, {1, 16}}), 10,
         0, kCodecDamaged},
        {"implode: an incomplete tree", Method::kImplode, lengthTree({{7, 16}, {7, 16}, {7, 16}, {7, 16}}), 10, 0,
         kCodecDamaged},
        {"implode: packed data end inside a tree", Method::kImplode, {0x00}, 10, 0, kCodecDamaged},
    };
    Decoders decoders;
    for (const DamageCase& c : cases) {
        EXPECT_EQ(c.expected, decoders.Run(c.method, c.packed, c.size, c.parameter).result) << c.what;
    }
}

TEST(LegacyMethods, FailedWriteEndsEveryDecoder) {
    Decoders decoders;
    EXPECT_EQ(kCodecWriteFailed, decoders.Run(Method::kShrink, ShrinkCodes({'a', 'b'}), 2, 0, true).result);
    EXPECT_EQ(kCodecWriteFailed, decoders.Run(Method::kReduce, ReduceWriter().Put(B("ab")).Done(), 2, 2, true).result);
    EXPECT_EQ(kCodecWriteFailed,
              decoders.Run(Method::kImplode, Implode(6, {Lit('a'), Lit('b')}), 2, 6, true).result);
}

TEST(LegacyMethods, EmptyMemberWithoutDataIsComplete) {
    Decoders decoders;
    EXPECT_EQ(kCodecComplete, decoders.Run(Method::kShrink, {}, 0).result);
    EXPECT_EQ(kCodecComplete, decoders.Run(Method::kReduce, {}, 0, 3).result);
    EXPECT_EQ(kCodecComplete, decoders.Run(Method::kImplode, {}, 0, 6).result);
}

}  // namespace
