#pragma once
#include <cstdint>
// What the tree windows' menu items, keys and list clicks do, as tables of
// codes: a menu item code (top menu k, entry j, sub-entry m as
// k + 100 j + 10000 m) names an action, a key code names an action, and a
// click's place and the row's state choose between making the row
// current and toggling it. Free of windows (host-tested).

// The window types with a tree (WindowType).
constexpr int32_t kTreeTableTreeType = 3;
constexpr int32_t kTreeTableFolderTreeType = 4;
constexpr int32_t kTreeTableTreeDirectoryType = 5;

enum class TreeMenuAction : int32_t {
    kPathMenuEntry,     // argument: the entry (from 1) of the root path's path menu
    kCopyToClipboard,   // the tree as text lines and the current path's drop block
    kToEditor,          // the tree's text lines in an Editor command
    kToPrinter,         // the tree's text lines (ANSI) in a Print command
    kSaveDefaults,      // the window's options as its type's defaults
    kInformation,       // the window information box
    kUpdateDirectory,   // Update Directory on the root path
    kSwitchType,        // argument: the window type that replaces the window
    kSettingsSet,       // argument: the settings-set entry (0 saves under a new name)
    kStartMenuFolder,   // folder trees: the shell's Start-menu folder
    kDesktopFolder,     // folder trees: the shell's desktop folder
    kNamedPathEntry,    // folder trees: argument: path-menu entry of the named path
};

struct TreeMenuCommand {
    TreeMenuAction action;
    int32_t argument;
};

// The code as the tree's own bar numbers it: a folder tree's view menu
// lacks the defaults entry (its codes move one entry on), and a copy,
// editor or print entry from a third menu level (the tree-with-directory
// window's tree submenu) becomes the plain entry of menu 2.
int32_t NormaliseTreeMenuCode(int32_t code, int32_t windowType);
// The action of a (not yet normalised) code.
TreeMenuCommand DecodeTreeMenuCode(int32_t code, int32_t windowType);

enum class TreeKeyAction : int32_t {
    kNone,            // not the tree's own key: drive keys, then item commands
    kContextMenu,     // the current node's context menu
    kParent,          // the parent row, or on the root row the root's parent
    kCloseView,
    kDriveRoot,       // the root of the tree's drive
    kViewChoice,      // the current node in a window type of the user's choice
    kSecondWindow,    // Show Directory on the root path (type 3 only)
    kNewWindow,       // the current node in a new window (not in folder trees)
};

// Key codes of the program's key table that the tree handles itself.
enum TreeKeyCode : int32_t {
    kTreeKeyBackspace = 8,
    kTreeKeyEscape = 27,
    kTreeKeySpace = ' ',
    kTreeKeyBackslash = '\\',
    kTreeKeyAltBackspace = 260,
    kTreeKeyCtrlEnter = 274,
    kTreeKeyCtrlMinus = 281,
    kTreeKeyApps = 283,
    kTreeKeyShiftF10 = 485,
    kTreeKeyAltF11 = 510,
};

TreeKeyAction FindTreeKey(int32_t keyCode, int32_t windowType);
// Whether the key's action opens a popup, a dialog or a window, which
// lets the input loop go first.
bool TreeKeyOpensDialog(TreeKeyAction action);

// A left click on a row.
enum class TreeClickAction : int32_t {
    kMakeCurrent,
    kMakeCurrentAndToggle,
};
// x: the click's x in the rows plus the horizontal offset; singleClickOption:
// the settings' single-selection click option.
TreeClickAction ChooseTreeClick(int32_t x, int32_t level, bool singleClickOption, bool rowOpen, bool rowCurrent);
// A left double click toggles (true) or offers the view choice (false).
bool TreeDoubleClickToggles(int32_t x, int32_t level, bool singleClickOption);

// The expansion box and connector area of a row at a level.
constexpr int32_t kTreeIndentPixels = 19;

// What a drop on a tree window does.
enum class TreeDropAction : int32_t {
    kIgnore,
    kDriveBar,          // the drive bar takes it
    kCommandsOnTarget,  // the dropped commands run on the row under the point (else the root)
    kCopyToTarget,      // copied into the row under the point (else the root)
    kReRoot,            // the window shows the dropped path (its own path: read again)
};
// The tree list's and the drive bar's drop areas.
constexpr int32_t kTreeDropAreaList = 5;
constexpr int32_t kTreeDropAreaDriveBar = 66;
// area: the drop area; kind: the DragKind; mode: the path's DragPathMode.
TreeDropAction ChooseTreeDrop(int32_t area, int32_t kind, int32_t mode);
