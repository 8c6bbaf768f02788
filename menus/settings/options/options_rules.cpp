/*
 * Turns control ids into bits of the settings words and works out new words when a box is toggled.
 * Two tables describe the plain check boxes and the four-way radio groups; the main menu window's
 * boxes that depend on each other are handled by switches instead. The functions take a word and
 * answer a value or a new word without storing anything, so the caller has to keep the result. An
 * id that is not known answers null, false or the unchanged word.
 */
#include "menus/settings/options/options_rules.h"

#include "menus/main_menu/main_menu_options.h"

namespace {

// Text ids of the boxes.
constexpr int kTextQuickStart = 1142;
constexpr int kTextMinimisedProgress = 1143;
constexpr int kTextNoIncompleteCopyQuestions = 1144;
constexpr int kTextNoCopyQuestion = 1145;
constexpr int kTextRecycleBin = 1146;
constexpr int kTextNoDeleteQuestion = 1147;
constexpr int kTextEnterWatches = 1151;
constexpr int kTextEnterCloses = 1152;
constexpr int kTextWindowsKeyHotkeys = 1153;
constexpr int kTextAlwaysOnTop = 1160;
constexpr int kTextAutoHide = 1161;
constexpr int kTextWaitBeforeShowing = 1162;
constexpr int kTextSlide = 1163;
constexpr int kTextNoMenuBar = 1164;
constexpr int kTextNoTipOfTheDay = 1171;
constexpr int kTextNoToolTips = 1172;
constexpr int kTextNotificationIcon = 1177;
constexpr int kTextSingleClickSelection = 1178;
constexpr int kTextWideScrollButtons = 1179;
constexpr int kTextSaveWithoutAsking = 1182;

constexpr int32_t kMainWord = 0;
// An index into the settings words, not a bit number.
constexpr int32_t kSecondWord = 8;
constexpr uint32_t kFieldMask = 3;

}  // namespace

// A mask means nothing without its word: boxes 32 and 72 both use bit 8, but of word 8 and word 0.
// Masks of word 0 have to stay clear of bits 11-12 and 22-27, which hold the radio groups below.
const OptionsCheckBit kOptionsCheckBits[] = {
    {21, kTextQuickStart, kMainWord, 1u << 2, false},
    {22, kTextMinimisedProgress, kMainWord, 1u << 3, false},
    {23, kTextNoIncompleteCopyQuestions, kMainWord, 1u << 7, false},
    {24, kTextNoCopyQuestion, kMainWord, 1u << 29, false},
    {25, kTextRecycleBin, kMainWord, 1u << 0, false},
    {26, kTextNoDeleteQuestion, kSecondWord, 1u << 10, false},
    {30, kTextEnterWatches, kSecondWord, 1u << 1, false},
    {31, kTextEnterCloses, kSecondWord, 1u << 0, false},
    {32, kTextWindowsKeyHotkeys, kSecondWord, 1u << 8, false},
    {45, kTextAlwaysOnTop, kMainMenuTarget, kMainMenuAlwaysOnTop, false},
    {46, kTextAutoHide, kMainMenuTarget, kMainMenuAutoHide, false},
    {47, kTextWaitBeforeShowing, kSecondWord, 1u << 4, false},
    {48, kTextSlide, kSecondWord, 1u << 5, false},
    {49, kTextNoMenuBar, kMainMenuTarget, kMainMenuNoMenuBar, false},
    {62, kTextNoTipOfTheDay, kMainWord, 1u << 13, false},
    {63, kTextNoToolTips, kMainWord, 1u << 21, false},
    {68, kTextNotificationIcon, kMainWord, 1u << 20, false},
    {69, kTextSingleClickSelection, kSecondWord, 1u << 11, false},
    {70, kTextWideScrollButtons, kSecondWord, 1u << 9, false},
    {72, kTextSaveWithoutAsking, kMainWord, 1u << 8, false},
};
// Counted here because the header declares the array without its length, so sizeof would not work
// for other files.
const int32_t kOptionsCheckBitCount = sizeof kOptionsCheckBits / sizeof kOptionsCheckBits[0];

const OptionsCheckBit* FindOptionsCheckBit(int32_t id) {
    for (const OptionsCheckBit& bit : kOptionsCheckBits)
        if (bit.id == id) return &bit;
    return nullptr;
}

// The position of an id within its row is the value the box stands for. The ids are listed one by
// one because they need not be consecutive: the placement group goes from 83 to 85.
const OptionsRadioGroup kOptionsRadioGroups[] = {
    // Desktops, bits 11-12.
    {{64, 65, 66, 67}, {1173, 1174, 1175, 1176}, 11},
    // Placement of new file windows, bits 22-23.
    {{81, 82, 83, 85}, {1193, 1194, 1190, 1195}, 22},
    // Default window type of directory Commands, bits 24-25.
    {{87, 88, 89, 90}, {1197, 1198, 1199, 1200}, 24},
    // Taskbar buttons, bits 26-27.
    {{91, 92, 93, 94}, {1201, 1202, 1203, 1204}, 26},
};
const int32_t kOptionsRadioGroupCount = sizeof kOptionsRadioGroups / sizeof kOptionsRadioGroups[0];

