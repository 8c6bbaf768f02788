/*
 * Maps a key code and a few facts about an item to the rule a caller follows for it. Each row of a
 * constant table holds up to four keys, one condition and two rules; the lookup takes the first
 * row with the key, tests its condition against the facts and returns one of the two rules by
 * value. Nothing here keeps state or touches an item, so the same key and facts give the same
 * rule. A new kind of condition needs its own case in ConditionHolds as well as a row.
 */
#include "windows/items/item_command_table.h"

#include "ui/fields/edit_keys.h"
#include "windows/items/item_keys.h"

namespace {

// The Command kinds the item keys make.
enum ItemCommandKind : int32_t {
    kNoKind = 0,
    kCopyKind = 3,
    kDeleteKind = 4,
    kEditorKind = 5,
    kUpdateDirectoryKind = 6,
    kViewerKind = 7,
    kRenameKind = 8,
    kAttributesKind = 9,
    kDateTimeKind = 10,
    kPrintKind = 11,
    kCreateDirectoryKind = 13,
    kSettingsKind = 17,
    kMenusKind = 18,
    kFindKind = 23,
    kSelfExtractingKind = 24,
    kCompareKind = 26,
    kCommandLineKind = 27,
    kPropertiesKind = 28,
    kViewFileKind = 29,
};

// Shorter key lists are filled up with zeros by aggregate initialization; a row that needs a fifth
// key needs this raised.
constexpr int kRowKeys = 4;
// The value of unused key slots, so no row may name it as a real key.
constexpr int32_t kNoKey = 0;

struct ItemCommandRow {
    int32_t keys[kRowKeys];
    ItemCondition condition;
    ItemRule met;        // when the condition holds (always for kAlways)
    ItemRule otherwise;  // when it does not
};

using A = ItemAction;
using P = ItemPathSource;
using M = ItemModeSource;

// As the second rule of a kAlways row this is never chosen and only fills the slot. For Alt+Enter
// and Ctrl+E it makes the key do nothing when the condition fails.
constexpr ItemRule kSwallowed = {A::kSwallow, kNoKind, P::kNone, M::kNoMode};
constexpr ItemRule OnItem(int32_t kind) { return {A::kRun, kind, P::kItem, M::kItemMode}; }
constexpr ItemRule Run(int32_t kind, ItemPathSource path, ItemModeSource mode) { return {A::kRun, kind, path, mode}; }

// The codes are worked out at compile time: CtrlLetterKey('C') is 386 + 2 = 388. A key belongs in
// one row only, since the search stops at the first match.
constexpr ItemCommandRow kItemCommands[] = {
    {{kKeyAltEnter}, ItemCondition::kOnPlainDrive, OnItem(kPropertiesKind), kSwallowed},
    {{kKeyDelete, CtrlLetterKey('L'), CtrlLetterKey('X'), FunctionKey(8)},
     ItemCondition::kAlways, OnItem(kDeleteKind), kSwallowed},
    {{CtrlLetterKey('A'), CtrlLetterKey('T')}, ItemCondition::kAlways, OnItem(kAttributesKind), kSwallowed},
    {{CtrlLetterKey('D')}, ItemCondition::kAlways, OnItem(kDateTimeKind), kSwallowed},
    {{CtrlLetterKey('P'), CtrlFunctionKey(9)}, ItemCondition::kAlways, OnItem(kPrintKind), kSwallowed},
    {{CtrlLetterKey('U')}, ItemCondition::kAlways, OnItem(kRenameKind), kSwallowed},
    {{AltFunctionKey(5)}, ItemCondition::kAlways, OnItem(kCompareKind), kSwallowed},
    {{CtrlLetterKey('C'), CtrlLetterKey('K'), FunctionKey(5)},
     ItemCondition::kAlways, {A::kCopyToOther, kCopyKind, P::kItem, M::kItemMode}, kSwallowed},
    {{CtrlLetterKey('M'), FunctionKey(6)},
     ItemCondition::kAlways, {A::kMoveToOther, kCopyKind, P::kItem, M::kItemMode}, kSwallowed},
    {{CtrlLetterKey('E')}, ItemCondition::kOnFile, OnItem(kEditorKind), kSwallowed},
    {{CtrlLetterKey('F'), CtrlLetterKey('S'), AltFunctionKey(7)},
     ItemCondition::kOnFile, Run(kFindKind, P::kItemAsContainer, M::kNoMode), OnItem(kFindKind)},
    {{CtrlLetterKey('N'), FunctionKey(7)},
     ItemCondition::kAlways, Run(kCreateDirectoryKind, P::kDirectory, M::kNoMode), kSwallowed},
    {{CtrlLetterKey('R')}, ItemCondition::kAlways, Run(kUpdateDirectoryKind, P::kDirectory, M::kNoMode), kSwallowed},
    {{CtrlLetterKey('V'), CtrlLetterKey('Z'), AltFunctionKey(3)},
     ItemCondition::kOnFile, OnItem(kViewFileKind), OnItem(kViewerKind)},
    {{FunctionKey(3)}, ItemCondition::kOnCurrentFile, Run(kViewFileKind, P::kCurrentFile, M::kNoMode),
     OnItem(kViewerKind)},
    {{FunctionKey(4)}, ItemCondition::kOnCurrentFile, Run(kEditorKind, P::kCurrentFile, M::kNoMode),
     Run(kEditorKind, P::kNewFileInDirectory, M::kNoMode)},
    {{ShiftFunctionKey(4)}, ItemCondition::kAlways, Run(kEditorKind, P::kNewFileInDirectory, M::kNoMode),
     kSwallowed},
    {{FunctionKey(2)}, ItemCondition::kAlways, Run(kMenusKind, P::kMenuOfItemType, M::kNoMode), kSwallowed},
    {{FunctionKey(9)}, ItemCondition::kAlways, Run(kSettingsKind, P::kNone, M::kNoMode), kSwallowed},
    {{FunctionKey(11)}, ItemCondition::kAlways, {A::kPackOrUnpack, kCopyKind, P::kItem, M::kItemMode}, kSwallowed},
    {{FunctionKey(12)}, ItemCondition::kAlways, {A::kCdDoor, kNoKind, P::kNone, M::kNoMode}, kSwallowed},
    {{AltFunctionKey(9)}, ItemCondition::kOnCurrentProgram, Run(kCommandLineKind, P::kCurrentFile, M::kFileMode),
     Run(kCommandLineKind, P::kDirectory, M::kNoMode)},
    {{AltFunctionKey(12)}, ItemCondition::kOnFile, OnItem(kSelfExtractingKind),
     Run(kSelfExtractingKind, P::kItemWithBackslash, M::kItemMode)},
};

const ItemCommandRow* FindRow(int32_t keyCode) {
    // Without this test a key code of 0 would match the zero filling of the first row and act as
    // Alt+Enter.
    if (keyCode == kNoKey) return nullptr;
    for (const ItemCommandRow& row : kItemCommands)
        for (int32_t key : row.keys)
            if (key == keyCode) return &row;
    return nullptr;
}

bool ConditionHolds(ItemCondition condition, const ItemFacts& facts) {
    switch (condition) {
    case ItemCondition::kAlways: return true;
    case ItemCondition::kOnFile: return facts.isFile;
    // A set useItem sends the key to its second rule even with a current file: F3 then runs
    // kViewerKind on the item instead of kViewFileKind on the current file.
    case ItemCondition::kOnCurrentFile: return facts.hasCurrentFile && !facts.useItem;
    case ItemCondition::kOnCurrentProgram: return facts.hasCurrentFile && !facts.useItem && facts.currentIsProgram;
    case ItemCondition::kOnPlainDrive: return facts.onPlainDrive;
    }
    // Reached only by a value outside the enumeration, which then takes the row's second rule.
    return false;
}

}  // namespace

ItemRule ChooseItemRule(int32_t keyCode, const ItemFacts& facts) {
    const ItemCommandRow* row = FindRow(keyCode);
    if (!row) return {A::kNotItemCommand, kNoKind, P::kNone, M::kNoMode};
    return ConditionHolds(row->condition, facts) ? row->met : row->otherwise;
}
