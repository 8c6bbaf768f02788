// CRC-32 and CRC-16 against their known check values and against a plain
// bitwise computation, for every length and alignment the fast path splits
// differently.
#include "archive/codec/crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Reflected CRC-32: each byte enters at the low end of the register, and bits leave there one
// shift at a time. The register starts as all ones and is inverted at the end, so an empty input
// gives ~0xFFFFFFFF = 0, the value listed below for the empty text.
uint32_t BitwiseCrc32(const uint8_t* bytes, size_t count) {
    uint32_t reg = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        reg ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
    }
    return ~reg;
}

// Gives a view into the string, not a copy: the pointer holds while s lives unchanged, and the
// length must be passed separately.
const uint8_t* Text(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(Crc, KnownCheckValues) {
    struct Case {
        std::string text;
        uint32_t crc32;
        uint16_t crc16;
    };
    const Case cases[] = {
        {"", 0x00000000u, 0x0000},
        {"abc", 0x352441C2u, 0x9738},
        {"123456789", 0xCBF43926u, 0xBB3D},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0xFCDF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ComputeCrc32(Text(c.text), c.text.size()), c.crc32);
        EXPECT_EQ(UpdateCrc16(0, Text(c.text), c.text.size()), c.crc16);
        Crc32 running;
        running.Begin();
        running.Update(Text(c.text), c.text.size());
        EXPECT_EQ(running.Get(), c.crc32);
    }
}

TEST(Crc, MatchesBitwiseCrcForEveryLengthAndAlignment) {
    std::mt19937 rng(1);
    std::vector<uint8_t> data(300);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    // Eight consecutive start addresses hit each remainder modulo 8, wherever data() itself lies.
    // Offset plus length stays within 100, well inside the 300 bytes.
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length = 0; length + offset <= 100; ++length) {
            ASSERT_EQ(ComputeCrc32(data.data() + offset, length), BitwiseCrc32(data.data() + offset, length))
                << offset << "+" << length;
        }
    }
}

TEST(Crc, PiecewiseUpdatesEqualOneUpdate) {
    std::mt19937 rng(2);
    std::vector<uint8_t> data(5000);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    const uint32_t whole = BitwiseCrc32(data.data(), data.size());
    // 5000 is a multiple of 1 and 8; the other sizes leave a short last piece (13 * 384 = 4992
    // leaves 8 bytes), which std::min cuts to fit.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{8}, size_t{13}, size_t{1024}}) {
        Crc32 crc;
        crc.Begin();
        for (size_t pos = 0; pos < data.size(); pos += piece)
            crc.Update(data.data() + pos, std::min(piece, data.size() - pos));
        EXPECT_EQ(crc.Get(), whole) << piece;
        // For CRC-16 the returned register is the whole running state: it starts at 0 and each
        // result feeds the next call.
        uint16_t reg16 = 0;
        for (size_t pos = 0; pos < data.size(); pos += piece)
            reg16 = UpdateCrc16(reg16, data.data() + pos, std::min(piece, data.size() - pos));
        EXPECT_EQ(reg16, UpdateCrc16(0, data.data(), data.size())) << piece;
    }
}

TEST(Crc, SingleStepsAgreeWithTheBufferUpdate) {
    InitArchiveCrcTables(); // a second build must leave the tables as they were
    const std::string text = "traditional cipher keys";
    // Both sides continue from a given register, so an arbitrary start value works as well as all
    // ones, and the results compare directly.
    uint32_t reg = 0x12345678u;
    for (unsigned char c : text) reg = Crc32Step(reg, c);
    EXPECT_EQ(reg, UpdateCrc32Register(0x12345678u, Text(text), text.size()));
    EXPECT_EQ(g_Crc32Table[1], 0x77073096u);
    EXPECT_EQ(g_Crc32Table[255], 0x2D02EF8Du);
    EXPECT_EQ(g_Crc16Table[1], 0xC0C1);
    EXPECT_EQ(g_Crc16Table[255], 0x4040);
}

} // namespace
