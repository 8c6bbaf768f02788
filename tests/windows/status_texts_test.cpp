// The texts of a file window's status lines: fixed-width counts, the size
// text with its KB/MB switch and truncated tenths, and the packing ratio,
// including totals past 32 bits and packed sizes that saved nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "windows/status/status_texts.h"

namespace {

constexpr int64_t kMiB = int64_t(1) << 20;
constexpr int64_t kGiB = int64_t(1) << 30;
constexpr char kUntouched = '~';

// Runs a formatter on a buffer full of marks and checks it wrote exactly
// the characters it counted.
template <typename Format>
std::string Written(int32_t room, Format format) {
    char buffer[32];
    std::memset(buffer, kUntouched, sizeof buffer);
    const int32_t length = format(buffer);
    EXPECT_GE(length, 0);
    EXPECT_LE(length, room);
    for (size_t i = size_t(length); i < sizeof buffer; ++i) EXPECT_EQ(kUntouched, buffer[i]) << "written past " << length;
    return std::string(buffer, size_t(length));
}

struct NumberCase {
    uint64_t number;
    int32_t width;
    const char* text;
};

const NumberCase kNumberCases[] = {
    {0, 4, "0"},
    {7, 1, "7"},
    {10, 1, "#"},
    {9999, 4, "9999"},     // exactly the width
    {10000, 4, "####"},    // 10000 directories
    {12345, 5, "12345"},
    {123456, 5, "#####"},  // 123456 files
    {1000, 5, "1000"},     // left-aligned, no padding
    {UINT64_MAX, 20, "18446744073709551615"},
    {UINT64_MAX, 19, "###################"},
    {5, 0, ""},
};

TEST(StatusTexts, CountsFillTheirFieldOrShowItFullOfHashes) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(std::to_string(c.number) + " in " + std::to_string(c.width));
        EXPECT_EQ(c.text, Written(c.width, [&](char* b) { return FormatFixedWidthNumber(c.number, b, c.width); }));
    }
}

struct SizeCase {
    uint64_t size;
    const char* text;
};

const SizeCase kSizeCases[] = {
    {0, "KB 0"},
    {1, "KB 0.0"},
    {1023, "KB 0.9"},  // tenths are cut, not rounded
    {1536, "KB 1.5"},
    {1023999, "KB 999.9"},
    {1024000, "KB 1000"},
    {3 * kMiB, "KB 3072"},
    {0xA00000 - 1, "KB 10239"},
    {0xA00000, "MB 10.0"},
    {25 * kMiB, "MB 25.0"},
    {1000 * kMiB - 1, "MB 999.9"},
    {1000 * kMiB, "MB 1000"},
    {2 * kGiB, "MB 2048"},
    {4 * kGiB + 1024, "MB 4096"},  // a 32-bit total would read KB 1.0
    {6 * kGiB, "MB 6144"},         // three files of 2 GiB
    {99999 * kMiB, "MB 99999"},
    {100000 * kMiB, "MB #####"},
    {200 * kGiB, "MB #####"},
    {UINT64_MAX, "MB #####"},
};

TEST(StatusTexts, SizesSwitchToMegabytesAtTenAndKeepOneDecimalBelowAThousand) {
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(std::to_string(c.size));
        EXPECT_EQ(c.text, Written(kStatusSizeTextMax, [&](char* b) { return FormatStatusSizeText(c.size, b); }));
    }
}

struct RatioCase {
    const char* name;
    int64_t total;
    int64_t packed;
    const char* text;  // of the status line; "" shows no ratio
    int32_t rowPercent;
};

const RatioCase kRatioCases[] = {
    {"plain directory, packed equals size", 5000, 5000, "", 0},
    {"archive packed total equal to its total", 123456789, 123456789, "", 0},
    {"empty listing", 0, 0, "", 0},
    {"nothing left after packing", 1000, 0, "99%", 99},
    {"a single byte packed to nothing", 1, 0, "99%", 99},
    {"three quarters saved", 1000, 250, "75%", 75},
    {"one digit", 1000, 950, "5%", 5},
    {"truncated", 3, 2, "33%", 33},
    // Up to a difference of 9,999,999 the exact percentage.
    {"difference below the large path", 12000000, 3000000, "75%", 75},
    {"difference of 9,999,999", 10101000, 101001, "99%", 99},
    // Above it (d - 99) / (total / 100), which cuts twice.
    {"difference at the large path", 40000000, 30000000, "24%", 24},
    {"large total", 200000000, 50000000, "74%", 74},
    {"half of 123,456,789", 123456789, 123456789 / 2, "49%", 49},
    {"six GiB packed to three", 6 * kGiB, 3 * kGiB, "49%", 49},
    {"largest difference below the total", 10000099, 1, "99%", 99},
    {"packed above size saves nothing", 100, 150, "", 0},
    {"empty member with a packed size", 0, 2, "", 0},
    {"no packed total", 1000, -1, "", 0},
};

TEST(StatusTexts, RatioShowsOnlyWhatPackingSaved) {
    for (const RatioCase& c : kRatioCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, Written(kRatioTextMax, [&](char* b) { return FormatStatusRatioText(c.total, c.packed, b); }));
        EXPECT_EQ(c.rowPercent, EntryRatioPercent(c.total, c.packed));
    }
}

}  // namespace
