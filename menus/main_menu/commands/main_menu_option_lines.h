#pragma once
#include <cstdint>
// The lines of the main menu window's options menu and what choosing each
// one does to the options word and to the second settings word: the pure
// rules, free of the window system, so that every transition is tested on
// its own.

// The lines in menu order (their texts follow one another in the text
// table).
enum MainMenuOptionsLine : int32_t {
    kOptionsLineFloating = 0,
    kOptionsLineDockedTop,
    kOptionsLineDockedBottom,
    kOptionsLineHidden,
    kOptionsLineDriveButtons,
    kOptionsLineMenuCells,
    kOptionsLineTwoRows,
    kOptionsLineAlwaysOnTop,
    kOptionsLineAutoHide,
    kOptionsLineShowDelay,
    kOptionsLineSliding,
    kOptionsLineNoMenuBar,
    kOptionsLineCount
};

// Bits of the second settings word (word 8) that auto-hide reads: wait
// before showing the hidden bar, and slide it in and out.
constexpr uint32_t kOptionsShowDelayBit = 0x10;
constexpr uint32_t kOptionsSlidingBit = 0x20;

// Applies the choice of a line to the options word and the second
// settings word; a line out of range changes nothing.
void ApplyOptionsMenuLine(uint32_t* word, uint32_t* settingsWord8, int32_t line);
// Whether the line shows a check mark for these words.
bool OptionsMenuLineChecked(uint32_t word, uint32_t settingsWord8, int32_t line);
// Whether the line can be chosen: auto-hide only while docked, its delay
// and sliding only with auto-hide, the menu bar only while not docked.
bool OptionsMenuLineAvailable(uint32_t word, int32_t line);
