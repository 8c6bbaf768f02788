// Texts the window framework builds structures from: a popup menu's
// definition made of text 1452, entries each ended by text 266, and text 98
// must read as one root with the entries as its children; the cut mark of
// system-menu items (text 1450) is one character no other text contains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kPopupRootText = 1452;
constexpr int kEntryEndText = 266;
constexpr int kLineEndText = 98;
constexpr int kCutMarkText = 1450;

struct MenuNode {
    std::string line;
    std::vector<MenuNode> children;
};

// The nesting of menu-definition text: an item's line, its children, then
// an empty line closing it. Fails on a missing closing line or on a line
// not ended by '\n'.
bool ReadItem(const std::string& text, size_t* at, MenuNode* node) {
    const size_t end = text.find('\n', *at);
    if (end == std::string::npos) return false;
    node->line = text.substr(*at, end - *at);
    *at = end + 1;
    for (;;) {
        if (*at >= text.size()) return false;
        if (text[*at] == '\n') {
            ++*at;
            return true;
        }
        node->children.emplace_back();
        if (!ReadItem(text, at, &node->children.back())) return false;
    }
}

std::string Text(int id) { return GetText(id).CStr(); }

class UiTextsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMemory();
        BuildTextTable();
    }
};

TEST_F(UiTextsTest, PopupMenuTextReadsAsOneRootWithTheEntriesAsChildren) {
    const std::vector<std::vector<std::string>> cases = {
        {"One"}, {"\bOpen", "Rename", "\bDelete"}, {},
    };
    for (const std::vector<std::string>& entries : cases) {
        std::string definition = Text(kPopupRootText);
        for (const std::string& entry : entries) definition += entry + Text(kEntryEndText);
        definition += Text(kLineEndText);
        MenuNode root;
        size_t at = 0;
        ASSERT_TRUE(ReadItem(definition, &at, &root)) << entries.size() << " entries";
        EXPECT_EQ(at, definition.size()) << "text after the root's closing line";
        ASSERT_EQ(root.children.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(root.children[i].line, entries[i]);
            EXPECT_TRUE(root.children[i].children.empty());
        }
        EXPECT_FALSE(root.line.empty()) << "an empty root line reads as a closing line";
    }
}

TEST_F(UiTextsTest, CutMarkIsOneCharacterNoOtherTextHolds) {
    const std::string mark = Text(kCutMarkText);
    ASSERT_EQ(mark.size(), 1u);
    for (int id = 0; id < kTextCount; ++id) {
        if (id == kCutMarkText) continue;
        EXPECT_EQ(Text(id).find(mark[0]), std::string::npos) << "text " << id << " holds the cut mark";
    }
    ClearMissingTexts();
}

}  // namespace
