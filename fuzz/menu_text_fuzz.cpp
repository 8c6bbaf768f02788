// Reads arbitrary bytes as menu-definition text: the parse must stay inside
// the bytes, keep its nesting bounded and give a tree whose codes and leaf
// ids walk back to its own items. Any crash, sanitizer report or abort is a
// finding.
#include <cstdint>
#include <cstdlib>

#include "ui/menus/menu_text.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

int32_t CountingWidth(void*, const char* text, int32_t count) {
    int32_t width = 0;
    for (int32_t i = 0; i < count; ++i) width += 1 + (static_cast<uint8_t>(text[i]) & 7);
    return width;
}

// Every item that a code can name is found again through it (items past 99
// on a level, and everything below them, have none); returns the depth below.
int32_t CheckCodes(const MenuTextItem& root, const MenuTextItem& item, int64_t code, int64_t scale, int32_t depth,
                   bool named) {
    Check(depth <= kMaxMenuDepth);
    Check(item.textLength >= 0 && item.text && item.menuText);
    Check(item.accelPosition >= -1 && item.accelPosition <= item.textLength);
    int32_t deepest = depth;
    for (int32_t i = 0; i < item.childCount; ++i) {
        const int64_t childCode = code + scale * (i + 1);
        const bool childNamed = named && i < kMaxItemsPerMenuLevel && childCode <= INT32_MAX;
        if (childNamed) Check(MenuItemOfCode(root, int32_t(childCode)) == item.children[i]);
        // Past 32 bits codes no longer name items; the scale stops growing.
        const int64_t nextScale = scale > INT32_MAX ? scale : scale * kMenuCodeRadix;
        const int32_t below = CheckCodes(root, *item.children[i], childCode, nextScale, depth + 1, childNamed);
        if (below > deepest) deepest = below;
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const MenuTextEnv env = {CountingWidth, nullptr, nullptr};
    MenuTextItem tree;
    const int32_t status = tree.Parse(reinterpret_cast<const char*>(data), int32_t(size), env);
    Check((status & ~(kMenuTextTruncated | kMenuTextShortIcon | kMenuTextTooDeep)) == 0);
    CheckCodes(tree, tree, 0, 1, 0, true);
    for (int32_t leaf = 1; leaf <= 3; ++leaf) {
        int32_t number = leaf;
        LeafNumberToMenuId(tree, 513, 1, 0, &number);
        number = leaf;
        LeafNumberToMenuId(tree, 20001, 0, 0, &number);
    }
    tree.Free();
    return 0;
}
