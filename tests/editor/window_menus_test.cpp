// The editor's menus: the state word, the bar's and the popups' pieces, the
// item ids and codes, and the status line's line field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/window/editor_menus.h"
#include "editor/window/editor_status.h"

namespace {

// Runs a builder that fills a caller's array and returns how many pieces it wrote, then copies
// just that many, since the rest of the array stays uninitialised. The popup builders take other
// arguments, so their test calls them directly.
std::vector<int32_t> Pieces(int32_t (*build)(uint32_t, int32_t*), uint32_t word) {
    int32_t pieces[kMaxMenuPieces];
    const int32_t count = build(word, pieces);
    return std::vector<int32_t>(pieces, pieces + count);
}

// The builders put these markers into the list as entries of their own, ahead of the item they
// apply to: C, 1786 in an expected list means that 1786 is checked.
constexpr int32_t C = kMenuPieceChecked, G = kMenuPieceGrayed;

TEST(EditorMenus, TheStateWordHoldsEachStateAndTheNameForm) {
    // The five flags give the bits 1 to 16 in order. The option word adds 32 for its 0x40, 64 when
    // its 0x20 is clear, 128 for its 0x80, and 256 shifted left by the name form, which starts at
    // its bit 0x100. For 0x220 the form is 2 and 0x20 is set, so the result is 1024.
    const struct Case {
        const char* name;
        EditorMenuState state;
        uint32_t word;
    } cases[] = {
        {"the defaults", {false, false, false, false, false, kDefaultOptionWord}, 512},
        {"undo", {true, false, false, false, false, kDefaultOptionWord}, 513},
        {"redo", {false, true, false, false, false, kDefaultOptionWord}, 514},
        {"search", {false, false, true, false, false, kDefaultOptionWord}, 516},
        {"selection", {false, false, false, true, false, kDefaultOptionWord}, 520},
        {"OEM", {false, false, false, false, true, kDefaultOptionWord}, 528},
        {"persistent blocks", {false, false, false, false, false, kDefaultOptionWord | 0x40}, 544},
        {"backup off", {false, false, false, false, false, 0x100}, 576},
        {"no container backup", {false, false, false, false, false, 0x20 | 0x80 | 0x100}, 640},
        {"name form 0", {false, false, false, false, false, 0x20}, 256},
        {"name form 2", {false, false, false, false, false, 0x220}, 1024},
        {"find options do not count", {false, false, false, false, false, 0x3F | 0x100}, 512},
    };
    for (const Case& c : cases) EXPECT_EQ(EditorMenuStateWord(c.state), c.word) << c.name;
}

TEST(EditorMenus, TheBarPutsItsFlagsBeforeTheItemsTheyConcern) {
    // Word 512 has name form 1, which checks 1786, the second of 1785 to 1787. With the low bits
    // clear 1789, 1790 and 1794 are grayed; the next word sets those bits, the three lose their
    // marker and 1791 takes the place of 1792.
    EXPECT_EQ(Pieces(EditorMenuBarPieces, 512),
              (std::vector<int32_t>{1781, 1782, 1783, 1784, 1785, C, 1786, 1787, 1788, G, 1789, G, 1790, 1792, 1793, G,
                                    1794}));
    EXPECT_EQ(Pieces(EditorMenuBarPieces, 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 1024),
              (std::vector<int32_t>{1781, C, 1782, C, 1783, C, 1784, 1785, 1786, C, 1787, C, 1788, 1789, 1790, 1791,
                                    1793, 1794}));
}

TEST(EditorMenus, ThePopupsGrayPasteWithoutClipboardText) {
    int32_t pieces[kMaxMenuPieces];
    // The word is name form 0 with bit 16, which check 1785 and 1807. Passing false grays 1806;
    // the next call passes true and that marker is gone.
    int32_t count = EditorWindowPopupPieces(256 | 16, false, pieces);
    EXPECT_EQ(std::vector<int32_t>(pieces, pieces + count),
              (std::vector<int32_t>{1805, G, 1806, C, 1807, 1804, 1783, 1784, C, 1785, 1786, 1787, 1808}));
    count = EditorWindowPopupPieces(512 | 32, true, pieces);
    EXPECT_EQ(std::vector<int32_t>(pieces, pieces + count),
              (std::vector<int32_t>{1805, 1806, 1807, 1804, 1783, 1784, 1785, C, 1786, 1787, C, 1808}));
    // This popup takes no state word; its one input decides whether 1803 is grayed.
    count = EditorSelectionPopupPieces(false, pieces);
    EXPECT_EQ(std::vector<int32_t>(pieces, pieces + count), (std::vector<int32_t>{1802, G, 1803}));
    count = EditorSelectionPopupPieces(true, pieces);
    EXPECT_EQ(std::vector<int32_t>(pieces, pieces + count), (std::vector<int32_t>{1802, 1803}));
}

int32_t Cmd(EditorCommand command) { return static_cast<int32_t>(command); }

struct ItemCase {
    int32_t code;
    EditorAction action;
    int32_t value;
};

// The menu name goes into the message because codes overlap between menus: 0 is kNew in the window
// popup and kCut in the selection popup.
void CheckItems(EditorActionItem (*lookup)(int32_t), const std::vector<ItemCase>& cases, const char* menu) {
    for (const ItemCase& c : cases) {
        const EditorActionItem item = lookup(c.code);
        EXPECT_EQ(item.action, c.action) << menu << " " << c.code;
        EXPECT_EQ(item.value, c.value) << menu << " " << c.code;
    }
}

TEST(EditorMenus, ItemIdsAndCodesRunTheirCommands) {
    // A submenu choice adds its number times 10000 to the id of its parent, 801, which alone gives
    // kNone. Choice 3 is name form 0 and choice 5 is form 2, so 50801 yields 2.
    CheckItems(EditorMenuBarAction,
               {{101, EditorAction::kCommand, Cmd(EditorCommand::kNew)},
                {601, EditorAction::kTabWidth, 0},
                {10801, EditorAction::kToggleBackup, 0},
                {20801, EditorAction::kToggleContainerBackup, 0},
                {30801, EditorAction::kBackupNameForm, 0},
                {50801, EditorAction::kBackupNameForm, 2},
                {1101, EditorAction::kCommand, Cmd(EditorCommand::kClose)},
                {202, EditorAction::kCommand, Cmd(EditorCommand::kRedo)},
                {702, EditorAction::kSelectAll, 0},
                {1102, EditorAction::kCommand, Cmd(EditorCommand::kEditBlock)},
                {303, EditorAction::kCommand, Cmd(EditorCommand::kFindAgain)},
                {403, EditorAction::kGoToLine, 0},
                {801, EditorAction::kNone, 0},
                {104, EditorAction::kNone, 0}},
               "bar");
    // These codes count from 0, and a submenu choice adds hundreds: 9 alone gives kNone, while 509
    // is choice 5 under it and yields form 2. A negative code must give kNone too.
    CheckItems(EditorWindowPopupAction,
               {{0, EditorAction::kCommand, Cmd(EditorCommand::kNew)},
                {4, EditorAction::kCommand, Cmd(EditorCommand::kPrint)},
                {5, EditorAction::kCommand, Cmd(EditorCommand::kPaste)},
                {7, EditorAction::kTabWidth, 0},
                {8, EditorAction::kCommand, Cmd(EditorCommand::kCharacterSet)},
                {9, EditorAction::kNone, 0},
                {109, EditorAction::kToggleBackup, 0},
                {209, EditorAction::kToggleContainerBackup, 0},
                {509, EditorAction::kBackupNameForm, 2},
                {10, EditorAction::kTogglePersistentBlocks, 0},
                {11, EditorAction::kStoreOptionsAsDefaults, 0},
                {12, EditorAction::kCommand, Cmd(EditorCommand::kClose)},
                {-1, EditorAction::kNone, 0}},
               "window popup");
    CheckItems(EditorSelectionPopupAction,
               {{0, EditorAction::kCommand, Cmd(EditorCommand::kCut)},
                {3, EditorAction::kCommand, Cmd(EditorCommand::kDeleteBlock)},
                {6, EditorAction::kCommand, Cmd(EditorCommand::kEditBlock)},
                {7, EditorAction::kNone, 0}},
               "selection popup");
}

TEST(EditorStatus, TheLineFieldTakesTheDigitsItNeeds) {
    const struct Case {
        int32_t line, digits;
    } cases[] = {{1, 6}, {999999, 6}, {1000000, 7}, {3000001, 7}, {12345678, 8}, {2147483647, 10}};
    for (const Case& c : cases) EXPECT_EQ(LineFieldDigitsFor(c.line), c.digits) << c.line;
}

}  // namespace
