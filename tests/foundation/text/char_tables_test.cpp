/*
 * Checks the character tables and the small character functions against values written out here.
 * The suite builds the tables once before its first test and no test writes to them, so the tests
 * do not depend on their order. Some tests look at a few chosen codes, others walk all 256 and
 * compare with a rule worked out in the loop. Failures print the code as a number, since a raw
 * byte may not be readable.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"

namespace {

class CharTablesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { BuildCharTables(); }
};

TEST_F(CharTablesTest, ControlCodesAndBlankMapToThemselves) {
    const uint8_t* tables[] = {g_OemToAnsi, g_AnsiToOem, g_UpperCase, g_LowerCase, g_OemUpperCase};
    for (const uint8_t* table : tables) {
        for (int c = 0; c <= 32; ++c) EXPECT_EQ(table[c], c);
    }
}

TEST_F(CharTablesTest, UpperCaseFoldsOnlyLongNameCharacters) {
    struct Case {
        uint8_t c;
        uint8_t upper;
    } cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {'.', '.'},
        {'*', '*'}, {'|', '|'}, {0xE4, 0xC4}, {0xFF, 0x9F}, {0x9A, 0x8A},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUpperChar(c.c), c.upper) << int(c.c);
}

TEST_F(CharTablesTest, LowerCaseMapsEachUpperFormToLowestCodeFoldingToIt) {
    EXPECT_EQ(ToLowerChar('A'), 'a');
    EXPECT_EQ(ToLowerChar(0xC4), 0xE4);
    EXPECT_EQ(ToLowerChar('a'), 'a');
    // The two checks together pin down the lowest code: the lower form is no higher than any
    // changed x that folds to u, and it folds to u itself.
    for (int x = 0; x < 256; ++x) {
        uint8_t u = g_UpperCase[x];
        if (u == x) continue;
        EXPECT_LE(g_LowerCase[u], x) << x;
        EXPECT_EQ(g_UpperCase[g_LowerCase[u]], u) << x;
    }
}

TEST_F(CharTablesTest, OemUpperCaseFoldsCodePageLettersAndKeepsTheRest) {
    struct Case {
        uint8_t c;
        uint8_t upper;
    } cases[] = {
        {'a', 'A'}, {0x84, 0x8E},  // a-umlaut
        {0x94, 0x99},              // o-umlaut
        {0x81, 0x9A},              // u-umlaut
        {0x8E, 0x8E}, {0xC4, 0xC4}, {0xE1, 0xE1}, {'.', '.'},
    };
    for (const Case& c : cases) EXPECT_EQ(g_OemUpperCase[c.c], c.upper) << int(c.c);
}

TEST_F(CharTablesTest, NameCharacterClasses) {
    for (int c = 0; c < 256; ++c) {
        bool belowBlank = c < 32;
        // strchr also finds the terminating zero, so code 0 counts as refused here. The test on c
        // below cancels that, and code 0 is still refused for being below blank.
        bool longRefused = strchr("\"*/:<>?\\|", c) != nullptr;
        bool shortRefused = strchr("\"*+,/:;<=>?[\\]|", c) != nullptr;
        EXPECT_EQ(IsLongNameChar(uint8_t(c)), !belowBlank && !(c && longRefused)) << c;
        EXPECT_EQ(IsShortNameChar(uint8_t(c)), !belowBlank && !(c && shortRefused)) << c;
    }
    EXPECT_TRUE(IsShortNameChar(' '));
    EXPECT_TRUE(IsShortNameChar('.'));
    EXPECT_TRUE(IsLongNameChar(0xE4));
}

TEST_F(CharTablesTest, WordSeparatorsAreAsciiNonAlphanumerics) {
    for (int c = 0; c < 256; ++c) {
        bool separator = c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
                         (c >= 123 && c <= 127);
        EXPECT_EQ(IsWordSeparator(uint8_t(c)), separator) << c;
    }
}

TEST_F(CharTablesTest, ClassifyHighCharTellsOemFromAnsi) {
    const int oem[] = {129, 132, 142, 148, 153, 154, 225, 176, 200, 213, 215, 222};
    const int ansi[] = {160, 175, 214, 223, 224, 226, 255};
    const int neutral[] = {0, 65, 127, 128, 130, 159, 141};
    for (int c : oem) EXPECT_EQ(ClassifyHighChar(uint8_t(c)), 1) << c;
    for (int c : ansi) EXPECT_EQ(ClassifyHighChar(uint8_t(c)), 2) << c;
    for (int c : neutral) EXPECT_EQ(ClassifyHighChar(uint8_t(c)), 0) << c;
}

TEST_F(CharTablesTest, PrintableAndHexDigitCharacters) {
    EXPECT_EQ(PrintableChar(0), '.');
    EXPECT_EQ(PrintableChar(31), '.');
    EXPECT_EQ(PrintableChar(' '), ' ');
    // Where char is signed, 0xE4 comes back as -28, so the result is cast before comparing.
    EXPECT_EQ(uint8_t(PrintableChar(0xE4)), 0xE4);
    const char digits[] = "0123456789ABCDEF";
    for (int n = 0; n < 16; ++n) EXPECT_EQ(HexDigitChar(n), digits[n]) << n;
}

}  // namespace
