// The deflate compressor: round trips through our decoder over inputs that
// reach every block type, the window slide and long matches; the exact
// streams of an empty input and of inputs on which the match search's rules
// decide much; failures of the source and the sink; reuse of
// one encoder; and the length-limited trees on their own.
#include "archive/codec/deflate/deflate_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/deflate/deflate_trees.h"
#include "archive/codec/deflate/inflate.h"
#include "tests/codec/support/memory_streams.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An encoder built in memory filled with a byte, so that whatever its
// buffers held before shows in its output if it mattered.
class FilledEncoder {
public:
    explicit FilledEncoder(uint8_t fill) : memory_(::operator new(sizeof(DeflateEncoder))) {
        std::memset(memory_, fill, sizeof(DeflateEncoder));
        encoder_ = new (memory_) DeflateEncoder;
    }
    ~FilledEncoder() {
        encoder_->~DeflateEncoder();
        ::operator delete(memory_);
    }
    FilledEncoder(const FilledEncoder&) = delete;
    FilledEncoder& operator=(const FilledEncoder&) = delete;
    DeflateEncoder& operator*() { return *encoder_; }
    DeflateEncoder* operator->() { return encoder_; }

private:
    void* memory_;
    DeflateEncoder* encoder_;
};

// Hands out the input in pieces of at most `piece` bytes; can fail or stop
// early.
class TestSource : public UnpackedSource {
public:
    TestSource(const Bytes& bytes, int32_t piece = 0x7FFFFFFF) : bytes_(bytes), piece_(piece) {}
    int32_t ReadUnpacked(uint8_t* buffer, int32_t count) override {
        if (failAt_ >= 0 && at_ >= static_cast<size_t>(failAt_)) return -1;
        size_t n = bytes_.size() - at_;
        if (n > static_cast<size_t>(count)) n = static_cast<size_t>(count);
        if (n > static_cast<size_t>(piece_)) n = static_cast<size_t>(piece_);
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<int32_t>(n);
    }
    int64_t failAt_ = -1;

private:
    const Bytes& bytes_;
    int32_t piece_;
    size_t at_ = 0;
};

// Collects the packed bytes, then scrambles the caller's buffer the way an
// encrypting sink changes it in place.
class TestSink : public PackedSink {
public:
    bool WritePacked(uint8_t* bytes, int32_t count) override {
        if (writesLeft_ == 0) return false;
        --writesLeft_;
        out.insert(out.end(), bytes, bytes + count);
        for (int32_t i = 0; i < count; ++i) bytes[i] ^= 0x5A;
        return true;
    }
    void YieldPoint() override { ++yields; }
    Bytes out;
    int yields = 0;
    int writesLeft_ = -1;
};

struct Compressed {
    int32_t result;
    Bytes packed;
    int64_t packedBytes;
    uint32_t crc;
    int yields;
};

Compressed Compress(DeflateEncoder& encoder, const Bytes& input, int32_t piece = 0x7FFFFFFF) {
    TestSource source(input, piece);
    TestSink sink;
    int32_t result = encoder.Deflate(&source, static_cast<int64_t>(input.size()), &sink);
    return Compressed{result, sink.out, encoder.PackedBytes(), encoder.SourceCrc(), sink.yields};
}

Compressed Compress(const Bytes& input) {
    auto encoder = std::make_unique<DeflateEncoder>();
    return Compress(*encoder, input);
}

// Inflates with our decoder; the result code goes to *result.
Bytes Decompress(const Bytes& packed, size_t size, int32_t* result) {
    auto window = std::make_unique<uint8_t[]>(kDecodeWindowSize);
    auto machine = std::make_unique<DecodeMachine>(window.get());
    MemorySource source(packed);
    MemorySink sink;
    machine->BeginInput(&source, static_cast<int64_t>(packed.size()));
    *result = Inflate(*machine, static_cast<int64_t>(size), &sink);
    return sink.data;
}

// Test names of the case tables.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Inputs

