/*
 * Assembles the menu bar of a tree window as one menu-definition string and picks the window's
 * icon. The builder only appends, so the order of the calls is the order of the menus, and each
 * icon goes in just ahead of the text it belongs to. Two parts are generated from the caller's
 * facts: the path menu of the root and the list of settings sets.
 */
#include "windows/tree/window/tree_menus.h"

#include "foundation/text/text_table.h"
#include "fs/listing/file_set.h"
#include "windows/description/window_description.h"
#include "windows/menubar/file_window_menus.h"
#include "windows/menubar/menu_text_builder.h"
#include "windows/menubar/path_menu.h"
#include "windows/menubar/settings_set_menu.h"

namespace {

constexpr int32_t kSaveAsDefaultIcon = 9021;
constexpr int32_t kInformationIcon = 9091;
constexpr int32_t kUpdateIcon = 9024;
constexpr int32_t kTreeDirectoryIcon = 9035;
constexpr int32_t kMultiDirectoryIcon = 9036;
constexpr int32_t kDirectoryIcon = 9034;
constexpr int32_t kTreeIcon = 9033;
constexpr int32_t kFolderIcon = 9038;

}  // namespace

// All three pointers in the facts are dereferenced without a check, so they must be set and stay
// valid until the call returns.
RcString BuildTreeMenuText(const TreeMenuFacts& facts) {
    MenuTextBuilder out;
    out.Add(kTextTreeMenuBar);
    out.AddOwned(BuildPathMenuText(*facts.rootPath));
    out.Add(kTextMenuClose);
    out.Add(kTextListMenu);
    out.Add(kTextViewMenu);
    out.AddIcon(kSaveAsDefaultIcon);
    out.Add(kTextTreeSaveAsDefault);
    out.AddIconLine(kInformationIcon, kTextInformationEntry);
    out.AddIconLine(kUpdateIcon, kTextTreeUpdateEntry);
    out.Add(kTextWindowMenu);
    out.AddIconLine(kTreeDirectoryIcon, kTextTreeDirectoryEntry);
    out.AddIconLine(kMultiDirectoryIcon, kTextMultiDirectoryEntry);
    // The directory entry's text ends by greying the tree entry after it:
    // the window's own type.
    out.AddIcon(kDirectoryIcon);
    out.Add(kTextTreeDirectoryTypeEntry);
    out.AddIcon(kTreeIcon);
    out.Add(kTextTreeEntry);
    // The settings section and the separator text form the prefix handed to the set menu, with the
    // current set's name beside it.
    AutoString prefix(ConcatStr(*facts.optionsSection, GetText(kTextSetSeparator)));
    out.AddOwned(BuildSettingsSetMenuText(prefix, *facts.setName, true));
    out.Add(kTextMenuLineEnd);
    return out.Detach();
}

int32_t TreeWindowIconId(const WindowDescription& treeDescription) {
    if (!treeDescription.innerPath.IsEmpty()) return kFolderIcon;
    return GetRootIconId(treeDescription.rootPart, 1);
}