// The value is written only when a group is found; on null the caller's variable keeps what it
// had.
const OptionsRadioGroup* FindOptionsRadioGroup(int32_t id, int32_t* value) {
    for (const OptionsRadioGroup& group : kOptionsRadioGroups) {
        for (int32_t box = 0; box < 4; ++box) {
            if (group.ids[box] != id) continue;
            *value = box;
            return &group;
        }
    }
    return nullptr;
}

int32_t RadioField(int32_t word, const OptionsRadioGroup& group) {
    // Shifted as unsigned so that a word with its top bit set brings in zeros. Word 0x800000 with
    // shift 22 answers 2.
    return static_cast<int32_t>((static_cast<uint32_t>(word) >> group.shift) & kFieldMask);
}

int32_t RadioAfterToggle(int32_t word, const OptionsRadioGroup& group, int32_t boxValue, bool checked) {
    // Unchecking ignores boxValue and moves on from the current field, so the group always has a
    // choice: 1 becomes 2, and 3 becomes 0.
    const int32_t value = checked ? boxValue : (RadioField(word, group) + 1) % 4;
    // Only the group's two bits are cleared. Checking box value 2 with shift 24 turns 0x1000000
    // into 0x2000000 and leaves the rest of the word alone.
    const uint32_t cleared = static_cast<uint32_t>(word) & ~(kFieldMask << group.shift);
    return static_cast<int32_t>(cleared | (static_cast<uint32_t>(value) << group.shift));
}

bool IsMainMenuGroupBox(int32_t id) {
    return (id >= kMainMenuFloatingBox && id <= kMainMenuHiddenBox) ||
           (id >= kMainMenuDriveButtonsBox && id <= kMainMenuTwoRowsBox);
}

uint32_t MainMenuOptionsAfterToggle(uint32_t options, int32_t id, bool checked) {
    // Checking a placement clears all three bits before setting its own, so no two placements are
    // left set together.
    const uint32_t placement = kMainMenuFloating | kMainMenuDockedTop | kMainMenuDockedBottom;
    switch (id) {
    case kMainMenuFloatingBox:
        // Unchecking sets no other placement. When no placement bit is left,
        // MainMenuGroupBoxChecked shows the hidden box as checked.
        return checked ? (options & ~placement) | kMainMenuFloating : options & ~kMainMenuFloating;
    case kMainMenuTopBox:
        return checked ? (options & ~placement) | kMainMenuDockedTop : options & ~kMainMenuDockedGroup;
    case kMainMenuBottomBox:
        return checked ? (options & ~placement) | kMainMenuDockedBottom : options & ~kMainMenuDockedGroup;
    case kMainMenuHiddenBox:
        // Hidden is the absence of every placement bit, so unchecking it has to choose one, and
        // that is floating.
        return checked ? options & ~placement : (options & ~placement) | kMainMenuFloating;
    case kMainMenuDriveButtonsBox:
        if (checked) return options & ~kMainMenuNoDriveButtons;
        // Each of the three strip bits is set only while the other two are cleared. Removing the
        // drive buttons therefore brings the menu entries back, and the strip never loses both.
        return (options & ~(kMainMenuTwoRows | kMainMenuDrivesOnly)) | kMainMenuNoDriveButtons;
    case kMainMenuEntriesBox:
        if (checked) return options & ~kMainMenuDrivesOnly;
        return (options & ~(kMainMenuNoDriveButtons | kMainMenuTwoRows)) | kMainMenuDrivesOnly;
    case kMainMenuTwoRowsBox:
        // Two rows need both the buttons and the entries, so the bits that leave either out are
        // cleared.
        if (checked) return (options & ~(kMainMenuNoDriveButtons | kMainMenuDrivesOnly)) | kMainMenuTwoRows;
        return options & ~kMainMenuTwoRows;
    default:
        return options;
    }
}

bool MainMenuGroupBoxChecked(uint32_t options, int32_t id) {
    // The docking bits are compared as a whole group, so a combination that is neither exactly top
    // nor exactly bottom checks neither box.
    const uint32_t docking = options & kMainMenuDockedGroup;
    switch (id) {
    case kMainMenuFloatingBox: return (options & kMainMenuFloating) != 0;
    case kMainMenuTopBox: return docking == kMainMenuDockedTop;
    case kMainMenuBottomBox: return docking == kMainMenuDockedBottom;
    case kMainMenuHiddenBox: return (options & (kMainMenuFloating | kMainMenuDockedGroup)) == 0;
    // This box and the next show checked while their bit is clear: a word of 0 shows hidden, drive
    // buttons and entries checked, and two rows unchecked.
    case kMainMenuDriveButtonsBox: return (options & kMainMenuNoDriveButtons) == 0;
    case kMainMenuEntriesBox: return (options & kMainMenuDrivesOnly) == 0;
    case kMainMenuTwoRowsBox: return (options & kMainMenuTwoRows) != 0;
    default: return false;
    }
}
