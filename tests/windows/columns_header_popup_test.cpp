// The column header's popup: which answer shows or hides a position, flips
// a display switch or sets a placement, and which answers change nothing.
#include <gtest/gtest.h>

#include <vector>

#include "windows/columns/header_popup.h"

namespace {

// One answer applied to one state. Rows whose effect is kPopupNoChange have equal before and after
// states, so they also prove that nothing was touched.
struct PopupCase {
    const char* name;
    int32_t positionCount;
    // A plain entry answers with its own index, a submenu child with (child + 1) * 100 + entry. So
    // 414 is child 3 of entry 14, and 215 is child 1 of entry 15. The cancelled popup answers -1.
    int32_t answer;
    HeaderPopupState before;
    HeaderPopupState after;
    HeaderPopupEffect effect;
};

// A directory layout (positions 0 to 10) and a multi-directory layout
// (0 to 11), with their default words and switches.
constexpr HeaderPopupState kDirectory = {0x07C00A96, {1, 1, 0}, 0x17534201};
// In secondColumnWord the bits from 16 up hide positions, one bit each: 0x07C0 has bits 6 to 10
// set, so positions 6 to 10 start hidden and the path at position 11 starts visible. In the
// directory layout's sort word, 0x17534201 has 1 in bits 28-29, directory child 1, and bit 30
// clear, container child 0.
constexpr HeaderPopupState kMulti = {0x07C0BA96, {1, 1, 0}, 0x76534201};

// Position p flips bit 16 + p: hiding position 0 turns 0x07C0 into 0x07C1, and showing position 10
// clears bit 26, giving 0x03C0. A placement replaces only its own bits: 414 puts 3 in bits 28-29,
// so 0x17534201 becomes 0x37534201, while 215 sets bit 30 alone and gives 0x57534201.
const PopupCase kCases[] = {
    {"hides position 0", 11, 0, kDirectory, {0x07C10A96, {1, 1, 0}, 0x17534201}, kPopupLayoutChanged},
    {"shows position 10", 11, 10, kDirectory, {0x03C00A96, {1, 1, 0}, 0x17534201}, kPopupLayoutChanged},
    {"switch 1", 11, 11, kDirectory, {0x07C00A96, {0, 1, 0}, 0x17534201}, kPopupLayoutChanged},
    {"switch 2", 11, 12, kDirectory, {0x07C00A96, {1, 0, 0}, 0x17534201}, kPopupLayoutChanged},
    {"switch 3", 11, 13, kDirectory, {0x07C00A96, {1, 1, 1}, 0x17534201}, kPopupLayoutChanged},
    // Directory placement: entry 14, children 0 to 3 in bits 28-29.
    {"directories left out", 11, 114, kDirectory, {0x07C00A96, {1, 1, 0}, 0x07534201}, kPopupSortChanged},
    {"directories last", 11, 414, kDirectory, {0x07C00A96, {1, 1, 0}, 0x37534201}, kPopupSortChanged},
    {"directories first already", 11, 214, kDirectory, kDirectory, kPopupNoChange},
    {"no fifth directory placement", 11, 514, kDirectory, kDirectory, kPopupNoChange},
    // Container placement: entry 15, children 0 and 1 in bit 30.
    {"containers like directories", 11, 215, kDirectory, {0x07C00A96, {1, 1, 0}, 0x57534201}, kPopupSortChanged},
    {"containers like files already", 11, 115, kDirectory, kDirectory, kPopupNoChange},
    {"no third container placement", 11, 315, kDirectory, kDirectory, kPopupNoChange},
    {"submenu entry itself", 11, 14, kDirectory, kDirectory, kPopupNoChange},
    {"child of a plain entry", 11, 113, kDirectory, kDirectory, kPopupNoChange},
    {"past the entries", 11, 16, kDirectory, kDirectory, kPopupNoChange},
    {"cancelled", 11, -1, kDirectory, kDirectory, kPopupNoChange},
    // Twelve positions: the path's position 11 and the switches move up by
    // one; there are no placement submenus.
    {"hides the path", 12, 11, kMulti, {0x0FC0BA96, {1, 1, 0}, 0x76534201}, kPopupLayoutChanged},
    {"switch 1 of twelve", 12, 12, kMulti, {0x07C0BA96, {0, 1, 0}, 0x76534201}, kPopupLayoutChanged},
    {"switch 3 of twelve", 12, 14, kMulti, {0x07C0BA96, {1, 1, 1}, 0x76534201}, kPopupLayoutChanged},
    {"no directory placement", 12, 115, kMulti, kMulti, kPopupNoChange},
    {"no directory placement at 14", 12, 214, kMulti, kMulti, kPopupNoChange},
    {"no container placement", 12, 216, kMulti, kMulti, kPopupNoChange},
    {"no layout", 0, 0, kMulti, kMulti, kPopupNoChange},
};

TEST(ApplyHeaderPopupAnswer, ChangesWhatTheAnswerNames) {
    for (const PopupCase& c : kCases) {
        SCOPED_TRACE(c.name);
        HeaderPopupState state = c.before;
        EXPECT_EQ(c.effect, ApplyHeaderPopupAnswer(c.answer, c.positionCount, &state));
        EXPECT_EQ(c.after.secondColumnWord, state.secondColumnWord) << std::hex << state.secondColumnWord;
        for (int32_t i = 0; i < kDisplaySwitchCount; ++i) EXPECT_EQ(c.after.switches[i], state.switches[i]) << i;
        EXPECT_EQ(c.after.sortWord, state.sortWord) << std::hex << state.sortWord;
    }
}

// The change is a flip, so the same answer given twice cancels out. Position 11 reaches bit 27,
// the highest hidden bit used here.
TEST(ApplyHeaderPopupAnswer, TwoAnswersOfAPositionRestoreTheLayout) {
    for (int32_t position = 0; position < 12; ++position) {
        HeaderPopupState state = kMulti;
        ApplyHeaderPopupAnswer(position, 12, &state);
        EXPECT_NE(kMulti.secondColumnWord, state.secondColumnWord) << position;
        // The low half holds the codes of positions 8 to 11, four bits each; a flip that strayed
        // below bit 16 would change which column stands there.
        EXPECT_EQ(kMulti.secondColumnWord & 0xFFFF, state.secondColumnWord & 0xFFFF) << "codes kept " << position;
        ApplyHeaderPopupAnswer(position, 12, &state);
        EXPECT_EQ(kMulti.secondColumnWord, state.secondColumnWord) << position;
    }
}

// The lines of the popup: a position is checked while visible, a switch
// while on, a placement while current; a 12-position layout has no
// placement lines.
TEST(ListHeaderPopupLines, ListsPositionsSwitchesAndPlacements) {
    const struct Case {
        const char* name;
        uint32_t firstWord;
        HeaderPopupState state;
        int32_t positions;
        std::vector<bool> positionChecks;
        std::vector<bool> switchChecks;
        // The child index as held in the sort word: 0x77534201 has 3 in bits 28-29 and 1 in bit
        // 30.
        int32_t directoryPlacement;  // checked child, -1 for no placement lines
        int32_t containerPlacement;
    } cases[] = {
        {"directory defaults", 0x58743210, kDirectory, 11,
         {true, true, true, true, true, true, false, false, false, false, false}, {true, true, false}, 1, 0},
        {"directories last, containers like directories, all switches off", 0x58743210,
         {0x00000A96, {0, 0, 0}, 0x77534201}, 11,
         {true, true, true, true, true, true, true, true, true, true, true}, {false, false, false}, 3, 1},
        {"twelve positions", 0x58743210, kMulti, 12,
         {true, true, true, true, true, true, false, false, false, false, false, true}, {true, true, false}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnLayout layout;
        DecodeColumnLayout(c.firstWord, c.state.secondColumnWord, c.positions, &layout);
        HeaderPopupLine lines[kMaxHeaderPopupLines];
        const int32_t count = ListHeaderPopupLines(layout, c.state, lines);
        // Directory placements have a head line, container placements none: 1 + 4 + 2 = 7 lines.
        const int32_t placements =
            c.directoryPlacement < 0 ? 0 : 1 + kDirectoryPlacementCount + kContainerPlacementCount;
        // Asserted, not expected: the loops below rely on this count and could otherwise read
        // lines that were never filled.
        ASSERT_EQ(c.positions + kDisplaySwitchCount + placements, count);
        for (int32_t p = 0; p < c.positions; ++p) {
            EXPECT_TRUE(lines[p].isPosition) << p;
            EXPECT_EQ(layout.codes[p], lines[p].columnCode) << p;
            EXPECT_EQ(c.positionChecks[p], lines[p].checked) << p;
        }
        // The groups follow one another without gaps: positions, switches, the directory head with
        // its children, containers. This pointer moves to the start of each group in turn.
        const HeaderPopupLine* rest = lines + c.positions;
        for (int32_t i = 0; i < kDisplaySwitchCount; ++i) {
            EXPECT_FALSE(rest[i].isPosition);
            EXPECT_EQ(kDisplaySwitchTexts[i], rest[i].textId) << i;
            EXPECT_EQ(c.switchChecks[i], rest[i].checked) << i;
        }
        // Nothing follows the switches in this case, so the -1 placements are never compared.
        if (!placements) continue;
        rest += kDisplaySwitchCount;
        EXPECT_EQ(kDirectoryPlacementHeadText, rest[0].textId);
        EXPECT_FALSE(rest[0].checked);
        for (int32_t i = 0; i < kDirectoryPlacementCount; ++i) {
            EXPECT_EQ(kDirectoryPlacementTexts[i], rest[1 + i].textId) << i;
            EXPECT_EQ(i == c.directoryPlacement, rest[1 + i].checked) << i;
        }
        rest += 1 + kDirectoryPlacementCount;
        for (int32_t i = 0; i < kContainerPlacementCount; ++i) {
            EXPECT_EQ(kContainerPlacementTexts[i], rest[i].textId) << i;
            EXPECT_EQ(i == c.containerPlacement, rest[i].checked) << i;
        }
    }
}

// A position whose nibble names no column keeps its line, so the answers
// of the later lines keep their numbers.
TEST(ListHeaderPopupLines, APositionWithoutAColumnKeepsItsLine) {
    ColumnLayout layout;
    // The second nibble from the right is F instead of 1, so position 1 names no column. Its
    // hidden bit is clear in 0x07C0, so the line is unchecked for want of a column, not because it
    // is hidden.
    DecodeColumnLayout(0x587432F0, 0x07C00A96, 11, &layout);
    HeaderPopupLine lines[kMaxHeaderPopupLines];
    ASSERT_EQ(11 + kDisplaySwitchCount + 7, ListHeaderPopupLines(layout, kDirectory, lines));
    EXPECT_EQ(kNoColumn, lines[1].columnCode);
    EXPECT_FALSE(lines[1].checked);
    EXPECT_EQ(kColumnIcon, lines[0].columnCode);
    EXPECT_EQ(kColumnExtension, lines[2].columnCode);
}

}  // namespace
