#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The menu bar of a folder tree window: the folders it can show (the
// desktop, the Start Menu and every drive), the tree's text lines to the
// clipboard, the editor and the printer, and the view menu (information,
// update).

// The bar's text. New string.
[[nodiscard]] RcString BuildFolderTreeMenuText();

// The folder an entry of the first menu stands for (the menu item code);
// the empty text for any other code. New string.
[[nodiscard]] RcString FolderOfMenuCode(int32_t code);
