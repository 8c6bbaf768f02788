/*
 * Turns menu codes, key codes, clicks and drops into actions by comparing plain numbers; it keeps
 * no state and touches no window. A menu code is first normalised for the window type, then sought
 * in the fixed rows and the window menu's ranges, and what is left falls to the path menu. Keys go
 * through one table whose rows also say in which windows they work. The callers carry out the
 * action returned.
 */
#include "windows/tree/window/tree_command_table.h"

namespace {

constexpr int32_t kMenuCodeEntryStep = 100;
constexpr int32_t kMenuCodeSubEntryStep = 10000;

enum TreeMenu : int32_t {
    kTreePathMenu = 1,
    kTreeListMenu = 2,
    kTreeViewMenu = 3,
    kTreeWindowMenu = 4,
};

// The window menu's first four entries: the window types that replace the
// window, in menu order.
constexpr int32_t kSwitchTypes[] = {kTreeTableTreeDirectoryType, 2, 1, kTreeTableTreeType};
constexpr int32_t kSwitchTypeCount = sizeof(kSwitchTypes) / sizeof(kSwitchTypes[0]);
// Entries 1 to 4 switch the type, so the settings sets start at entry 5, which gives argument 0.
constexpr int32_t kFirstSettingsSetEntry = kSwitchTypeCount + 1;

// A folder tree's start-menu entry.
constexpr int32_t kStartMenuCode = 201;
constexpr int32_t kLastDesktopCode = 300;

struct MenuRow {
    int32_t menu;
    int32_t entry;
    TreeMenuAction action;
};
constexpr MenuRow kMenuRows[] = {
    {kTreeListMenu, 1, TreeMenuAction::kCopyToClipboard},
    {kTreeListMenu, 2, TreeMenuAction::kToEditor},
    {kTreeListMenu, 3, TreeMenuAction::kToPrinter},
    {kTreeViewMenu, 1, TreeMenuAction::kSaveDefaults},
    {kTreeViewMenu, 2, TreeMenuAction::kInformation},
    {kTreeViewMenu, 3, TreeMenuAction::kUpdateDirectory},
};

// Gets the codes that no fixed row or window-menu range took. In a folder tree 101 is the desktop
// folder, 201 the start menu and 301 the named path of entry 3; in the other types 301 is entry 3
// of the path menu.
TreeMenuCommand OtherCode(int32_t code, int32_t windowType) {
    const int32_t entry = code / kMenuCodeEntryStep;
    if (windowType != kTreeTableFolderTreeType) return {TreeMenuAction::kPathMenuEntry, entry};
    // Must come before the range test below, because 201 also lies under 300.
    if (code == kStartMenuCode) return {TreeMenuAction::kStartMenuFolder, 0};
    if (code <= kLastDesktopCode) return {TreeMenuAction::kDesktopFolder, 0};
    return {TreeMenuAction::kNamedPathEntry, entry};
}

}  // namespace

int32_t NormaliseTreeMenuCode(int32_t code, int32_t windowType) {
    const int32_t menu = code % kMenuCodeEntryStep;
    // In a folder tree 103 becomes 203, so it means the information box and not saving the
    // defaults.
    if (windowType == kTreeTableFolderTreeType && menu == kTreeViewMenu) return code + kMenuCodeEntryStep;
    const int32_t subEntry = code / kMenuCodeSubEntryStep;
    // The sub-entry takes the place of the entry: 10302 (menu 2, entry 3, sub-entry 1) becomes
    // 102, the copy entry.
    if (menu == kTreeListMenu && subEntry > 0) return subEntry * kMenuCodeEntryStep + kTreeListMenu;
    return code;
}

TreeMenuCommand DecodeTreeMenuCode(int32_t code, int32_t windowType) {
    const int32_t normal = NormaliseTreeMenuCode(code, windowType);
    const int32_t menu = normal % kMenuCodeEntryStep;
    const int32_t entry = normal / kMenuCodeEntryStep;
    for (const MenuRow& row : kMenuRows)
        if (row.menu == menu && row.entry == entry) return {row.action, 0};
    // 104 gives type 5 and 404 gives type 3; 504 is past the types and gives settings-set entry 0.
    if (menu == kTreeWindowMenu && entry >= 1 && entry <= kSwitchTypeCount)
        return {TreeMenuAction::kSwitchType, kSwitchTypes[entry - 1]};
    if (menu == kTreeWindowMenu && entry >= kFirstSettingsSetEntry)
        return {TreeMenuAction::kSettingsSet, entry - kFirstSettingsSetEntry};
    return OtherCode(normal, windowType);
}

