// Menu-definition text: the tree, item codes and ids, and damaged texts,
// which must never be read past their end nor nest the walks without bound.
// Windows-free: runs natively under the sanitizers and under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/menus/menu_text.h"

namespace {

constexpr int32_t kPixelsPerChar = 7;

int32_t FixedWidth(void*, const char*, int32_t count) { return count * kPixelsPerChar; }

const MenuTextEnv kEnv = {FixedWidth, nullptr, nullptr};

// Parses from a heap copy of exactly the text's bytes, so a read past the
// length the parser was given is a sanitizer report.
struct ParsedText {
    explicit ParsedText(const std::string& text) {
        std::vector<char> exact(text.begin(), text.end());
        status = tree.Parse(exact.data(), int32_t(exact.size()), kEnv);
    }
    ~ParsedText() { tree.Free(); }
    MenuTextItem tree;
    int32_t status;
};

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

// The example menu bar: File with Open and Save, then Edit.
const std::string kFileEdit = Lines({"root", "File", "Open", "", "Save", "", "", "Edit", "", ""});

int32_t DepthOf(const MenuTextItem& item) {
    int32_t depth = 0;
    for (const MenuTextItem* at = &item; at->childCount > 0; at = at->children[at->childCount - 1]) ++depth;
    return depth;
}

TEST(MenuText, NestingByEmptyLinesGivesTheTree) {
    ParsedText parsed(kFileEdit);
    EXPECT_EQ(parsed.status, kMenuTextWellFormed);
    ASSERT_EQ(parsed.tree.childCount, 2);
    const MenuTextItem& file = *parsed.tree.children[0];
    EXPECT_STREQ(file.text, "File");
    ASSERT_EQ(file.childCount, 2);
    EXPECT_STREQ(file.children[0]->text, "Open");
    EXPECT_STREQ(file.children[1]->text, "Save");
    EXPECT_STREQ(parsed.tree.children[1]->text, "Edit");
    EXPECT_FALSE(parsed.tree.children[1]->HasChildren());
}

TEST(MenuText, RootWithoutChildrenReadsAsAnEmptyMenu) {
    ParsedText parsed(" \n\n\n");
    EXPECT_EQ(parsed.status, kMenuTextWellFormed);
    EXPECT_EQ(parsed.tree.childCount, 0);
}

TEST(MenuText, ItemCodesNameItemsTwoDigitsPerLevel) {
    ParsedText parsed(kFileEdit);
    const MenuTextItem& file = *parsed.tree.children[0];
    struct Case {
        int32_t code;
        const MenuTextItem* item;
    } cases[] = {
        {1, &file},           {101, file.children[0]}, {201, file.children[1]},
        {2, parsed.tree.children[1]}, {0, nullptr},   {-1, nullptr},
        {3, nullptr},         {301, nullptr},          {10101, nullptr},
        {102, nullptr},       {100, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuItemOfCode(parsed.tree, c.code), c.item) << "code " << c.code;
}

TEST(MenuText, LeafNumbersBecomeTheIdsOfTheBuiltMenu) {
    ParsedText parsed(kFileEdit);
    struct Case {
        int64_t first, step;
        int32_t leaf;
        int32_t result;  // 0 found
        int32_t id;
    } cases[] = {
        // Menu bar: the ids are the item codes + 512.
        {513, 1, 1, 0, 613},
        {513, 1, 2, 0, 713},
        {513, 1, 3, 0, 514},
        {513, 1, 4, 3, 4},
        // Step 0: the ids run on through the tree; the popup File itself
        // takes the id after its items.
        {20001, 0, 1, 0, 20001},
        {20001, 0, 2, 0, 20002},
        {20001, 0, 3, 0, 20004},
    };
    for (const Case& c : cases) {
        int32_t leaf = c.leaf;
        EXPECT_EQ(LeafNumberToMenuId(parsed.tree, c.first, c.step, 0, &leaf), c.result) << "leaf " << c.leaf;
        EXPECT_EQ(leaf, c.id) << "leaf " << c.leaf << " step " << c.step;
    }
}

TEST(MenuText, IconIdIsEightDigitsAfterTheFlag) {
    struct Case {
        const char* line;
        int32_t icon;
        const char* text;
    } cases[] = {
        {"\r00002329Quit", 9001, "Quit"},
        {"\r0000ABCDx", 0xABCD, "x"},
        // Other characters count as the digit they give after '0'.
        {"\r0000000Gy", 'G' - '0', "y"},
        {"\r0000000az", 'a' - '0', "z"},
        {"Plain", kNoMenuIcon, "Plain"},
    };
    for (const Case& c : cases) {
        ParsedText parsed(Lines({"root", c.line, "", ""}));
        EXPECT_EQ(parsed.status, kMenuTextWellFormed) << c.text;
        ASSERT_EQ(parsed.tree.childCount, 1);
        EXPECT_EQ(parsed.tree.children[0]->iconId, c.icon) << c.text;
        EXPECT_STREQ(parsed.tree.children[0]->text, c.text);
    }
}

TEST(MenuText, FlagCharactersSetTheirBits) {
    ParsedText parsed(Lines({"root", "\x07\x0b\x0c" "A", "", "\x0b" "B", "", ""}));
    ASSERT_EQ(parsed.tree.childCount, 2);
    EXPECT_EQ(parsed.tree.children[0]->flags, kMenuItemGrayed | kMenuItemSeparatorBefore | kMenuItemChecked);
    EXPECT_EQ(parsed.tree.children[1]->flags, kMenuItemSeparatorBefore);
}

TEST(MenuText, AcceleratorMarkGivesKeyPositionAndWidths) {
    struct Case {
        const char* line;
        const char* text;
        const char* menuText;
        int32_t position;
        uint8_t key;
        int32_t before, through;
    } cases[] = {
        {"E\bxit", "Exit", "E&xit", 1, 'X', 7, 14},
        // At the start: both widths stay 0.
        {"\bOpen", "Open", "&Open", 0, 'O', 0, 0},
        // A mark at the line's end has no key; nothing past the text is read.
        {"Ab\b", "Ab", "Ab&", 2, 0, 14, 14},
        {"None", "None", "None", -1, 0, 0, 0},
        // Only the first mark counts; every mark becomes '&' for Windows.
        {"a\bb\bc", "ab\bc", "a&b&c", 1, 'B', 7, 14},
    };
    for (const Case& c : cases) {
        ParsedText parsed(Lines({"root", c.line, "", ""}));
        ASSERT_EQ(parsed.tree.childCount, 1);
        const MenuTextItem& item = *parsed.tree.children[0];
        EXPECT_STREQ(item.text, c.text);
        EXPECT_EQ(item.textLength, int32_t(strlen(c.text)));
        EXPECT_STREQ(item.menuText, c.menuText);
        EXPECT_EQ(item.accelPosition, c.position) << c.text;
        EXPECT_EQ(item.accelKey, c.key) << c.text;
        EXPECT_EQ(item.widthBeforeAccel, c.before) << c.text;
        EXPECT_EQ(item.widthThroughAccel, c.through) << c.text;
    }
}

// Damaged texts: the items read before the damage stay, the status names it.
TEST(MenuText, DamagedTextsAreReportedAndNeverReadPastTheirEnd) {
    struct Case {
        const char* name;
        std::string text;
        int32_t status;
        int32_t children;  // of the root
    } cases[] = {
        {"empty", "", kMenuTextTruncated, 0},
        {"root line without end", "root", kMenuTextTruncated, 0},
        {"root never closed", "root\n", kMenuTextTruncated, 0},
        {"child never closed", "root\nFile\n", kMenuTextTruncated, 1},
        {"closing line missing", "root\nFile\nOpen\n\n\n", kMenuTextTruncated, 1},
        {"last line without end", "root\nFile\n\nEdit", kMenuTextTruncated, 2},
        {"icon id cut by the text's end", "root\n\r0000232", kMenuTextTruncated | kMenuTextShortIcon, 1},
        {"icon flag at the text's end", "root\n\r", kMenuTextTruncated | kMenuTextShortIcon, 1},
        // The line end inside an icon id still ends the line.
        {"icon id cut by the line's end", "root\n\r0000\n\n\n", kMenuTextShortIcon, 1},
        {"icon flag on the root", "\rAB\n\n", kMenuTextShortIcon, 0},
        {"well formed after a short icon", "root\n\rX\n\nB\n\n\n", kMenuTextShortIcon, 2},
    };
    for (const Case& c : cases) {
        ParsedText parsed(c.text);
        EXPECT_EQ(parsed.status, c.status) << c.name;
        EXPECT_EQ(parsed.tree.childCount, c.children) << c.name;
    }
}

TEST(MenuText, ShortIconIdLeavesTheRestOfTheLineAsText) {
    ParsedText parsed("root\n\r0000\n\n\n");
    ASSERT_EQ(parsed.tree.childCount, 1);
    const MenuTextItem& item = *parsed.tree.children[0];
    EXPECT_EQ(item.iconId, kNoMenuIcon);
    EXPECT_EQ(item.flags & kMenuItemHasIcon, 0);
    EXPECT_STREQ(item.text, "0000");
}

TEST(MenuText, NestingPastTheBoundIsDroppedAndItsSiblingsKept) {
    struct Case {
        int32_t levels;
        int32_t status;
        int32_t depth;
    } cases[] = {
        {kMaxMenuDepth, kMenuTextWellFormed, kMaxMenuDepth},
        {kMaxMenuDepth + 1, kMenuTextTooDeep, kMaxMenuDepth},
        // Far deeper than a 128 KB stack could recurse.
        {200000, kMenuTextTooDeep, kMaxMenuDepth},
    };
    for (const Case& c : cases) {
        std::string text = "root\n";
        for (int32_t i = 0; i < c.levels; ++i) text += "a\n";
        text += std::string(size_t(c.levels), '\n');
        text += "Sibling\n\n\n";
        ParsedText parsed(text);
        EXPECT_EQ(parsed.status, c.status) << c.levels;
        EXPECT_EQ(DepthOf(*parsed.tree.children[0]) + 1, c.depth) << c.levels;
        ASSERT_EQ(parsed.tree.childCount, 2) << c.levels;
        EXPECT_STREQ(parsed.tree.children[1]->text, "Sibling");
    }
}

TEST(MenuText, IdsThatCouldRunAnotherItemAreNotUsable) {
    struct Case {
        int64_t id, step;
        int32_t index;
        bool usable;
    } cases[] = {
        {513, 1, 0, true},
        {611, 1, 98, true},   // item 99: code 99
        {612, 1, 99, false},  // item 100 would run code 100, item 1 of a submenu
        {20150, 0, 149, true},  // consecutive ids have no two-digit codes
        {0xFFFF, 0, 0, true},
        {0x10000, 0, 0, false},  // a command carries 16 bits: it would wrap
        {0x10000 + 613, 100, 0, false},
        {-1, 0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuIdUsable(c.id, c.step, c.index), c.usable) << c.id << " " << c.index;
}

TEST(MenuText, DeepSubmenuIdsSaturateInsteadOfWrapping) {
    int64_t first = 513, step = 1;
    for (int32_t level = 0; level < kMaxMenuDepth; ++level) {
        const int64_t next = SubmenuFirstId(first, step);
        EXPECT_GE(next, first) << level;
        step = SubmenuStep(step);
        first = next;
        if (level >= 2) EXPECT_FALSE(MenuIdUsable(first, step, 0)) << level;
    }
}

TEST(MenuText, ParsingAgainAfterFreeStartsEmpty) {
    MenuTextItem tree;
    EXPECT_EQ(tree.Parse(kFileEdit.data(), int32_t(kFileEdit.size()), kEnv), kMenuTextWellFormed);
    tree.Free();
    EXPECT_EQ(tree.childCount, 0);
    EXPECT_EQ(tree.Parse(" \n\n", 3, kEnv), kMenuTextWellFormed);
    EXPECT_EQ(tree.childCount, 0);
    tree.Free();
}

}  // namespace
