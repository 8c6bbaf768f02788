// The main menu window's commands: the options menu's lines and their
// transitions.
#include <gtest/gtest.h>

#include "menus/main_menu/commands/main_menu_option_lines.h"
#include "menus/main_menu/main_menu_options.h"

namespace {

// One line chosen on a word: the words after it, the mark before it.
struct LineCase {
    int32_t line;
    uint32_t word;
    uint32_t word8;
    uint32_t wordAfter;
    uint32_t word8After;
    bool checkedBefore;
};

const LineCase kLineCases[] = {
    // Placement: each bit toggles; setting one clears the other two.
    {kOptionsLineFloating, 0x140, 0, 0x110, 0, false},
    {kOptionsLineFloating, 0x110, 0, 0x100, 0, true},
    {kOptionsLineDockedTop, 0x1A0, 0, 0x160, 0, false},
    {kOptionsLineDockedTop, 0x60, 0, 0x20, 0, true},
    {kOptionsLineDockedBottom, 0x150, 0, 0x180, 0, false},
    {kOptionsLineDockedBottom, 0x80, 0, 0x0, 0, true},
    // Hidden clears every placement bit and is never marked.
    {kOptionsLineHidden, 0x1F0, 0, 0x120, 0, false},
    {kOptionsLineHidden, 0x20, 0, 0x20, 0, false},
    // Drive buttons are marked while bit 1 is clear; setting 1 clears 2 and 8.
    {kOptionsLineDriveButtons, 0x12, 0, 0x11, 0, true},
    {kOptionsLineDriveButtons, 0x18, 0, 0x11, 0, true},
    {kOptionsLineDriveButtons, 0x11, 0, 0x10, 0, false},
    // Menu cells are marked while bit 8 is clear; setting 8 clears 1 and 2.
    {kOptionsLineMenuCells, 0x13, 0, 0x18, 0, true},
    {kOptionsLineMenuCells, 0x18, 0, 0x10, 0, false},
    // Two rows: setting 2 clears 1 and 8.
    {kOptionsLineTwoRows, 0x19, 0, 0x12, 0, false},
    {kOptionsLineTwoRows, 0x12, 0, 0x10, 0, true},
    // Single bits of the word.
    {kOptionsLineAlwaysOnTop, 0x40, 0, 0x60, 0, false},
    {kOptionsLineAlwaysOnTop, 0x60, 0, 0x40, 0, true},
    {kOptionsLineAutoHide, 0x40, 0, 0x140, 0, false},
    {kOptionsLineAutoHide, 0x140, 0, 0x40, 0, true},
    {kOptionsLineNoMenuBar, 0x10, 0, 0x14, 0, false},
    {kOptionsLineNoMenuBar, 0x14, 0, 0x10, 0, true},
    // The two auto-hide bits of the second settings word; its other bits stay.
    {kOptionsLineShowDelay, 0x140, 0x280, 0x140, 0x290, false},
    {kOptionsLineShowDelay, 0x140, 0x30, 0x140, 0x20, true},
    {kOptionsLineSliding, 0x140, 0x10, 0x140, 0x30, false},
    {kOptionsLineSliding, 0x140, 0xA0, 0x140, 0x80, true},
    // A line out of range changes nothing.
    {kOptionsLineCount, 0x140, 0x30, 0x140, 0x30, false},
    {-1, 0x140, 0x30, 0x140, 0x30, false},
};

TEST(MainMenuOptionLines, EachLineTogglesItsBitsAndShowsItsMark) {
    for (const LineCase& c : kLineCases) {
        uint32_t word = c.word, word8 = c.word8;
        EXPECT_EQ(OptionsMenuLineChecked(c.word, c.word8, c.line), c.checkedBefore) << "line " << c.line;
        ApplyOptionsMenuLine(&word, &word8, c.line);
        EXPECT_EQ(word, c.wordAfter) << "line " << c.line << " word " << std::hex << c.word;
        EXPECT_EQ(word8, c.word8After) << "line " << c.line << " word " << std::hex << c.word;
    }
}

TEST(MainMenuOptionLines, ChoosingALineKeepsEachGroupToOneBit) {
    // From every normalised word, every line leaves at most one bit of each
    // exclusive group: the program never writes two.
    for (uint32_t raw = 0; raw < 0x200; ++raw) {
        const uint32_t start = NormalizeMainMenuOptions(raw);
        for (int32_t line = 0; line < kOptionsLineCount; ++line) {
            uint32_t word = start, word8 = 0;
            ApplyOptionsMenuLine(&word, &word8, line);
            EXPECT_EQ(word, NormalizeMainMenuOptions(word)) << std::hex << start << " line " << line;
        }
    }
}

// Which lines can be chosen for a placement.
struct AvailableCase {
    uint32_t word;
    bool autoHide, delay, sliding, noMenuBar;
};

const AvailableCase kAvailableCases[] = {
    {0x40, true, false, false, false},   // docked at the top
    {0x140, true, true, true, false},    // docked with auto-hide
    {0x180, true, true, true, false},    // at the bottom with auto-hide
    {0x10, false, false, false, true},   // floating
    {0x110, false, false, false, true},  // floating keeps the bit but cannot use it
    {0x0, false, false, false, true},    // hidden
};

TEST(MainMenuOptionLines, AutoHideLinesOnlyWhileDockedAndMenuBarOnlyWhileNot) {
    for (const AvailableCase& c : kAvailableCases) {
        EXPECT_EQ(OptionsMenuLineAvailable(c.word, kOptionsLineAutoHide), c.autoHide) << std::hex << c.word;
        EXPECT_EQ(OptionsMenuLineAvailable(c.word, kOptionsLineShowDelay), c.delay) << std::hex << c.word;
        EXPECT_EQ(OptionsMenuLineAvailable(c.word, kOptionsLineSliding), c.sliding) << std::hex << c.word;
        EXPECT_EQ(OptionsMenuLineAvailable(c.word, kOptionsLineNoMenuBar), c.noMenuBar) << std::hex << c.word;
        for (int32_t line : {kOptionsLineFloating, kOptionsLineHidden, kOptionsLineTwoRows, kOptionsLineAlwaysOnTop})
            EXPECT_TRUE(OptionsMenuLineAvailable(c.word, line)) << std::hex << c.word << " line " << line;
    }
}

}  // namespace
