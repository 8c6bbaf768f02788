#pragma once
#include <cstdint>
// The main menu window's layout and docking options, saved with the window.
// The strip choice (drive buttons off, two rows, drive buttons only) and the
// placement (floating, docked at the top, at the bottom) are each one of a
// group; with no placement bit the window is hidden.

enum MainMenuOption : uint32_t {
    kMainMenuNoDriveButtons = 0x1,
    kMainMenuTwoRows = 0x2,
    kMainMenuNoMenuBar = 0x4,
    kMainMenuDrivesOnly = 0x8,
    kMainMenuFloating = 0x10,
    kMainMenuAlwaysOnTop = 0x20,
    kMainMenuDockedTop = 0x40,
    kMainMenuDockedBottom = 0x80,
    kMainMenuAutoHide = 0x100,
};

constexpr uint32_t kMainMenuStripGroup = kMainMenuNoDriveButtons | kMainMenuTwoRows | kMainMenuDrivesOnly;
constexpr uint32_t kMainMenuPlacementGroup = kMainMenuFloating | kMainMenuDockedTop | kMainMenuDockedBottom;
constexpr uint32_t kMainMenuDockedGroup = kMainMenuDockedTop | kMainMenuDockedBottom;
// Docked at the top with auto-hide.
constexpr uint32_t kMainMenuDefaultOptions = kMainMenuDockedTop | kMainMenuAutoHide;

// The program never writes two bits of one group; a word that has them
// anyway (edited by hand) keeps the lowest bit of each group.
inline uint32_t NormalizeMainMenuOptions(uint32_t options) {
    const uint32_t groups[] = {kMainMenuStripGroup, kMainMenuPlacementGroup};
    for (uint32_t group : groups) {
        const uint32_t set = options & group;
        options = (options & ~group) | (set & (~set + 1));
    }
    return options;
}

inline bool MainMenuIsDockedBy(uint32_t options) { return (options & kMainMenuDockedGroup) != 0; }
