// The column header's popup: which answer shows or hides a position, flips
// a display switch or sets a placement, and which answers change nothing.
#include <gtest/gtest.h>

#include "windows/columns/header_popup.h"

namespace {

struct PopupCase {
    const char* name;
    int32_t positionCount;
    int32_t answer;
    HeaderPopupState before;
    HeaderPopupState after;
    HeaderPopupEffect effect;
};

// A directory layout (positions 0 to 10) and a multi-directory layout
// (0 to 11), with their default words and switches.
constexpr HeaderPopupState kDirectory = {0x07C00A96, {1, 1, 0}, 0x17534201};
constexpr HeaderPopupState kMulti = {0x07C0BA96, {1, 1, 0}, 0x76534201};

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

TEST(ApplyHeaderPopupAnswer, TwoAnswersOfAPositionRestoreTheLayout) {
    for (int32_t position = 0; position < 12; ++position) {
        HeaderPopupState state = kMulti;
        ApplyHeaderPopupAnswer(position, 12, &state);
        EXPECT_NE(kMulti.secondColumnWord, state.secondColumnWord) << position;
        EXPECT_EQ(kMulti.secondColumnWord & 0xFFFF, state.secondColumnWord & 0xFFFF) << "codes kept " << position;
        ApplyHeaderPopupAnswer(position, 12, &state);
        EXPECT_EQ(kMulti.secondColumnWord, state.secondColumnWord) << position;
    }
}

}  // namespace
