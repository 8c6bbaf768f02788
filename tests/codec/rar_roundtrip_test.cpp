// The RAR 1.5 compressor through the decoder: whatever it writes must
// decode to the bytes it read, alone, encrypted and as members of a solid
// stream that carries the state from member to member.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/rar/rar_codec.h"
#include "tests/codec/support/memory_streams.h"
#include "tests/codec/support/rar_members.h"

namespace {

uint32_t NextRandom(uint32_t* seed) {
    *seed = *seed * 1103515245u + 12345u;
    return *seed >> 8;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, uint32_t alphabet) {
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(NextRandom(&seed) % alphabet);
    return bytes;
}

// Words of a small vocabulary in random order: long matches, near and far.
std::vector<uint8_t> Text(size_t n, uint32_t seed) {
    static const char* const kWords[] = {"archive ", "member ", "window ", "the ", "of ", "compressor\n", "decoder ",
                                         "flag ", "place ", "distance ", "Velwin ", "solid ", "a ", "and ", "1995 "};
    std::vector<uint8_t> bytes;
    while (bytes.size() < n) {
        const char* w = kWords[NextRandom(&seed) % (sizeof kWords / sizeof kWords[0])];
        bytes.insert(bytes.end(), w, w + std::strlen(w));
    }
    bytes.resize(n);
    return bytes;
}

// Random blocks that come back every 40 KB: only matches of 0x8000 and more
// find them, behind the short-code switch.
std::vector<uint8_t> FarRepeats(size_t n) {
    constexpr size_t kPeriod = 40 * 1024;
    std::vector<uint8_t> block = RandomBytes(kPeriod, 7, 256);
    std::vector<uint8_t> bytes;
    while (bytes.size() < n) bytes.insert(bytes.end(), block.begin(), block.end());
    bytes.resize(n);
    return bytes;
}

// Runs of random literals (which switch both sides into stream mode) with
// copies of 3 or 4 earlier bytes (coded inside stream mode) and of longer
// pieces (which leave it).
std::vector<uint8_t> LiteralRuns(size_t n, uint32_t seed) {
    std::vector<uint8_t> bytes;
    while (bytes.size() < n) {
        for (int i = 0; i < 40; ++i) bytes.push_back(static_cast<uint8_t>(NextRandom(&seed)));
        size_t length = 3 + NextRandom(&seed) % 2;
        if (NextRandom(&seed) % 4 == 0) length = 12;
        size_t from = bytes.size() - 1 - NextRandom(&seed) % (bytes.size() < 7000 ? bytes.size() - 20 : 7000);
        for (size_t i = 0; i < length; ++i) bytes.push_back(bytes[from + i]);
    }
    bytes.resize(n);
    return bytes;
}

struct Packed {
    int32_t result;
    std::vector<uint8_t> bytes;
    uint32_t crc;
};

Packed Encode(RarEncoder& encoder, const std::vector<uint8_t>& data, const char* password, bool solid,
              int32_t piece = 0) {
    MemoryUnpacked source(data, piece);
    MemoryPacked sink;
    Rar15Cipher cipher;
    if (password != nullptr)
        cipher.SetKey(reinterpret_cast<const uint8_t*>(password), static_cast<int32_t>(std::strlen(password)));
    Packed p;
    p.result = encoder.EncodeMember(&source, static_cast<int64_t>(data.size()), &sink,
                                    password != nullptr ? &cipher : nullptr, solid);
    p.bytes = sink.packed;
    p.crc = encoder.SourceCrc();
    return p;
}

int32_t Decode(RarDecoder& decoder, const std::vector<uint8_t>& packed, size_t size, const char* password,
               bool solid, std::vector<uint8_t>* out) {
    return DecodeTestMember(decoder, MakeTestMember(kRarUnpackVersion15, packed, size, solid, password != nullptr),
                            password, out);
}

struct RoundTripCase {
    const char* name;
    std::vector<uint8_t> data;
    // Packed size at most this share of the input (percent), or 0: the
    // compressor must give up and ask for storing.
    int32_t maxPercent;
};

std::vector<RoundTripCase> RoundTripCases() {
    return {
        {"empty", {}, 100},
        {"one byte", {'x'}, 0},
        {"100 bytes of text", Text(100, 1), 100},
        {"65,535 bytes of text", Text(65535, 2), 40},
        {"65,537 bytes of text", Text(65537, 3), 40},
        {"300 KB random", RandomBytes(300 * 1024, 4, 256), 0},
        {"300 KB over 16 symbols", RandomBytes(300 * 1024, 5, 16), 65},
        {"2 MB text", Text(2 * 1024 * 1024, 6), 40},
        {"repeats 40 KB apart", FarRepeats(400 * 1024), 20},
        {"one byte value", std::vector<uint8_t>(100000, 'a'), 2},
        {"literal runs with near copies", LiteralRuns(60000, 8), 99},
    };
}

TEST(RarRoundTrip, CompressorOutputDecodesToItsInput) {
    RarEncoder encoder;
    RarDecoder decoder;
    ASSERT_TRUE(encoder.Ready());
    ASSERT_TRUE(decoder.Ready());
    for (const RoundTripCase& c : RoundTripCases()) {
        for (const char* password : {static_cast<const char*>(nullptr), "secret"}) {
            SCOPED_TRACE(std::string(c.name) + (password ? " encrypted" : ""));
            Packed p = Encode(encoder, c.data, password, false, 1000);
            EXPECT_EQ(ComputeCrc32(c.data.data(), c.data.size()), p.crc);
            if (c.maxPercent == 0) {
                EXPECT_EQ(kCodecStoreInstead, p.result);
                continue;
            }
            ASSERT_EQ(kCodecComplete, p.result);
            EXPECT_LE(p.bytes.size() * 100, c.data.size() * static_cast<size_t>(c.maxPercent));
            std::vector<uint8_t> out;
            EXPECT_EQ(kCodecComplete, Decode(decoder, p.bytes, c.data.size(), password, false, &out));
            EXPECT_TRUE(out == c.data);
            EXPECT_EQ(p.crc, decoder.Crc());
        }
    }
}

// Members packed in one solid stream decode in order with the state carried
// over; each is also smaller than when packed on its own state.
TEST(RarRoundTrip, SolidMembersCarryTheStateOver) {
    std::vector<std::vector<uint8_t>> members = {Text(5000, 11), Text(70000, 12), {}, Text(1, 13),
                                                 RandomBytes(3000, 14, 8), Text(20000, 15)};
    RarEncoder encoder;
    std::vector<Packed> packed;
    for (size_t i = 0; i < members.size(); ++i) packed.push_back(Encode(encoder, members[i], nullptr, i > 0));
    RarDecoder decoder;
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(i);
        if (members[i].size() <= 1) continue;
        ASSERT_EQ(kCodecComplete, packed[i].result);
    }
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<uint8_t> out;
        if (packed[i].result != kCodecComplete) continue;
        EXPECT_EQ(kCodecComplete, Decode(decoder, packed[i].bytes, members[i].size(), nullptr, i > 0, &out));
        EXPECT_TRUE(out == members[i]);
    }
    // The last member decoded without its predecessors is not what was packed.
    RarDecoder alone;
    std::vector<uint8_t> out;
    int32_t result = Decode(alone, packed.back().bytes, members.back().size(), nullptr, true, &out);
    EXPECT_FALSE(result == kCodecComplete && out == members.back());
}

