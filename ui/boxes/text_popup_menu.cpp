/*
 * Builds a popup menu from text, tracks it and translates the chosen leaf into an item code. The
 * shown menu and the lookup both number the same tree with step 0, so an id minus
 * kIndexMenuFirstId is the leaf's running index.
 */
#include "ui/boxes/text_popup_menu.h"

#include <windows.h>

#include <cstdint>

#include "foundation/text/text_table.h"
#include "ui/menus/menu_build.h"
#include "ui/menus/popup_menu.h"

namespace {

// Codes count two digits per level from the top entries' indexes.
constexpr int64_t kCodeFirst = 0;
constexpr int64_t kCodeStep = 1;
constexpr int64_t kIndexStep = 0;

// The leaf number (from 1) that has id in a menu built from firstId with step 0.
int32_t LeafNumberOfId(const MenuTextItem& tree, int64_t firstId, int64_t id) {
    // No menu has this many leaves, so the call runs past the last one and returns how many there
    // are.
    int32_t beyond = INT32_MAX;
    const int32_t leaves = LeafNumberToMenuId(tree, firstId, kIndexStep, 0, &beyond);
    for (int32_t leaf = 1; leaf <= leaves; ++leaf) {
        int32_t found = leaf;
        if (LeafNumberToMenuId(tree, firstId, kIndexStep, 0, &found) == 0 && found == id) return leaf;
    }
    return -1;
}

}  // namespace

int32_t ItemCodeOfMenuIndex(const MenuTextItem& tree, int32_t index) {
    if (index < 0) return -1;
    int32_t leaf = LeafNumberOfId(tree, kIndexMenuFirstId, kIndexMenuFirstId + int64_t(index));
    if (leaf < 0) return -1;
    // The same leaf is numbered again with the code steps: item 2 under entry 3 gives 3 + 100 * 3
    // = 303.
    return LeafNumberToMenuId(tree, kCodeFirst, kCodeStep, 0, &leaf) == 0 ? leaf : -1;
}

int32_t TrackTextPopupMenu(const RcString& lines, bool bringForward) {
    AutoString definition(ConcatStr(GetText(kTextPopupMenuRoot), lines));
    AppendStr(definition.Get(), GetText(kTextMenuEnd));
    MenuTextItem tree;
    ParseMenuDefinition(definition, nullptr, &tree);
    HMENU menu = CreatePopupMenu();
    BuildMenuFromDefinition(menu, tree, kIndexMenuFirstId, kIndexStep);
    const int32_t index = TrackIndexPopupMenu(menu, bringForward);
    // The lookup walks the tree, so it must come before tree.Free().
    const int32_t code = ItemCodeOfMenuIndex(tree, index);
    DestroyMenuAndData(menu);
    tree.Free();
    return code;
}
