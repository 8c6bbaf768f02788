/*
 * Turns a chosen line of the options menu into bit changes in two settings words, and tells from
 * the same words which lines are checked and which can be chosen. The three functions switch on
 * the same line numbers and keep no state: the words come from the caller, and only
 * ApplyOptionsMenuLine writes to them. It does not ask OptionsMenuLineAvailable itself, so a line
 * that is not available is applied all the same.
 */
#include "menus/main_menu/commands/main_menu_option_lines.h"

#include "menus/main_menu/main_menu_options.h"

namespace {

// A line that toggles one bit of a group: setting the bit clears the other
// bits of its group; clearing it touches nothing else.
void ToggleInGroup(uint32_t* word, uint32_t bit, uint32_t group) {
    // With group 0111 and bit 0010, the word 1001 becomes 1010; choosing the line again gives
    // 1000, with the group empty.
    if (*word & bit) {
        *word &= ~bit;
    } else {
        *word = (*word & ~group) | bit;
    }
}

}  // namespace

void ApplyOptionsMenuLine(uint32_t* word, uint32_t* settingsWord8, int32_t line) {
    switch (line) {
    case kOptionsLineFloating: ToggleInGroup(word, kMainMenuFloating, kMainMenuPlacementGroup); break;
    case kOptionsLineDockedTop: ToggleInGroup(word, kMainMenuDockedTop, kMainMenuPlacementGroup); break;
    case kOptionsLineDockedBottom: ToggleInGroup(word, kMainMenuDockedBottom, kMainMenuPlacementGroup); break;
    // Hidden has no bit of its own: it is the placement group with nothing set. Choosing the
    // current placement a second time leads to the same state.
    case kOptionsLineHidden: *word &= ~kMainMenuPlacementGroup; break;
    // The bit means the opposite of the line: setting it takes the drive buttons away. As it
    // shares a group with the drives-only bit, hiding one strip brings the other back.
    case kOptionsLineDriveButtons: ToggleInGroup(word, kMainMenuNoDriveButtons, kMainMenuStripGroup); break;
    case kOptionsLineMenuCells: ToggleInGroup(word, kMainMenuDrivesOnly, kMainMenuStripGroup); break;
    case kOptionsLineTwoRows: ToggleInGroup(word, kMainMenuTwoRows, kMainMenuStripGroup); break;
    case kOptionsLineAlwaysOnTop: *word ^= kMainMenuAlwaysOnTop; break;
    case kOptionsLineAutoHide: *word ^= kMainMenuAutoHide; break;
    case kOptionsLineShowDelay: *settingsWord8 ^= kOptionsShowDelayBit; break;
    case kOptionsLineSliding: *settingsWord8 ^= kOptionsSlidingBit; break;
    case kOptionsLineNoMenuBar: *word ^= kMainMenuNoMenuBar; break;
    default: break;
    }
}

bool OptionsMenuLineChecked(uint32_t word, uint32_t settingsWord8, int32_t line) {
    switch (line) {
    case kOptionsLineFloating: return (word & kMainMenuFloating) != 0;
    case kOptionsLineDockedTop: return (word & kMainMenuDockedTop) != 0;
    case kOptionsLineDockedBottom: return (word & kMainMenuDockedBottom) != 0;
    // Drive buttons and menu cells are shown unless their bit says otherwise.
    case kOptionsLineDriveButtons: return (word & kMainMenuNoDriveButtons) == 0;
    case kOptionsLineMenuCells: return (word & kMainMenuDrivesOnly) == 0;
    case kOptionsLineTwoRows: return (word & kMainMenuTwoRows) != 0;
    case kOptionsLineAlwaysOnTop: return (word & kMainMenuAlwaysOnTop) != 0;
    case kOptionsLineAutoHide: return (word & kMainMenuAutoHide) != 0;
    case kOptionsLineShowDelay: return (settingsWord8 & kOptionsShowDelayBit) != 0;
    case kOptionsLineSliding: return (settingsWord8 & kOptionsSlidingBit) != 0;
    case kOptionsLineNoMenuBar: return (word & kMainMenuNoMenuBar) != 0;
    default: return false;  // hidden never shows a mark
    }
}

bool OptionsMenuLineAvailable(uint32_t word, int32_t line) {
    switch (line) {
    case kOptionsLineAutoHide: return MainMenuIsDockedBy(word);
    case kOptionsLineShowDelay:
    // Both conditions count: while not docked, these lines stay unavailable even with the
    // auto-hide bit set.
    case kOptionsLineSliding: return MainMenuIsDockedBy(word) && (word & kMainMenuAutoHide) != 0;
    case kOptionsLineNoMenuBar: return !MainMenuIsDockedBy(word);
    default: return line >= 0 && line < kOptionsLineCount;
    }
}