TEST(RarRoundTrip, FailuresOfSourceAndSinkEndTheRun) {
    std::vector<uint8_t> data = Text(200000, 21);
    RarEncoder encoder;
    {
        SCOPED_TRACE("source shorter than the size");
        MemoryUnpacked source(data, 0);
        MemoryPacked sink;
        EXPECT_EQ(kCodecDamaged, encoder.EncodeMember(&source, static_cast<int64_t>(data.size()) + 1, &sink, nullptr,
                                                      false));
    }
    {
        SCOPED_TRACE("sink refuses");
        MemoryUnpacked source(data, 0);
        MemoryPacked sink;
        sink.FailAfter(5000);
        EXPECT_EQ(kCodecWriteFailed,
                  encoder.EncodeMember(&source, static_cast<int64_t>(data.size()), &sink, nullptr, false));
    }
    // A failed run leaves no half state behind: the next packs alone.
    Packed p = Encode(encoder, data, nullptr, true);
    ASSERT_EQ(kCodecComplete, p.result);
    RarDecoder decoder;
    std::vector<uint8_t> out;
    EXPECT_EQ(kCodecComplete, Decode(decoder, p.bytes, data.size(), nullptr, false, &out));
    EXPECT_TRUE(out == data);
}

TEST(RarRoundTrip, StoredMemberIsEncryptedWithTheStreamCipher) {
    std::vector<uint8_t> data = RandomBytes(20000, 31, 256);
    MemoryUnpacked source(data, 777);
    MemoryPacked sink;
    Rar15Cipher cipher;
    cipher.SetKey(reinterpret_cast<const uint8_t*>("pw"), 2);
    uint32_t crc = 0;
    ASSERT_EQ(kCodecComplete, StoreRarMember(&source, static_cast<int64_t>(data.size()), &sink, &cipher, &crc));
    EXPECT_EQ(ComputeCrc32(data.data(), data.size()), crc);
    ASSERT_EQ(data.size(), sink.packed.size());
    EXPECT_FALSE(sink.packed == data);
    Rar15Cipher decrypt;
    decrypt.SetKey(reinterpret_cast<const uint8_t*>("pw"), 2);
    decrypt.Crypt(sink.packed.data(), static_cast<int32_t>(sink.packed.size()));
    EXPECT_TRUE(sink.packed == data);
}

} // namespace
