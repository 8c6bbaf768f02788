// The path menu's lines and the paths they stand for, and how the item
// codes of each kind of file-window bar name its commands. Windows-free:
// built for the target and for the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/windows/menubar_parsed_menu.h"
#include "windows/menubar/menu_codes.h"
#include "windows/menubar/path_menu_text.h"

namespace {

using namespace menutest;

constexpr int32_t kFirstDriveIcon = 100;
// The literal is split because a hex escape takes every hex digit that follows it: C and D are hex
// digits and would become part of the escape.
const char kDriveC[] = "\x15" "C:";
const char kDriveD[] = "\x15" "D: [DATA]";
const char* const kDriveNames[] = {kDriveC, kDriveD};
constexpr PathMenuDrives kTwoDrives = {kDriveNames, 2};
constexpr PathMenuTexts kLineTexts = {"\n\n", "\x0b", "\b"};

int32_t IconOfTestDrive(void*, char letter) { return kFirstDriveIcon + (letter - 'A'); }
constexpr PathMenuIcons kTestIcons = {IconOfTestDrive, nullptr, 'L'};

// Composes twice. The first call, with a null buffer and room 0, reports the length; the second
// gets one byte more for the terminator, which the resize then drops. Both calls must use the same
// arguments, or the length would not fit the text.
std::string ComposedPathMenu(const char* path) {
    const int32_t length = ComposePathMenuText(path, kLineTexts, kTestIcons, kTwoDrives, nullptr, 0);
    std::string text(size_t(length) + 1, '\0');
    ComposePathMenuText(path, kLineTexts, kTestIcons, kTwoDrives, &text[0], length + 1);
    text.resize(size_t(length));
    return text;
}

std::string EntryPath(const char* path, int32_t entry, const PathMenuDrives& drives) {
    char buffer[64];
    const int32_t length = ComposePathMenuEntryPath(path, entry, drives, buffer, sizeof buffer);
    return std::string(buffer, size_t(length));
}


// The levels are the directories above the current one: C:\A\P.ZIP:\SUB has lines for C:, A and
// P.ZIP: but none for SUB. Level names are padded with blanks to 9 characters; disk.vel: fills
// them exactly. When there are levels, the first drive carries the separator that divides them
// from the drives.
TEST(PathMenuText, ListsEachLevelThenTheDrives) {
    const Item driveC = {"C:", kFirstDriveIcon + 2, kIcon};
    const Item driveD = {"D: [DATA]", kFirstDriveIcon + 3, kIcon};
    const Item firstDriveC = {"C:", kFirstDriveIcon + 2, kIcon | kSeparated};
    const struct {
        const char* path;
        std::vector<Item> items;
    } cases[] = {
        // The root directory itself has no line.
        {"C:\\", {{"C:       ", kFirstDriveIcon + 2, kIcon}, firstDriveC, driveD}},
        {"C:\\A\\P.ZIP:\\SUB",
         {{"C:       ", kFirstDriveIcon + 2, kIcon},
          {"A        ", kPathMenuFolderIcon, kIcon},
          {"P.ZIP:   ", kPathMenuArchiveIcon, kIcon},
          firstDriveC,
          driveD}},
        // A disk image by the last letter of its extension, in either case.
        {"D:\\IMG\\disk.vel:\\X", {{"D:       ", kFirstDriveIcon + 3, kIcon},
                                   {"IMG      ", kPathMenuFolderIcon, kIcon},
                                   {"disk.vel:", kPathMenuDiskImageIcon, kIcon},
                                   firstDriveC,
                                   driveD}},
        // Longer levels are not cut; a bare drive has no levels and no
        // separator.
        {"C:\\A LONG DIRECTORY\\B", {{"C:       ", kFirstDriveIcon + 2, kIcon},
                                     {"A LONG DIRECTORY", kPathMenuFolderIcon, kIcon},
                                     firstDriveC,
                                     driveD}},
        {"C:", {driveC, driveD}},
    };
    constexpr PathMenuDrives kNoDrives = {nullptr, 0};
    for (const auto& c : cases) {
        // Parsing needs a menu around the lines: the first line becomes the root and the composed
        // lines its children.
        ParsedMenu menu("Path\n" + ComposedPathMenu(c.path) + "\n");
        EXPECT_EQ(kMenuTextWellFormed, menu.Status()) << c.path;
        EXPECT_EQ(c.items, ItemsOf(menu.Root())) << c.path;
    }
    // Without drives no separator is left hanging at the end.
    char buffer[64];
    ComposePathMenuText("C:\\A\\B", kLineTexts, kTestIcons, kNoDrives, buffer, sizeof buffer);
    ParsedMenu menu("Path\n" + std::string(buffer) + "\n");
    EXPECT_EQ(kMenuTextWellFormed, menu.Status());
    EXPECT_EQ((std::vector<std::string>{"C:       ", "A        "}), TextsOf(menu.Root()));
}

TEST(PathMenuText, DriveLinesTakeTheirLetterAsAccelerator) {
    ParsedMenu menu("Path\n" + ComposedPathMenu("C:\\") + "\n");
    // There are one level line and two drive lines, so children[0] is the level C: and children[2]
    // the drive D:. The count is asserted first because the next lines index the children.
    ASSERT_EQ(3, menu.Root().childCount);
    EXPECT_EQ('D', menu.Root().children[2]->accelKey);
    EXPECT_EQ(0, menu.Root().children[0]->accelKey) << "level lines have no accelerator";
}

TEST(PathMenuText, EachEntryStandsForALevelOrADrive) {
    constexpr PathMenuDrives kNoDrives = {nullptr, 0};
    // Entries count from 1, levels first and drives after them. With three levels above SUB,
    // entries 4 and 5 are the drives, and the name D: [DATA] yields the bare D:. An entry past
    // both, such as 7 for E:\X with one level and two drives, falls back to the drive of the path.
    const struct {
        const char* path;
        int32_t entry;
        const PathMenuDrives& drives;
        const char* expected;
    } cases[] = {
        {"C:\\A\\P.ZIP:\\SUB", 1, kTwoDrives, "C:"},
        {"C:\\A\\P.ZIP:\\SUB", 2, kTwoDrives, "C:\\A"},
        {"C:\\A\\P.ZIP:\\SUB", 3, kTwoDrives, "C:\\A\\P.ZIP:"},
        {"C:\\A\\P.ZIP:\\SUB", 4, kTwoDrives, "C:"},
        {"C:\\A\\P.ZIP:\\SUB", 5, kTwoDrives, "D:"},
        {"C:\\", 1, kTwoDrives, "C:"},
        {"C:\\", 3, kTwoDrives, "D:"},
        // The drive list changed since the menu was built.
        {"E:\\X", 2, kNoDrives, "E:"},
        {"E:\\X", 7, kTwoDrives, "E:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, EntryPath(c.path, c.entry, c.drives)) << c.path << " entry " << c.entry;
}

TEST(MenuCodes, EachBarsCodesNameTheFullBarsCommands) {
    // A code is menu + 100 * entry + 10000 * submenu entry, numbered as in the bar shown. Search
    // results have no path menu, so menu 1 is the list menu there, and without the browse entry
    // 401 marks all where the full bar has 502. In the embedded pane 10102 and 20102 both lie
    // below entry 1, so later list entries have lower numbers: 202 is the printer, the third
    // command.
    const struct {
        MenuBarKind kind;
        int32_t code;
        MenuCommand expected;
    } cases[] = {
        {MenuBarKind::kFull, 1 + 100 * 3, {kPathMenu, 3}},
        {MenuBarKind::kFull, 2 + 100 * 5, {kListMenu, kListMarkAll}},
        {MenuBarKind::kFull, 3 + 100 * 4, {kViewMenu, kViewFirstLayoutMenuChoice}},
        {MenuBarKind::kFull, 5, {kUpMenu, 0}},
        // Search results: no path menu, no browse entry.
        {MenuBarKind::kSearchResult, 1 + 100 * 3, {kListMenu, kListToPrinter}},
        {MenuBarKind::kSearchResult, 1 + 100 * 4, {kListMenu, kListMarkAll}},
        {MenuBarKind::kSearchResult, 1 + 100 * 8, {kListMenu, kListFirstSelection}},
        {MenuBarKind::kSearchResult, 2 + 100 * 4, {kViewMenu, 4}},
        {MenuBarKind::kSearchResult, 3 + 100 * 5, {kWindowMenu, kWindowFirstSettingsSet}},
        // The embedded pane: the listing entries in a submenu of entry 1.
        {MenuBarKind::kEmbeddedPane, 2 + 100 * 1 + 10000 * 1, {kListMenu, kListToClipboard}},
        {MenuBarKind::kEmbeddedPane, 2 + 100 * 1 + 10000 * 2, {kListMenu, kListToEditor}},
        {MenuBarKind::kEmbeddedPane, 2 + 100 * 2, {kListMenu, kListToPrinter}},
        {MenuBarKind::kEmbeddedPane, 2 + 100 * 3, {kListMenu, kListBrowse}},
        {MenuBarKind::kEmbeddedPane, 3 + 100 * 2, {kViewMenu, kViewInformation}},
        {MenuBarKind::kEmbeddedPane, 1 + 100 * 2, {kPathMenu, 2}},
    };
    for (const auto& c : cases) {
        const MenuCommand command = DecodeMenuCommand(c.code, c.kind);
        EXPECT_EQ(c.expected.menu, command.menu) << c.code;
        EXPECT_EQ(c.expected.entry, command.entry) << c.code;
    }
}

TEST(MenuCodes, LayoutChoicesFollowTheNamedLayouts) {
    // With n layouts, choice 0 is the column dialog, 1 to n are the layouts, n + 1 is the file-set
    // dialog and higher ones are selections with index choice - n - 2. For n = 2, choice 6 is
    // selection 2; for n = 0, the file-set dialog is already choice 1.
    const struct {
        int32_t choice;
        int32_t layouts;
        LayoutMenuChoiceKind kind;
        int32_t index;
    } cases[] = {
        {0, 2, LayoutMenuChoiceKind::kColumnDialog, 0},   {1, 2, LayoutMenuChoiceKind::kNamedLayout, 0},
        {2, 2, LayoutMenuChoiceKind::kNamedLayout, 1},    {3, 2, LayoutMenuChoiceKind::kFileSetDialog, 0},
        {4, 2, LayoutMenuChoiceKind::kNamedSelection, 0}, {6, 2, LayoutMenuChoiceKind::kNamedSelection, 2},
        {1, 0, LayoutMenuChoiceKind::kFileSetDialog, 0},  {2, 0, LayoutMenuChoiceKind::kNamedSelection, 0},
    };
    for (const auto& c : cases) {
        const LayoutMenuChoice choice = ClassifyLayoutMenuChoice(c.choice, c.layouts);
        EXPECT_EQ(int(c.kind), int(choice.kind)) << c.choice << " of " << c.layouts;
        EXPECT_EQ(c.index, choice.index) << c.choice << " of " << c.layouts;
    }
}

}  // namespace
