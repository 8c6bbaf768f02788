// Popup menus from text lines: the item codes of entries and submenu items,
// chosen with the keyboard on the test display, and -1 when dismissed.
#include "tests/ui/ui_test_support.h"

#include <string>

#include "foundation/text/text_table.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/menus/menu_build.h"
#include "ui/menus/popup_menu.h"

namespace {

RcString Text(const std::string& characters) {
    RcString text;
    text.InitCStr(characters.c_str());
    return text;
}

// Entries joined as callers join them: each ended by text 266.
std::string Entries(std::initializer_list<const char*> entries) {
    std::string joined;
    for (const char* entry : entries) joined += std::string(entry) + GetText(kTextEntryEnd).CStr();
    return joined;
}

void PostKeys(std::initializer_list<WPARAM> keys) {
    for (WPARAM key : keys) {
        PostMessageA(g_MainWindow, WM_KEYDOWN, key, 1);
        PostMessageA(g_MainWindow, WM_KEYUP, key, 0xC0000001);
    }
}

class TextPopupMenuTest : public WindowTest {};

TEST_F(TextPopupMenuTest, ThreeLinesGiveTheirIndexOrMinusOne) {
    AutoString lines(Text(Entries({"Open", "\bRename", "Delete"})));
    const struct {
        std::initializer_list<WPARAM> keys;
        int32_t code;
    } cases[] = {
        {{VK_DOWN, VK_RETURN}, 0},
        {{VK_DOWN, VK_DOWN, VK_RETURN}, 1},
        {{VK_UP, VK_RETURN}, 2},
        {{'R'}, 1},
        {{VK_ESCAPE}, -1},
    };
    for (const auto& c : cases) {
        PostKeys(c.keys);
        EXPECT_EQ(c.code, TrackTextPopupMenu(lines, true));
        Settle();
    }
}

TEST_F(TextPopupMenuTest, SubmenuItemsGiveTheirEntryPlusAHundredPerItem) {
    // The second entry holds a submenu of two items.
    const std::string text = std::string("Popup\n") + "First\n\nSub\nInner one\n\nInner two\n\n\nThird\n\n\n";
    MenuTextItem tree;
    tree.Parse(text.data(), int32_t(text.size()), MenuTextEnv{nullptr, nullptr, nullptr});
    // Built with running ids: First 0, Inner one 1, Inner two 2, Sub 3, Third 4.
    const struct {
        int32_t index, code;
    } cases[] = {{0, 0}, {1, 101}, {2, 201}, {3, -1}, {4, 2}, {5, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(c.code, ItemCodeOfMenuIndex(tree, c.index)) << c.index;
    tree.Free();

    AutoString lines(Text(Entries({"First", "Sub\nInner one\n\nInner two\n\n", "Third"})));
    PostKeys({VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN});
    EXPECT_EQ(201, TrackTextPopupMenu(lines, true));
    Settle();
}

TEST_F(TextPopupMenuTest, NoLinesGiveAnEmptyMenu) {
    AutoString lines(Text(""));
    PostKeys({VK_ESCAPE});
    EXPECT_EQ(-1, TrackTextPopupMenu(lines, true));
    MenuTextItem tree;
    const std::string text = "Popup\n\n";
    tree.Parse(text.data(), int32_t(text.size()), MenuTextEnv{nullptr, nullptr, nullptr});
    EXPECT_EQ(-1, ItemCodeOfMenuIndex(tree, 0));
    tree.Free();
}

}  // namespace
