#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/text/text_table.h"
#include "ui/menus/menu_build.h"
#include "windows/menubar/settings_set_menu.h"
// A menu bar's definition text built piece by piece from the program's
// texts, icon prefixes and texts made on the way.
class MenuTextBuilder {
public:
    MenuTextBuilder() { text_.InitCopy(SharedEmptyText()); }
    ~MenuTextBuilder() { text_.Release(); }
    MenuTextBuilder(const MenuTextBuilder&) = delete;
    MenuTextBuilder& operator=(const MenuTextBuilder&) = delete;
    void Add(int textId) { AppendStr(text_, GetText(textId)); }
    void Add(const RcString& part) { AppendStr(text_, part); }
    void AddOwned(RcString part) { AppendOwned(text_, part); }
    void AddIcon(int32_t iconId) { AppendOwned(text_, MakeMenuIconPrefix(iconId)); }
    // An icon line whose text has no line end of its own.
    void AddIconLine(int32_t iconId, int textId) {
        AddIcon(iconId);
        Add(textId);
        Add(kTextMenuLineEnd);
    }
    // The text so far; the builder starts empty again. New string.
    [[nodiscard]] RcString Detach() {
        RcString text = text_;
        text_.InitCopy(SharedEmptyText());
        return text;
    }

private:
    RcString text_;
};
