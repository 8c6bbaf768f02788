#pragma once
#include <cstdint>
// What the options dialog's boxes mean, free of any window: which bit of
// which word each check box shows, the four-way radio groups, and the two
// groups of the main menu window's options whose boxes depend on each
// other. The dialog draws the boxes from these tables and changes its
// working copy through these rules only.

// A check box's value: a bit (or bits) of a settings word, or of the main
// menu window's options word (kMainMenuTarget).
constexpr int32_t kMainMenuTarget = -1;
struct OptionsCheckBit {
    int32_t id;
    int textId;
    int32_t word;   // 0 to 9, or kMainMenuTarget
    uint32_t mask;
    bool inverted;  // checked while the bits are clear
};

// The plain check boxes of pages 0-3 (every box that toggles its bit).
extern const OptionsCheckBit kOptionsCheckBits[];
extern const int32_t kOptionsCheckBitCount;
// The entry of a control id, or null.
const OptionsCheckBit* FindOptionsCheckBit(int32_t id);

// A four-way radio group: four boxes for the values 0-3 of a two-bit field
// of word 0.
struct OptionsRadioGroup {
    int32_t ids[4];
    int textIds[4];
    int32_t shift;
};
extern const OptionsRadioGroup kOptionsRadioGroups[];
extern const int32_t kOptionsRadioGroupCount;
// The group and the box's value (0-3) of a control id; null when none.
const OptionsRadioGroup* FindOptionsRadioGroup(int32_t id, int32_t* value);
int32_t RadioField(int32_t word, const OptionsRadioGroup& group);
// The word after a box of the group was checked (its value) or the checked
// box was unchecked (the next value, 3 going to 0).
int32_t RadioAfterToggle(int32_t word, const OptionsRadioGroup& group, int32_t boxValue, bool checked);

// The placement group of the main menu window (floating, docked at the top,
// at the bottom, hidden) and its strip group (drive buttons, menu entries,
// two rows): the options word after a box of the group was checked or
// unchecked, and whether a box of the group shows checked for a word.
constexpr int32_t kMainMenuFloatingBox = 41;
constexpr int32_t kMainMenuTopBox = 42;
constexpr int32_t kMainMenuBottomBox = 43;
constexpr int32_t kMainMenuHiddenBox = 44;
constexpr int32_t kMainMenuDriveButtonsBox = 50;
constexpr int32_t kMainMenuEntriesBox = 51;
constexpr int32_t kMainMenuTwoRowsBox = 52;
bool IsMainMenuGroupBox(int32_t id);
uint32_t MainMenuOptionsAfterToggle(uint32_t options, int32_t id, bool checked);
bool MainMenuGroupBoxChecked(uint32_t options, int32_t id);