Bytes Random(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

Bytes Text(size_t n, uint32_t seed) {
    static const char* const kWords[] = {
        "the", "window", "archive", "of", "a", "file", "manager", "and", "to", "compress", "member", "data",
        "block", "tree", "code", "length", "distance", "is", "in", "for", "with", "every", "byte", "table",
        "header", "stored", "fixed", "dynamic", "match", "literal", "hash", "chain", "slide", "source"};
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < n) {
        text += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        uint32_t r = rng() % 16;
        text += r == 0 ? ".\n" : r == 1 ? ", " : " ";
    }
    return Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

Bytes Repeat(uint8_t byte, size_t n) { return Bytes(n, byte); }

// Bytes in which no three consecutive bytes occur twice: there is nothing to
// match, so every block holds exactly as many literals as a block can.
Bytes NoRepeatedTriples(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<bool> seen(size_t{1} << 24);
    Bytes out{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
    while (out.size() < n) {
        uint32_t prefix = static_cast<uint32_t>(out[out.size() - 2]) << 16 | static_cast<uint32_t>(out.back()) << 8;
        uint8_t next;
        do {
            next = static_cast<uint8_t>(rng());
        } while (seen[prefix | next]);
        seen[prefix | next] = true;
        out.push_back(next);
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A few megabytes of everything: text, noise, runs, binary-like records and
// far repeats.
Bytes Mixed() {
    Bytes records;
    for (uint32_t i = 0; i < 40000; ++i) {
        uint32_t v = i * 2654435761u;
        uint8_t rec[8] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 0,
                          static_cast<uint8_t>(v >> 24), 0x90, 0x90, 0xC3};
        records.insert(records.end(), rec, rec + 8);
    }
    Bytes noise = Random(300000, 7);
    return Concat({Text(900000, 1), noise, Repeat(0, 200000), records, Text(500000, 2), noise, Repeat('x', 99999),
                   Random(250000, 8), Text(300000, 3)});
}

// Type of the first block: 0 stored, 1 fixed, 2 dynamic (its header is in
// the low bits of the first byte).
int FirstBlockType(const Bytes& packed) { return (packed.at(0) >> 1) & 3; }

struct RoundTripCase {
    const char* name;
    std::function<Bytes()> make;
    int firstBlockType; // -1: any
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

class DeflateRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(DeflateRoundTrip, InflatesToTheInputWithItsCrc) {
    const RoundTripCase& c = GetParam();
    Bytes input = c.make();
    Compressed packed = Compress(input);
    ASSERT_EQ(packed.result, kCodecComplete);
    EXPECT_EQ(packed.packedBytes, static_cast<int64_t>(packed.packed.size()));
    EXPECT_EQ(packed.crc, ComputeCrc32(input.data(), input.size()));
    if (c.firstBlockType >= 0) {
        EXPECT_EQ(FirstBlockType(packed.packed), c.firstBlockType);
    }
    int32_t result = 0;
    Bytes back = Decompress(packed.packed, input.size(), &result);
    EXPECT_EQ(result, kCodecComplete);
    EXPECT_TRUE(back == input) << "decoded " << back.size() << " of " << input.size() << " bytes differ";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DeflateRoundTrip,
    ::testing::Values(RoundTripCase{"Empty", [] { return Bytes(); }, 1},
                      RoundTripCase{"OneByte", [] { return Bytes{'q'}; }, 1},
                      RoundTripCase{"ShortRun", [] { return Repeat('a', 1000); }, -1},
                      RoundTripCase{"Text", [] { return Text(200000, 11); }, 2},
                      RoundTripCase{"Random", [] { return Random(100000, 12); }, 0},
                      RoundTripCase{"Zeros70000", [] { return Repeat(0, 70000); }, 2},
                      RoundTripCase{"TextSlidingWindow", [] { return Text(700000, 13); }, 2},
                      RoundTripCase{"Mixed", [] { return Mixed(); }, 2},
                      // A file of exactly one window and one byte around the
                      // slide point.
                      RoundTripCase{"WindowPlusOne", [] { return Random(0x10001, 14); }, 0},
                      RoundTripCase{"TextThenNoise", [] { return Concat({Text(5000, 15), Random(60000, 16)}); }, -1},
                      RoundTripCase{"AllByteValues",
                                    [] {
                                        Bytes b;
                                        for (int r = 0; r < 3; ++r)
                                            for (int v = 0; v < 256; ++v) b.push_back(static_cast<uint8_t>(v));
                                        return b;
                                    },
                                    -1}),
    CaseName<RoundTripCase>);

// Inputs on which the match search's fixed rules decide much: hash
// collisions, long chains cut at 256 and 64 candidates, the stop at 128
// bytes, the drop of far 3-byte matches, and the largest distance.
Bytes CaseCollisions(size_t n, uint32_t seed) {
    // Letters of both cases and punctuation that share their low five bits
    // hash alike.
    static const uint8_t kBytes[] = {'a', 'A', '!', 'q', 'Q', '1', 'a', 'a'};
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = kBytes[rng() % sizeof kBytes];
    return out;
}

Bytes ShortPeriods(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n) {
        uint32_t period = 1 + rng() % 24;
        uint32_t repeats = 1 + rng() % 40;
        Bytes unit = Random(period, rng());
        for (uint32_t r = 0; r < repeats; ++r) out.insert(out.end(), unit.begin(), unit.end());
        Bytes text = Text(1 + rng() % 300, rng());
        out.insert(out.end(), text.begin(), text.end());
    }
    out.resize(n);
    return out;
}

Bytes RepeatsAroundTheLargestDistance() {
    Bytes chunk = Text(32000, 33);
    Bytes out;
    for (uint32_t gap : {500u, 505u, 506u, 507u, 508u, 600u}) {
        out.insert(out.end(), chunk.begin(), chunk.end());
        Bytes noise = Random(gap, gap);
        out.insert(out.end(), noise.begin(), noise.end());
    }
    return out;
}

// A 128-byte match is found before an older 258-byte one: the search takes
// the first.
Bytes LongMatchBehindAGoodOne() {
    Bytes a = Random(300, 34);
    Bytes good(a.begin(), a.begin() + 128);
    good.push_back(static_cast<uint8_t>(a[128] ^ 1));
    return Concat({Random(10, 38), a, Random(1000, 35), good, Random(1000, 36), a, Random(100, 37)});
}

struct RecordedCase {
    const char* name;
    std::function<Bytes()> make;
    size_t packedSize;
    uint32_t packedCrc;
    friend void PrintTo(const RecordedCase& c, std::ostream* os) { *os << c.name; }
};

class DeflateRecordedStream : public ::testing::TestWithParam<RecordedCase> {};

// The search's rules (chain limits, lazy rule, distances) fix the stream
// to the bit. These streams come from a plain walk of the hash chains that
// visits every candidate; a faster search must give the same bytes.
TEST_P(DeflateRecordedStream, StaysTheSame) {
    const RecordedCase& c = GetParam();
    Bytes input = c.make();
    Compressed packed = Compress(input);
    ASSERT_EQ(packed.result, kCodecComplete);
    EXPECT_EQ(packed.packed.size(), c.packedSize);
    EXPECT_EQ(ComputeCrc32(packed.packed.data(), packed.packed.size()), c.packedCrc);
    int32_t result = 0;
    EXPECT_TRUE(Decompress(packed.packed, input.size(), &result) == input);
    EXPECT_EQ(result, kCodecComplete);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DeflateRecordedStream,
    ::testing::Values(RecordedCase{"Text", [] { return Text(300000, 5); }, 62784, 0x0491D3A8u},
                      RecordedCase{"CaseCollisions", [] { return CaseCollisions(200000, 6); }, 73022, 0x696CB13Bu},
                      RecordedCase{"ShortPeriods", [] { return ShortPeriods(400000, 7); }, 56922, 0x4FCC5D79u},
                      RecordedCase{"RepeatsAroundTheLargestDistance", [] { return RepeatsAroundTheLargestDistance(); },
                                   32566, 0xAC22E3DBu},
                      RecordedCase{"LongMatchBehindAGoodOne", [] { return LongMatchBehindAGoodOne(); }, 2473,
                                   0x77C4D535u},
                      RecordedCase{"Mixed", [] { return Mixed(); }, 1343839, 0x85ED09ABu}),
    CaseName<RecordedCase>);

TEST(DeflateEncoder, EmptySourceGivesOneFixedBlockWithOnlyEndOfBlock) {
    Compressed packed = Compress(Bytes());
    ASSERT_EQ(packed.result, kCodecComplete);
    // Last-block bit, type 1, then the 7-bit end-of-block code 0.
    EXPECT_EQ(packed.packed, (Bytes{0x03, 0x00}));
    EXPECT_EQ(packed.crc, 0u);
}

TEST(DeflateEncoder, IncompressibleDataCostFiveBytesPerStoredBlock) {
    Bytes input = Random(200000, 21);
    Compressed packed = Compress(input);
    ASSERT_EQ(packed.result, kCodecComplete);
    // Blocks of random data end at 32767 symbols, nearly all literals.
    EXPECT_LE(packed.packed.size(), input.size() + 5 * (input.size() / 30000 + 1));
    EXPECT_GE(packed.yields, static_cast<int>(input.size() / 1024) - 8);
}

TEST(DeflateEncoder, BlockThatLeftTheWindowIsCodedNotStored) {
    // The second block of 32767 literals starts at 32767 and is still open
    // when the window slides at 65274: its first byte is gone from the
    // window, so it must be coded although storing would be smaller.
    Bytes input = NoRepeatedTriples(100000, 91);
    Compressed packed = Compress(input);
    ASSERT_EQ(packed.result, kCodecComplete);
    EXPECT_LE(packed.packed.size(), input.size() + 600);
    int32_t result = 0;
    EXPECT_TRUE(Decompress(packed.packed, input.size(), &result) == input);
    EXPECT_EQ(result, kCodecComplete);
}

TEST(DeflateEncoder, StoredBytesStayMatchableAfterTheSinkChangedItsBuffer) {
    // The first block (32767 unmatched literals) is stored; the sink
    // scrambles every buffer it gets, as an encrypting sink does. Bytes
    // repeated from that block must still be found as matches.
    Bytes head = NoRepeatedTriples(32767, 95);
    Bytes input = Concat({head, Bytes(head.begin() + 1000, head.begin() + 21000)});
    Compressed packed = Compress(input);
    ASSERT_EQ(packed.result, kCodecComplete);
    EXPECT_EQ(FirstBlockType(packed.packed), 0);
    EXPECT_LT(packed.packed.size(), head.size() + 1000);
    int32_t result = 0;
    EXPECT_TRUE(Decompress(packed.packed, input.size(), &result) == input);
}

TEST(DeflateEncoder, RepeatsUpToTheLargestDistanceAreFoundAcrossSlides) {
    // Noise repeated at a distance just inside the largest one, again and
    // again past several slides: each repeat costs almost nothing.
    Bytes chunk = Random(32000, 31);
    Bytes input;
    for (uint32_t i = 0; i < 6; ++i) {
        input.insert(input.end(), chunk.begin(), chunk.end());
        Bytes gap = Random(400, 40 + i);
        input.insert(input.end(), gap.begin(), gap.end());
    }
    Compressed packed = Compress(input);
    ASSERT_EQ(packed.result, kCodecComplete);
    EXPECT_LT(packed.packed.size(), chunk.size() + 6 * 400 + 4000);
    int32_t result = 0;
    EXPECT_TRUE(Decompress(packed.packed, input.size(), &result) == input);
    EXPECT_EQ(result, kCodecComplete);
}

TEST(DeflateEncoder, RepeatsBeyondTheLargestDistanceAreNotMatched) {
    // The same noise 33000 bytes apart is out of reach: stored twice.
    Bytes chunk = Random(33000, 51);
    Bytes input = Concat({chunk, chunk});
    Compressed packed = Compress(input);
    ASSERT_EQ(packed.result, kCodecComplete);
    EXPECT_GT(packed.packed.size(), input.size() - 2000);
    int32_t result = 0;
    EXPECT_TRUE(Decompress(packed.packed, input.size(), &result) == input);
}

TEST(DeflateEncoder, OutputDoesNotDependOnStaleBuffersOrEarlierRuns) {
    FilledEncoder encoder(0xA5);
    Bytes first = Mixed();
    Bytes second = Concat({Text(90000, 61), Random(3000, 62), Text(1000, 63)});
    ASSERT_EQ(Compress(*encoder, first).result, kCodecComplete);
    Compressed reused = Compress(*encoder, second, 777);
    FilledEncoder zeroed(0x00);
    Compressed fresh = Compress(*zeroed, second);
    ASSERT_EQ(reused.result, kCodecComplete);
    EXPECT_EQ(reused.packed, fresh.packed);
    EXPECT_EQ(reused.crc, fresh.crc);
}

struct FailureCase {
    const char* name;
    int64_t sourceFailsAt; // -1: never
    int64_t sizeBeyondInput;
    int sinkWrites; // -1: unlimited
    int32_t expected;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class DeflateFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DeflateFailure, EndsWithTheCodeOfWhatFailed) {
    const FailureCase& c = GetParam();
    Bytes input = Text(300000, 71);
    auto encoder = std::make_unique<DeflateEncoder>();
    TestSource source(input);
    source.failAt_ = c.sourceFailsAt;
    TestSink sink;
    sink.writesLeft_ = c.sinkWrites;
    int32_t result = encoder->Deflate(&source, static_cast<int64_t>(input.size()) + c.sizeBeyondInput, &sink);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(encoder->PackedBytes(), static_cast<int64_t>(sink.out.size()));
    // The encoder is usable again after a failure.
    EXPECT_EQ(Compress(*encoder, Text(5000, 72)).result, kCodecComplete);
}

INSTANTIATE_TEST_SUITE_P(Failures, DeflateFailure,
                         ::testing::Values(FailureCase{"ReadFailsAtOnce", 0, 0, -1, kCodecDamaged},
                                           FailureCase{"ReadFailsAfterSlides", 200000, 0, -1, kCodecDamaged},
                                           FailureCase{"SourceShorterThanSize", -1, 10, -1, kCodecDamaged},
                                           FailureCase{"FirstWriteFails", -1, 0, 0, kCodecWriteFailed},
                                           FailureCase{"LaterWriteFails", -1, 0, 5, kCodecWriteFailed}),
                         CaseName<FailureCase>);

TEST(DeflateEncoder, SizeLimitsTheBytesRead) {
    // Only `size` bytes of a longer source are compressed.
    Bytes input = Text(50000, 81);
    auto encoder = std::make_unique<DeflateEncoder>();
    TestSource source(input);
    TestSink sink;
    ASSERT_EQ(encoder->Deflate(&source, 20000, &sink), kCodecComplete);
    Bytes head(input.begin(), input.begin() + 20000);
    EXPECT_EQ(encoder->SourceCrc(), ComputeCrc32(head.data(), head.size()));
    int32_t result = 0;
    EXPECT_TRUE(Decompress(sink.out, head.size(), &result) == head);
    EXPECT_EQ(result, kCodecComplete);
}

// Trees

struct TreeResult {
    std::vector<int> lengths;
    std::vector<uint32_t> codes;
    int32_t maxCode;
    int64_t optimal;
};

TreeResult BuildTree(const std::vector<uint16_t>& freqs, int32_t maxLength) {
    InitStaticDeflateTrees();
    std::vector<TreeEntry> tree(2 * freqs.size() + 1);
    for (size_t i = 0; i < freqs.size(); ++i) tree[i].freqOrCode = freqs[i];
    auto builder = std::make_unique<TreeBuilder>();
    TreeParams params{nullptr, nullptr, 0, static_cast<int32_t>(freqs.size()), maxLength};
    int64_t optimal = 0;
    int64_t fixed = 0;
    TreeResult r;
    r.maxCode = builder->Build(tree.data(), params, false, &optimal, &fixed);
    r.optimal = optimal;
    for (size_t i = 0; i < freqs.size(); ++i) {
        r.lengths.push_back(tree[i].parentOrLength);
        r.codes.push_back(tree[i].freqOrCode);
    }
    return r;
}

struct TreeCase {
    const char* name;
    std::vector<uint16_t> freqs;
    int32_t maxLength;
    friend void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<uint16_t> Fibonacci(int n) {
    std::vector<uint16_t> f{1, 1};
    while (static_cast<int>(f.size()) < n) f.push_back(static_cast<uint16_t>(f[f.size() - 1] + f[f.size() - 2]));
    return f;
}

class DeflateTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(DeflateTree, GivesACompletePrefixCodeWithinTheLimit) {
    const TreeCase& c = GetParam();
    TreeResult r = BuildTree(c.freqs, c.maxLength);
    // Sum of 2^-length over the codes is exactly 1 (complete), no length
    // beyond the limit, and no code is the prefix of another (MSB first).
    uint64_t kraft = 0;
    int used = 0;
    for (size_t i = 0; i < r.lengths.size(); ++i) {
        int len = r.lengths[i];
        ASSERT_LE(len, c.maxLength);
        if (len == 0) continue;
        ++used;
        kraft += uint64_t{1} << (c.maxLength - len);
        for (size_t j = 0; j < r.lengths.size(); ++j) {
            int other = r.lengths[j];
            if (j == i || other == 0 || other < len) continue;
            EXPECT_NE(r.codes[j] >> (other - len), r.codes[i]) << "code " << i << " is a prefix of " << j;
        }
    }
    EXPECT_GE(used, 2);
    EXPECT_EQ(kraft, uint64_t{1} << c.maxLength);
    // The estimate counts the real symbols only.
    int64_t realCost = 0;
    for (size_t i = 0; i < r.lengths.size(); ++i)
        if (c.freqs[i] != 0) realCost += static_cast<int64_t>(c.freqs[i]) * r.lengths[i];
    EXPECT_EQ(r.optimal, realCost);
}

INSTANTIATE_TEST_SUITE_P(
    Frequencies, DeflateTree,
    ::testing::Values(TreeCase{"FibonacciBeyondFifteen", Fibonacci(22), 15},
                      TreeCase{"FibonacciBeyondSeven", Fibonacci(19), 7},
                      TreeCase{"Uniform", std::vector<uint16_t>(286, 3), 15},
                      TreeCase{"OneSymbolGetsAPartner", {0, 0, 0, 9, 0}, 15},
                      TreeCase{"NoSymbolGetsTwo", {0, 0, 0, 0}, 15},
                      TreeCase{"SymbolZeroOnly", {5, 0, 0}, 15},
                      TreeCase{"Skewed", {60000, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 7}),
    CaseName<TreeCase>);

TEST(DeflateTree, LimitedLengthsStayOptimalForTheirCounts) {
    // Without the limit, Fibonacci frequencies need 21 bits; with it, the
    // rarest symbols share the longest length and the common ones keep
    // their short codes.
    TreeResult r = BuildTree(Fibonacci(22), 15);
    EXPECT_EQ(r.lengths[0], 15);
    EXPECT_EQ(r.lengths[1], 15);
    EXPECT_EQ(r.lengths[21], 1);
    for (size_t i = 1; i < r.lengths.size(); ++i) EXPECT_LE(r.lengths[i], r.lengths[i - 1]);
}

TEST(DeflateTree, StaticTreesHoldTheFixedCodes) {
    InitStaticDeflateTrees();
    // Fixed literal codes: 0 -> 00110000 (8 bits), 144 -> 110010000 (9),
    // 256 -> 0000000 (7), 280 -> 11000000 (8); stored bit-reversed.
    struct Expect {
        int symbol;
        uint32_t code;
        int length;
    } expects[] = {{0, 0x30, 8},   {143, 0xBF, 8}, {144, 0x190, 9}, {255, 0x1FF, 9},
                   {256, 0, 7},    {279, 0x17, 7}, {280, 0xC0, 8},  {287, 0xC7, 8}};
    for (const Expect& e : expects) {
        EXPECT_EQ(g_StaticLiteralTree[e.symbol].parentOrLength, e.length) << e.symbol;
        EXPECT_EQ(g_StaticLiteralTree[e.symbol].freqOrCode, ReverseBits(e.code, e.length)) << e.symbol;
    }
    EXPECT_EQ(g_StaticDistanceTree[1].freqOrCode, 0x10u);
    EXPECT_EQ(g_StaticDistanceTree[29].parentOrLength, 5);
}

} // namespace
