/*
 * Checks the FAT name helpers against worked examples: deriving 8.3 names and how well they fit,
 * counting numeric tails, packing long-name entries, and computing checksums and entry counts. The
 * helpers work on plain stack buffers, so no disk image is opened. Short names are 11 space-padded
 * bytes without a terminator, which is why they are compared and copied by explicit length.
 */
#include "fs/image/disk_image_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/string_helpers.h"

namespace {

struct ShortCase {
    const char* longName;
    const char* shortName;  // 11 bytes
    int32_t fit;
};

TEST(DiskImageNamesTest, ShortNamesOfLongNames) {
    const ShortCase cases[] = {
        {"README.TXT", "README  TXT", kShortNameExact},
        {"readme.txt", "README  TXT", kShortNameCaseOnly},
        {"Long file name.txt", "LONGFI~1TXT", kShortNameLossy},
        {"abc.defg", "ABC~1   DEF", kShortNameLossy},
        {"a+b", "A_B~1      ", kShortNameLossy},
        {"  ..hidden", "HIDDEN~1   ", kShortNameLossy},
        {"x.tar.gz", "XTAR~1  GZ ", kShortNameLossy},
        {"...", "~1         ", kShortNameLossy},
    };
    for (const ShortCase& c : cases) {
        RcString name;
        name.InitCStr(c.longName);
        uint8_t shortName[kShortNameBytes];
        EXPECT_EQ(c.fit, MakeShortName(name, shortName)) << c.longName;
        EXPECT_EQ(std::string(c.shortName, 11), std::string(reinterpret_cast<char*>(shortName), 11)) << c.longName;
        name.Release();
    }
}

// A tail grows into the padding while there is any ("AB~9" to "AB~10") and otherwise eats a base
// character ("LONGFI~9" to "LONGF~10"). With all eight bytes used, or no tail at all, the bump
// returns 0.
TEST(DiskImageNamesTest, NumericTailsCountUpAndGrowLeftwards) {
    const char* const steps[][2] = {
        {"LONGFI~1TXT", "LONGFI~2TXT"}, {"LONGFI~9TXT", "LONGF~10TXT"}, {"LONGF~19TXT", "LONGF~20TXT"},
        {"LONGF~99TXT", "LONG~100TXT"}, {"AB~9       ", "AB~10      "}, {"AB~19      ", "AB~20      "},
        {"AB~99      ", "AB~100     "}, {"~9999999TXT", nullptr}, {"NOTAIL  TXT", nullptr},
    };
    for (const auto& step : steps) {
        uint8_t name[kShortNameBytes];
        memcpy(name, step[0], kShortNameBytes);
        EXPECT_EQ(step[1] != nullptr ? 1 : 0, BumpNumericTail(name)) << step[0];
        if (step[1] != nullptr) {
            EXPECT_EQ(std::string(step[1], 11), std::string(reinterpret_cast<char*>(name), 11)) << step[0];
        }
    }
}

TEST(DiskImageNamesTest, LongNamePartsRoundTripWithTerminatorAndPadding) {
    const std::string name = "Exactly13char";  // a multiple of 13: no terminator
    uint8_t entry[32];
    FillLongNamePart(entry, name.data(), 13, 1, 1, 0x5A);
    // 0x41 is sequence number 1 plus the last-entry bit 0x40.
    EXPECT_EQ(0x41, entry[0]);
    EXPECT_EQ(0x0F, entry[11]);
    EXPECT_EQ(0x5A, entry[13]);
    char out[kLongNamePartChars];
    EXPECT_EQ(13, ReadLongNamePart(entry, out));
    EXPECT_EQ(name, std::string(out, 13));

    FillLongNamePart(entry, "ab\x01", 3, 1, 1, 0);
    EXPECT_EQ(3, ReadLongNamePart(entry, out));
    EXPECT_EQ("ab_", std::string(out, 3));  // a control character reads as '_'
    EXPECT_EQ(0xFF, entry[30]);
    EXPECT_EQ(0xFF, entry[31]);
    // Characters take two bytes from offset 1, so the fourth slot starts at 7 and the 0xFF padding
    // at 9.
    EXPECT_EQ(0, entry[7]);  // the terminator after "ab\x01"
    EXPECT_EQ(0xFF, entry[9]);
}

TEST(DiskImageNamesTest, ChecksumAndEntryCounts) {
    const uint8_t name[] = "LONGFI~1TXT";
    uint8_t sum = 0;
    // The sum is rotated right by one bit before each byte is added, modulo 256.
    for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + name[i]);
    EXPECT_EQ(sum, ShortNameChecksum(name));
    EXPECT_EQ(1, EntriesForName(kShortNameExact, 10));
    EXPECT_EQ(2, EntriesForName(kShortNameCaseOnly, 10));
    // 18 characters need two long-name entries of 13, plus the short one.
    EXPECT_EQ(3, EntriesForName(kShortNameLossy, 18));
    EXPECT_EQ(2, EntriesForName(kShortNameLossy, 13));
}

}  // namespace
