// The item-command table's choices by what is known of the item, and the
// choice of the other window among the windows in screen order.
#include <gtest/gtest.h>

#include "windows/items/item_command_table.h"
#include "windows/items/item_keys.h"
#include "windows/other/other_window_choice.h"

namespace {

// Checks two pure choices against fixed tables, with no window opened and no command started. A
// FactsCase row pairs a key code and five facts about an item with the full rule expected from
// ChooseItemRule: action, kind, path source and mode source. ChooseOtherWindowIndex is given plain
// arrays of window serials, bottom-most first, and answers with an index into the array it was
// handed, or kNoOtherWindow.
struct FactsCase {
    int32_t key;
    ItemFacts facts;
    ItemAction action;
    int32_t kind;
    ItemPathSource path;
    ItemModeSource mode;
};

constexpr ItemFacts kFile = {true, true, false, false, true};
constexpr ItemFacts kDirectory = {false, false, true, false, true};
// Differs from kFile in the last fact alone, which is what turns Alt+Enter from a Command of kind
// 28 into a swallowed key.
constexpr ItemFacts kFileInArchive = {true, true, false, false, false};
constexpr ItemFacts kSelectionOnProgram = {false, true, false, true, true};
// The third fact makes F3 and Alt+F9 ignore the current file: F3 gives kind 7 on the item instead
// of 29, and Alt+F9 takes the directory although the fourth fact is set.
constexpr ItemFacts kFileUsedAsItem = {true, true, true, true, true};

TEST(ItemRules, EachConditionChoosesBetweenItsTwoRules) {
    using A = ItemAction;
    using P = ItemPathSource;
    using M = ItemModeSource;
    // A swallowed key still belongs to the item commands, so its row expects kSwallow with empty
    // kind, path and mode, not kNotItemCommand.
    const FactsCase cases[] = {
        {kKeyAltEnter, kFile, A::kRun, 28, P::kItem, M::kItemMode},
        {kKeyAltEnter, kFileInArchive, A::kSwallow, 0, P::kNone, M::kNoMode},
        {CtrlLetterKey('E'), kFile, A::kRun, 5, P::kItem, M::kItemMode},
        {CtrlLetterKey('E'), kDirectory, A::kSwallow, 0, P::kNone, M::kNoMode},
        {FunctionKey(3), kFile, A::kRun, 29, P::kCurrentFile, M::kNoMode},
        {FunctionKey(3), kFileUsedAsItem, A::kRun, 7, P::kItem, M::kItemMode},
        {FunctionKey(3), kDirectory, A::kRun, 7, P::kItem, M::kItemMode},
        {FunctionKey(4), kSelectionOnProgram, A::kRun, 5, P::kCurrentFile, M::kNoMode},
        {FunctionKey(4), kDirectory, A::kRun, 5, P::kNewFileInDirectory, M::kNoMode},
        {AltFunctionKey(9), kSelectionOnProgram, A::kRun, 27, P::kCurrentFile, M::kFileMode},
        {AltFunctionKey(9), kFileUsedAsItem, A::kRun, 27, P::kDirectory, M::kNoMode},
        {AltFunctionKey(9), kFile, A::kRun, 27, P::kDirectory, M::kNoMode},
        {AltFunctionKey(12), kDirectory, A::kRun, 24, P::kItemWithBackslash, M::kItemMode},
        {FunctionKey(5), kFileInArchive, A::kCopyToOther, 3, P::kItem, M::kItemMode},
        {FunctionKey(6), kDirectory, A::kMoveToOther, 3, P::kItem, M::kItemMode},
        {FunctionKey(11), kDirectory, A::kPackOrUnpack, 3, P::kItem, M::kItemMode},
        {FunctionKey(12), kDirectory, A::kCdDoor, 0, P::kNone, M::kNoMode},
    };
    for (const FactsCase& c : cases) {
        const ItemRule rule = ChooseItemRule(c.key, c.facts);
        EXPECT_EQ(c.action, rule.action) << c.key;
        EXPECT_EQ(c.kind, rule.kind) << c.key;
        EXPECT_EQ(c.path, rule.path) << c.key;
        EXPECT_EQ(c.mode, rule.mode) << c.key;
    }
}

TEST(ItemRules, CharactersAndUnlistedKeysAreNoItemCommands) {
    for (int32_t key = 32; key <= 255; ++key)
        EXPECT_EQ(ItemAction::kNotItemCommand, ChooseItemRule(key, kFile).action) << key;
    for (int32_t key : {0, 8, 13, 27, 503, 505, FunctionKey(1), FunctionKey(10), AltFunctionKey(1)})
        EXPECT_EQ(ItemAction::kNotItemCommand, ChooseItemRule(key, kFile).action) << key;
}

// A start on top, or -1 for no particular window, gives the window just behind the topmost: index
// 1 of {4, 5, 9}. A start further down gives the topmost, so 4 yields index 2.
TEST(OtherWindowChoice, ByTheStartingWindowsPlace) {
    const int32_t two[] = {5, 9};
    const int32_t three[] = {4, 5, 9};
    EXPECT_EQ(kNoOtherWindow, ChooseOtherWindowIndex(two, 0, 9));
    // Passing two + 1 with count 1 leaves serial 9 alone, at index 0. Starting from 9 there is no
    // other window; starting from 5, which is not listed, 9 itself is chosen.
    EXPECT_EQ(kNoOtherWindow, ChooseOtherWindowIndex(two + 1, 1, 9));
    EXPECT_EQ(0, ChooseOtherWindowIndex(two + 1, 1, 5));
    EXPECT_EQ(0, ChooseOtherWindowIndex(two, 2, 9));
    EXPECT_EQ(1, ChooseOtherWindowIndex(two, 2, 5));
    EXPECT_EQ(0, ChooseOtherWindowIndex(two, 2, -1));
    EXPECT_EQ(1, ChooseOtherWindowIndex(three, 3, -1));
    EXPECT_EQ(1, ChooseOtherWindowIndex(three, 3, 9));
    EXPECT_EQ(2, ChooseOtherWindowIndex(three, 3, 4));
}

}  // namespace
