#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The menu bar of a tree window as menu-definition text: the path menu of
// the tree's root, the tree's text lines to the clipboard, the editor and
// the printer, the view menu (defaults, information, update), and the
// window menu with the window types and the settings sets.

struct WindowDescription;

struct TreeMenuFacts {
    const RcString* rootPath;
    const RcString* optionsSection;  // the window's settings family
    const RcString* setName;         // the settings set in use
};

// The bar's text. The named sets are read from the configuration as it is
// built. New string.
[[nodiscard]] RcString BuildTreeMenuText(const TreeMenuFacts& facts);

// The window icon: the folder icon when the tree starts below a root, else
// the root's icon.
int32_t TreeWindowIconId(const WindowDescription& treeDescription);

// Text ids of the bar.
constexpr int kTextTreeMenuBar = 578;
constexpr int kTextTreeSaveAsDefault = 579;
constexpr int kTextTreeUpdateEntry = 580;
constexpr int kTextTreeDirectoryTypeEntry = 581;
