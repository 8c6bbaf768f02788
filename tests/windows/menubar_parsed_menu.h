#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ui/menus/menu_text.h"
// Menu-definition texts parsed for the menu-bar tests, and their items as
// the tests compare them.

namespace menutest {

// One item of a parsed menu, as a test compares it.
struct Item {
    std::string text;
    int32_t icon;
    uint8_t flags;
};
inline bool operator==(const Item& a, const Item& b) { return a.text == b.text && a.icon == b.icon && a.flags == b.flags; }
inline std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << "{\"" << item.text << "\", " << item.icon << ", " << int(item.flags) << "}";
}

// A parsed menu-definition text that frees itself.
class ParsedMenu {
public:
    explicit ParsedMenu(const std::string& text) {
        const MenuTextEnv env = {nullptr, nullptr, nullptr};
        status_ = root_.Parse(text.data(), int32_t(text.size()), env);
    }
    ~ParsedMenu() { root_.Free(); }
    const MenuTextItem& Root() const { return root_; }
    int32_t Status() const { return status_; }

private:
    MenuTextItem root_;
    int32_t status_;
};

inline std::vector<Item> ItemsOf(const MenuTextItem& menu) {
    std::vector<Item> items;
    for (int32_t i = 0; i < menu.childCount; ++i) {
        const MenuTextItem& child = *menu.children[i];
        items.push_back({child.text, child.iconId, child.flags});
    }
    return items;
}

inline std::vector<std::string> TextsOf(const MenuTextItem& menu) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < menu.childCount; ++i) texts.push_back(menu.children[i]->text);
    return texts;
}

// The text with its control characters visible, for failure messages.
inline std::string Visible(const std::string& text) {
    std::string shown;
    for (char c : text) {
        if (uint8_t(c) < ' ') {
            shown += "\\x" + std::to_string(int(uint8_t(c)));
        } else {
            shown += c;
        }
    }
    return shown;
}

constexpr uint8_t kSeparated = kMenuItemSeparatorBefore;
constexpr uint8_t kIcon = kMenuItemHasIcon;

}  // namespace menutest
