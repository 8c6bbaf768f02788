#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/menus/menu_text.h"
// A popup menu made from lines of text: each entry is ended by text 266 (an
// empty line after it), and lines nested in an entry form its submenu.

// Shows the menu (with bringForward the hidden main window comes to the
// front first) and returns the chosen entry's item code: the entry's index
// from 0, or for item j of the submenu of entry k, k + 100 * (j + 1); -1
// when nothing was chosen.
int32_t TrackTextPopupMenu(const RcString& lines, bool bringForward);

// The item code of the leaf whose running index (in a menu built with step
// 0) is index; -1 when there is none.
int32_t ItemCodeOfMenuIndex(const MenuTextItem& tree, int32_t index);

constexpr int kTextPopupMenuRoot = 1452;
constexpr int kTextMenuEnd = 98;
constexpr int kTextEntryEnd = 266;