namespace {

// Which windows a key works in.
enum class KeyWindows : int32_t {
    kAll,
    kTreeOnly,         // type 3
    kNotFolderTrees,
};

struct KeyRow {
    int32_t keyCode;
    TreeKeyAction action;
    KeyWindows windows;
};
constexpr KeyRow kKeyRows[] = {
    {kTreeKeySpace, TreeKeyAction::kContextMenu, KeyWindows::kAll},
    {kTreeKeyApps, TreeKeyAction::kContextMenu, KeyWindows::kAll},
    {kTreeKeyShiftF10, TreeKeyAction::kContextMenu, KeyWindows::kAll},
    {kTreeKeyBackspace, TreeKeyAction::kParent, KeyWindows::kAll},
    {kTreeKeyEscape, TreeKeyAction::kCloseView, KeyWindows::kAll},
    {kTreeKeyBackslash, TreeKeyAction::kDriveRoot, KeyWindows::kAll},
    {kTreeKeyAltBackspace, TreeKeyAction::kDriveRoot, KeyWindows::kAll},
    {kTreeKeyCtrlEnter, TreeKeyAction::kViewChoice, KeyWindows::kAll},
    {kTreeKeyCtrlMinus, TreeKeyAction::kSecondWindow, KeyWindows::kTreeOnly},
    {kTreeKeyAltF11, TreeKeyAction::kNewWindow, KeyWindows::kNotFolderTrees},
};

bool WorksIn(KeyWindows windows, int32_t windowType) {
    switch (windows) {
    case KeyWindows::kAll: return true;
    case KeyWindows::kTreeOnly: return windowType == kTreeTableTreeType;
    case KeyWindows::kNotFolderTrees: return windowType != kTreeTableFolderTreeType;
    }
    return false;
}

// At level 2 the indentation is x 0 to 37; a row at level 0 has none.
bool InIndentation(int32_t x, int32_t level) { return x < level * kTreeIndentPixels; }

}  // namespace

// A key that is listed but does not work in this window type gives kNone, the same as an unlisted
// key, so the caller passes it on to the drive keys and item commands.
TreeKeyAction FindTreeKey(int32_t keyCode, int32_t windowType) {
    for (const KeyRow& row : kKeyRows)
        if (row.keyCode == keyCode && WorksIn(row.windows, windowType)) return row.action;
    return TreeKeyAction::kNone;
}

bool TreeKeyOpensDialog(TreeKeyAction action) {
    return action == TreeKeyAction::kContextMenu || action == TreeKeyAction::kViewChoice ||
           action == TreeKeyAction::kNewWindow || action == TreeKeyAction::kCloseView ||
           action == TreeKeyAction::kDriveRoot;
}

// The indentation is tested first, so a click there toggles whatever the option says. Without the
// option, a first click on an open row that was not current just selects it, which keeps it from
// closing; a closed row opens at once.
TreeClickAction ChooseTreeClick(int32_t x, int32_t level, bool singleClickOption, bool rowOpen, bool rowCurrent) {
    if (InIndentation(x, level)) return TreeClickAction::kMakeCurrentAndToggle;
    if (singleClickOption) return TreeClickAction::kMakeCurrent;
    if (rowOpen && !rowCurrent) return TreeClickAction::kMakeCurrent;
    return TreeClickAction::kMakeCurrentAndToggle;
}

// With the option a single click beside the indentation merely selects, so the double click has to
// do the toggling.
bool TreeDoubleClickToggles(int32_t x, int32_t level, bool singleClickOption) {
    return singleClickOption && !InIndentation(x, level);
}

namespace {

// The drag kinds and the path mode the drops tell apart.
constexpr int32_t kKindFile = 0;
constexpr int32_t kKindDirectory = 1;
constexpr int32_t kKindCommands = 3;
constexpr int32_t kKindOneCommand = 4;
constexpr int32_t kKindFileList = 5;
constexpr int32_t kKindForeignCommands = 6;
constexpr int32_t kModeDriveRoot = -2;

bool IsCommandKind(int32_t kind) {
    return kind == kKindCommands || kind == kKindOneCommand || kind == kKindForeignCommands;
}

}  // namespace

// The drive bar is tested before the kind, so it takes every drop made on it. A file or directory
// dropped on the list is copied, unless its mode is the drive root's; that one, or a drop on
// another area, changes the root instead.
TreeDropAction ChooseTreeDrop(int32_t area, int32_t kind, int32_t mode) {
    if (area == kTreeDropAreaDriveBar) return TreeDropAction::kDriveBar;
    if (IsCommandKind(kind)) return TreeDropAction::kCommandsOnTarget;
    if (kind == kKindFileList) return TreeDropAction::kCopyToTarget;
    if (kind != kKindFile && kind != kKindDirectory) return TreeDropAction::kIgnore;
    if (area == kTreeDropAreaList && mode != kModeDriveRoot) return TreeDropAction::kCopyToTarget;
    return TreeDropAction::kReRoot;
}
