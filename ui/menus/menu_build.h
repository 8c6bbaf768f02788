#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/menus/menu_text.h"
// Win32 menus from menu-definition text: parsing with the menu font's
// widths, building a menu whose ids give back the item codes, and the width a
// menu bar needs.

// Menu-bar ids start here with step 1, so an id is its item code + 512.
constexpr int32_t kMenuBarFirstId = 513;
constexpr int32_t kMenuBarCodeOffset = 512;

// Parses text into *tree, measuring accelerators with the menu font on dc
// (null: the hidden main window's). Returns the MenuTextStatus bits.
int32_t ParseMenuDefinition(const RcString& text, HDC dc, MenuTextItem* tree);

// The line prefix that gives an item an icon: the icon flag character and
// the id as 8 upper-case hexadecimal digits. New string.
[[nodiscard]] RcString MakeMenuIconPrefix(int32_t iconId);

// Appends the tree's children to menu with ids from firstId (see
// SubmenuFirstId); items whose id could run another item are grayed. Returns
// the next free id.
int64_t BuildMenuFromDefinition(HMENU menu, const MenuTextItem& tree, int64_t firstId, int64_t step);

// Frees what the items of a built menu carry, then the menu; null is ignored.
void DestroyMenuAndData(HMENU menu);

// Frame width, the item spacing, and each top item's text with the spacing on
// both sides, in the menu font on dc.
int32_t MenuBarWidthOf(const MenuTextItem& tree, HDC dc);
// The same for a text, measured on the hidden main window.
int32_t MeasureMenuBarWidth(const RcString& text);
