// Reading a file window's column words: the code and visibility of every
// position, the layout a directory mode uses, and the columns' plain names.
#include <gtest/gtest.h>

#include <cstring>

#include "windows/columns/column_layout.h"

namespace {

constexpr int32_t N = kNoColumn;

struct DecodeCase {
    const char* name;
    uint32_t firstWord, secondWord;
    int32_t positionCount;
    int32_t codes[kMaxColumnPositions];
    const char* visible;  // one '1' or '0' per position
};

const DecodeCase kDecodeCases[] = {
    // The directory windows' default: positions 6 to 10 hidden, no path.
    {"directory default", 0x58743210, 0x07C00A96, 11, {0, 1, 2, 3, 4, 7, 8, 5, 6, 9, 10, N}, "111111000000"},
    // The multi-directory default adds the path at position 11, shown.
    {"multi-directory default", 0x58743210, 0x07C0BA96, 12, {0, 1, 2, 3, 4, 7, 8, 5, 6, 9, 10, 11}, "111111000001"},
    // The same words in an 11-position layout leave position 11 out, even
    // when its hidden bit is clear.
    {"eleven positions ignore the twelfth", 0x58743210, 0x07C0BA96, 11, {0, 1, 2, 3, 4, 7, 8, 5, 6, 9, 10, N},
     "111111000000"},
    // Bit 16 hides position 0, bit 27 position 11; the others stay shown.
    {"first and last hidden", 0x76543210, 0x0801BA98, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "011111111110"},
    // Positions 8 to 11 read only the second word's low nibbles, and the
    // first word's nibbles go from the lowest.
    {"reversed order", 0x456789AB, 0x00000123, 12, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, "111111111111"},
    // A nibble of 12 to 15 names no column and is never shown.
    {"unknown codes", 0xFEDC3210, 0x0000BA98, 12, {0, 1, 2, 3, N, N, N, N, 8, 9, 10, 11}, "111100001111"},
    // Everything hidden.
    {"all hidden", 0x58743210, 0x0FFFBA96, 12, {0, 1, 2, 3, 4, 7, 8, 5, 6, 9, 10, 11}, "000000000000"},
};

TEST(DecodeColumnLayout, GivesEveryPositionItsCodeAndVisibility) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        ColumnLayout layout;
        std::memset(&layout, 0x5A, sizeof layout);
        DecodeColumnLayout(c.firstWord, c.secondWord, c.positionCount, &layout);
        EXPECT_EQ(c.positionCount, layout.positionCount);
        for (int32_t p = 0; p < kMaxColumnPositions; ++p) {
            EXPECT_EQ(c.codes[p], layout.codes[p]) << "position " << p;
            EXPECT_EQ(c.visible[p] == '1', layout.visible[p]) << "position " << p;
        }
    }
}

TEST(DecodeColumnLayout, KeepsPositionCountWithinTheWords) {
    ColumnLayout layout;
    DecodeColumnLayout(0x76543210, 0x0000BA98, 40, &layout);
    EXPECT_EQ(kMaxColumnPositions, layout.positionCount);
    DecodeColumnLayout(0x76543210, 0x0000BA98, -3, &layout);
    EXPECT_EQ(0, layout.positionCount);
    for (int32_t p = 0; p < kMaxColumnPositions; ++p) {
        EXPECT_EQ(kNoColumn, layout.codes[p]) << p;
        EXPECT_FALSE(layout.visible[p]) << p;
    }
}

struct ChoiceCase {
    int32_t directoryMode;
    LayoutChoice choice;
};

const ChoiceCase kChoiceCases[] = {
    {1, {0, 0, 11, 7}},  // directory and tree-directory windows
    {2, {2, 1, 12, 8}},  // multi-directory and search-result windows
    {3, {2, 1, 12, 8}},
    {0, {2, 1, 12, 8}},
};

TEST(ChooseLayout, DirectoryModeOneTakesTheFirstLayout) {
    for (const ChoiceCase& c : kChoiceCases) {
        const LayoutChoice choice = ChooseLayout(c.directoryMode);
        EXPECT_EQ(c.choice.columnWordIndex, choice.columnWordIndex) << "mode " << c.directoryMode;
        EXPECT_EQ(c.choice.sortWordIndex, choice.sortWordIndex) << "mode " << c.directoryMode;
        EXPECT_EQ(c.choice.positionCount, choice.positionCount) << "mode " << c.directoryMode;
        EXPECT_EQ(c.choice.sortKeyCount, choice.sortKeyCount) << "mode " << c.directoryMode;
    }
}

TEST(ColumnName, NamesEveryCodeInOrder) {
    const char* const expected[] = {"Icon",
                                    "Name",
                                    "Extension",
                                    "Size",
                                    "Attributes",
                                    "Date of Creation",
                                    "Time of Creation",
                                    "Date of Last Modification",
                                    "Time of Last Modification",
                                    "Date of Last Access",
                                    "Time of Last Access",
                                    "Path"};
    for (int32_t code = 0; code < kColumnCodeCount; ++code) EXPECT_STREQ(expected[code], ColumnName(code)) << code;
    for (int32_t code : {kNoColumn, kColumnCodeCount, 15, 0x7FFFFFFF}) EXPECT_STREQ("", ColumnName(code)) << code;
}

}  // namespace
