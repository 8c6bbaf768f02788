// The tree windows' tables: what a menu item code, a key, a click and a
// drop do, and where a window opened one cascade step away stands.
#include <gtest/gtest.h>

#include "windows/tree/window/tree_cascade.h"
#include "windows/tree/window/tree_command_table.h"

namespace {

constexpr int32_t kTree = kTreeTableTreeType;
constexpr int32_t kFolderTree = kTreeTableFolderTreeType;
constexpr int32_t kTreeDirectory = kTreeTableTreeDirectoryType;

// The argument goes with the action: the entry number for a path menu, the target window type for
// a switch, the chosen set for the settings menu. It is 0 where the action needs nothing more.
struct MenuCase {
    const char* what;
    int32_t code;
    int32_t windowType;
    TreeMenuAction action;
    int32_t argument;
};

// Most codes read as entry times 100 plus menu, so 404 is entry 4 of menu 4. In the submenu codes
// the last four digits stay 0202 and the leading digit picks the entry: 1 clipboard, 2 editor, 3
// printer. The window type must be known as well: 103 saves the defaults in a tree but shows
// information in a folder tree, whose entries there stand one place earlier. In the settings group
// the argument counts from entry 5, so 504 gives 0 and 704 gives 2.
const MenuCase kMenuCases[] = {
    {"path menu, first entry", 101, kTree, TreeMenuAction::kPathMenuEntry, 1},
    {"path menu, a drive entry", 501, kTree, TreeMenuAction::kPathMenuEntry, 5},
    {"tree to the clipboard", 102, kTree, TreeMenuAction::kCopyToClipboard, 0},
    {"tree to the editor", 202, kTree, TreeMenuAction::kToEditor, 0},
    {"tree to the printer", 302, kTree, TreeMenuAction::kToPrinter, 0},
    {"copy from the tree submenu", 10202, kTreeDirectory, TreeMenuAction::kCopyToClipboard, 0},
    {"editor from the tree submenu", 20202, kTreeDirectory, TreeMenuAction::kToEditor, 0},
    {"printer from the tree submenu", 30202, kTreeDirectory, TreeMenuAction::kToPrinter, 0},
    {"save as defaults", 103, kTree, TreeMenuAction::kSaveDefaults, 0},
    {"information", 203, kTree, TreeMenuAction::kInformation, 0},
    {"update directory", 303, kTree, TreeMenuAction::kUpdateDirectory, 0},
    {"folder tree information: its view menu has no defaults", 103, kFolderTree, TreeMenuAction::kInformation, 0},
    {"folder tree update", 203, kFolderTree, TreeMenuAction::kUpdateDirectory, 0},
    {"tree with directory", 104, kTree, TreeMenuAction::kSwitchType, kTreeDirectory},
    {"multi-directory window", 204, kTree, TreeMenuAction::kSwitchType, 2},
    {"directory window", 304, kTree, TreeMenuAction::kSwitchType, 1},
    {"tree window", 404, kTree, TreeMenuAction::kSwitchType, kTree},
    {"save settings as", 504, kTree, TreeMenuAction::kSettingsSet, 0},
    {"the second settings set", 704, kTree, TreeMenuAction::kSettingsSet, 2},
    {"folder tree start menu", 201, kFolderTree, TreeMenuAction::kStartMenuFolder, 0},
    {"folder tree desktop", 101, kFolderTree, TreeMenuAction::kDesktopFolder, 0},
    {"folder tree named path", 401, kFolderTree, TreeMenuAction::kNamedPathEntry, 4},
};

class TreeMenuCodes : public testing::TestWithParam<MenuCase> {};

// Both values are checked with EXPECT, so a wrong action does not hide a wrong argument. The casts
// to int let a failure print numbers for the scoped enum.
TEST_P(TreeMenuCodes, NameTheirAction) {
    const MenuCase& c = GetParam();
    const TreeMenuCommand command = DecodeTreeMenuCode(c.code, c.windowType);
    EXPECT_EQ(int(command.action), int(c.action)) << c.what;
    EXPECT_EQ(command.argument, c.argument) << c.what;
}

// Each table row becomes a test of its own, named by its index. A row inserted in the middle
// renumbers those after it, so the text in `what` is the lasting way to find a case.
INSTANTIATE_TEST_SUITE_P(Codes, TreeMenuCodes, testing::ValuesIn(kMenuCases));

struct KeyCase {
    const char* what;
    int32_t key;
    int32_t windowType;
    TreeKeyAction action;
};

// Several keys may share an action, as the three context menu keys do. kNone means that the tree
// window has no action of its own for the key: the folder tree gets it for the two keys that open
// further windows, and key 475 gets it so that the item commands can take it.
const KeyCase kKeyCases[] = {
    {"space", kTreeKeySpace, kTree, TreeKeyAction::kContextMenu},
    {"the menu key", kTreeKeyApps, kTree, TreeKeyAction::kContextMenu},
    {"Shift+F10", kTreeKeyShiftF10, kTreeDirectory, TreeKeyAction::kContextMenu},
    {"Backspace", kTreeKeyBackspace, kTree, TreeKeyAction::kParent},
    {"Esc", kTreeKeyEscape, kTree, TreeKeyAction::kCloseView},
    {"backslash", kTreeKeyBackslash, kTree, TreeKeyAction::kDriveRoot},
    {"Alt+Backspace", kTreeKeyAltBackspace, kFolderTree, TreeKeyAction::kDriveRoot},
    {"Ctrl+Enter", kTreeKeyCtrlEnter, kTree, TreeKeyAction::kViewChoice},
    {"Ctrl+- in a tree window", kTreeKeyCtrlMinus, kTree, TreeKeyAction::kSecondWindow},
    {"Ctrl+- in a folder tree", kTreeKeyCtrlMinus, kFolderTree, TreeKeyAction::kNone},
    {"Alt+F11 in a tree window", kTreeKeyAltF11, kTree, TreeKeyAction::kNewWindow},
    {"Alt+F11 in a folder tree", kTreeKeyAltF11, kFolderTree, TreeKeyAction::kNone},
    {"a key the item commands take", 475, kTree, TreeKeyAction::kNone},
};

class TreeKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(TreeKeys, NameTheirAction) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(int(FindTreeKey(c.key, c.windowType)), int(c.action)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Keys, TreeKeys, testing::ValuesIn(kKeyCases));

// `x` is measured from the left edge of the row and `level` is the depth of its node, so the
// indentation is level times kTreeIndentPixels wide. The flags describe the row before the click.
struct ClickCase {
    const char* what;
    int32_t x;
    int32_t level;
    bool singleClick;
    bool open;
    bool current;
    TreeClickAction action;
};

// The limit belongs to the name: at level 2 the pixel 2 * kTreeIndentPixels - 1 still toggles,
// while at level 1 x = kTreeIndentPixels no longer does. The plain values 10 and 40 at level 1
// stand for inside and outside, so they hold while the indent is more than 10 and at most 40
// pixels. On the name, without the single-click option, only an open row that is not yet current
// is spared the toggle.
const ClickCase kClickCases[] = {
    {"inside the indentation", 2 * kTreeIndentPixels - 1, 2, false, true, false,
     TreeClickAction::kMakeCurrentAndToggle},
    {"inside the indentation, single-click option", 10, 1, true, true, false, TreeClickAction::kMakeCurrentAndToggle},
    {"on the name of an open row not current", 40, 1, false, true, false, TreeClickAction::kMakeCurrent},
    {"on the name of the current open row", 40, 1, false, true, true, TreeClickAction::kMakeCurrentAndToggle},
    {"on the name of a closed row", 40, 1, false, false, false, TreeClickAction::kMakeCurrentAndToggle},
    {"on the name with the single-click option", 40, 1, true, false, true, TreeClickAction::kMakeCurrent},
    {"at the indentation's end", kTreeIndentPixels, 1, true, false, false, TreeClickAction::kMakeCurrent},
};

class TreeClicks : public testing::TestWithParam<ClickCase> {};

TEST_P(TreeClicks, MakeTheRowCurrentOrToggleIt) {
    const ClickCase& c = GetParam();
    EXPECT_EQ(int(ChooseTreeClick(c.x, c.level, c.singleClick, c.open, c.current)), int(c.action)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Clicks, TreeClicks, testing::ValuesIn(kClickCases));

// With the option a single click on the name just makes the row current, so the double click has
// to toggle it. In the other two cases the single click can toggle already, and a second toggle
// would undo it.
TEST(TreeDoubleClicks, ToggleOnlyWithTheSingleClickOptionOutsideTheIndentation) {
    EXPECT_TRUE(TreeDoubleClickToggles(40, 1, true));
    EXPECT_FALSE(TreeDoubleClickToggles(10, 1, true));
    EXPECT_FALSE(TreeDoubleClickToggles(40, 1, false));
}

// Area 1 stands for a place that is neither the list nor the drive bar. The area is needed beside
// the kind because the same directory is copied when it falls on the list and becomes the new root
// when it falls elsewhere; a drive root becomes the new root even on the list.
struct DropCase {
    const char* what;
    int32_t area;
    int32_t kind;
    int32_t mode;
    TreeDropAction action;
};

// Drag kinds: 0 file, 1 directory, 2 text lines, 3 commands, 5 several
// files, 6 commands of another window; modes: -1 directory, -2 drive root.
const DropCase kDropCases[] = {
    {"on the drive bar", kTreeDropAreaDriveBar, 1, -1, TreeDropAction::kDriveBar},
    {"commands on the list", kTreeDropAreaList, 3, -1, TreeDropAction::kCommandsOnTarget},
    {"commands elsewhere", 1, 3, -1, TreeDropAction::kCommandsOnTarget},
    {"another window's commands", 1, 6, -1, TreeDropAction::kCommandsOnTarget},
    {"several files elsewhere", 1, 5, -4, TreeDropAction::kCopyToTarget},
    {"a directory on the list", kTreeDropAreaList, 1, -1, TreeDropAction::kCopyToTarget},
    {"a file on the list", kTreeDropAreaList, 0, -3, TreeDropAction::kCopyToTarget},
    {"a drive root on the list", kTreeDropAreaList, 1, -2, TreeDropAction::kReRoot},
    {"a directory elsewhere", 1, 1, -1, TreeDropAction::kReRoot},
    {"a file elsewhere", 1, 0, -3, TreeDropAction::kReRoot},
    {"text lines", kTreeDropAreaList, 2, -1, TreeDropAction::kIgnore},
};

class TreeDrops : public testing::TestWithParam<DropCase> {};

TEST_P(TreeDrops, ChooseWhatHappens) {
    const DropCase& c = GetParam();
    EXPECT_EQ(int(ChooseTreeDrop(c.area, c.kind, c.mode)), int(c.action)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Drops, TreeDrops, testing::ValuesIn(kDropCases));

TEST(TreeCascade, StepsRightAndDownAndStaysInsideTheWorkArea) {
    // The values are left, top, width and height: the bottom limit is 30 + 700 = 730, not 700. A
    // 300 by 300 window can therefore stand at most at x = 1000 - 300 = 700 and y = 730 - 300 =
    // 430.
    const CascadeArea area = {0, 30, 1000, 700};
    struct {
        const char* what;
        CascadePoint from;
        CascadePoint expected;
    } const cases[] = {
        {"room to step", {100, 100}, {125, 125}},
        {"at the right edge", {700, 100}, {700, 125}},
        {"at the bottom edge", {100, 430}, {125, 430}},
        {"beyond both edges", {900, 600}, {700, 430}},
    };
    // The axes are limited separately. From {700, 100} a step would give x = 725, which is held at
    // 700, while y still moves to 125. A start beyond the limits, such as {900, 600}, is pulled
    // back to {700, 430}.
    for (const auto& c : cases) {
        const CascadePoint point = CascadeStepFrom(c.from, 300, 300, 25, area);
        EXPECT_EQ(point.x, c.expected.x) << c.what;
        EXPECT_EQ(point.y, c.expected.y) << c.what;
    }
}

}  // namespace
