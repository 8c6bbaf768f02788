// The file windows' menu bar: the path menu's lines and the paths they stand
// for, the menus of named sets, the bar of each kind of window, how item
// codes name the commands of each bar and what a settings-set choice does
// when the set cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "ui/boxes/message_box.h"
#include "ui/menus/menu_text.h"
#include "ui/window/window_list.h"
#include "windows/description/window_description.h"
#include "windows/menubar/file_window_menus.h"
#include "windows/menubar/menu_codes.h"
#include "windows/menubar/path_menu_text.h"
#include "windows/menubar/settings_set_menu.h"

namespace {

constexpr int32_t kFirstDriveIcon = 100;
const char kDriveC[] = "\x15" "C:";
const char kDriveD[] = "\x15" "D: [DATA]";
const char* const kDriveNames[] = {kDriveC, kDriveD};
constexpr PathMenuDrives kTwoDrives = {kDriveNames, 2};
constexpr PathMenuTexts kLineTexts = {"\n\n", "\x0b", "\b"};

int32_t IconOfTestDrive(void*, char letter) { return kFirstDriveIcon + (letter - 'A'); }
constexpr PathMenuIcons kTestIcons = {IconOfTestDrive, nullptr, 'L'};

// One item of a parsed menu, as a test compares it.
struct Item {
    std::string text;
    int32_t icon;
    uint8_t flags;
};
bool operator==(const Item& a, const Item& b) { return a.text == b.text && a.icon == b.icon && a.flags == b.flags; }
std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << "{\"" << item.text << "\", " << item.icon << ", " << int(item.flags) << "}";
}

// A parsed menu-definition text that frees itself.
class ParsedMenu {
public:
    explicit ParsedMenu(const std::string& text) {
        const MenuTextEnv env = {nullptr, nullptr, nullptr};
        status_ = root_.Parse(text.data(), int32_t(text.size()), env);
    }
    ~ParsedMenu() { root_.Free(); }
    const MenuTextItem& Root() const { return root_; }
    int32_t Status() const { return status_; }

private:
    MenuTextItem root_;
    int32_t status_;
};

std::vector<Item> ItemsOf(const MenuTextItem& menu) {
    std::vector<Item> items;
    for (int32_t i = 0; i < menu.childCount; ++i) {
        const MenuTextItem& child = *menu.children[i];
        items.push_back({child.text, child.iconId, child.flags});
    }
    return items;
}

std::vector<std::string> TextsOf(const MenuTextItem& menu) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < menu.childCount; ++i) texts.push_back(menu.children[i]->text);
    return texts;
}

// The text with its control characters visible, for failure messages.
std::string Visible(const std::string& text) {
    std::string shown;
    for (char c : text) {
        if (uint8_t(c) < ' ') {
            shown += "\\x" + std::to_string(int(uint8_t(c)));
        } else {
            shown += c;
        }
    }
    return shown;
}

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

constexpr uint8_t kSeparated = kMenuItemSeparatorBefore;
constexpr uint8_t kIcon = kMenuItemHasIcon;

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
    ASSERT_EQ(3, menu.Root().childCount);
    EXPECT_EQ('D', menu.Root().children[2]->accelKey);
    EXPECT_EQ(0, menu.Root().children[0]->accelKey) << "level lines have no accelerator";
}

TEST(PathMenuText, EachEntryStandsForALevelOrADrive) {
    constexpr PathMenuDrives kNoDrives = {nullptr, 0};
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

// Texts and a configuration store with named sets.
class MenuBarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        BuildTextTable();
        CreateConfigStore();
    }
    void TearDown() override {
        FreeConfigStore();
        WindowTest::TearDown();
    }
    static void AddSection(const std::string& name) {
        CreateConfigSection(Text(name));
        WriteConfigString(Text(name), Text("Key"), Text("1"));
    }
    static std::string SetMenu(const std::string& prefix, const std::string& current, bool withDefault) {
        AutoString text(BuildSettingsSetMenuText(Text(prefix), Text(current), withDefault));
        return Str(text);
    }
    static std::string Bar(MenuBarKind kind, int32_t type, const std::string& path, const std::string& setName,
                           const std::string& layout = "", const std::string& selection = "") {
        Text full(path), section(Str(WindowSectionPrefix(type))), set(setName), layoutName(layout),
            selectionName(selection);
        const MenuBarFacts facts = {kind, type, &full.s, &section.s, &set.s, &layoutName.s, &selectionName.s};
        AutoString text(BuildFileWindowMenuText(facts));
        return Str(text);
    }
};

TEST_F(MenuBarTest, SetMenusListTheSetsOfAPrefixAndCheckTheCurrentOne) {
    AddSection("Directory Beta");
    AddSection("Directory Alpha");
    AddSection("Directoryless");
    AddSection("Other Gamma");
    const struct {
        const char* prefix;
        const char* current;
        bool withDefault;
        std::vector<Item> items;
    } cases[] = {
        {"Directory ", "Beta", false,
         {{"Alpha", kNoMenuIcon, kSeparated}, {"Beta", kNoMenuIcon, kMenuItemChecked}}},
        // The default set is listed without being created.
        {"Directory ", "Default", true,
         {{"Alpha", kNoMenuIcon, kSeparated},
          {"Beta", kNoMenuIcon, 0},
          {"Default", kNoMenuIcon, kMenuItemChecked}}},
        {"Tree ", "", true, {{"Default", kNoMenuIcon, kSeparated}}},
        {"Tree ", "", false, {}},
    };
    for (const auto& c : cases) {
        ParsedMenu menu("Sets\n" + SetMenu(c.prefix, c.current, c.withDefault) + "\n");
        EXPECT_EQ(kMenuTextWellFormed, menu.Status()) << c.prefix;
        EXPECT_EQ(c.items, ItemsOf(menu.Root())) << c.prefix << c.withDefault;
    }
    EXPECT_FALSE(ConfigSectionExists(Text("Directory Default")));
    EXPECT_FALSE(IsConfigLocked());
}

TEST_F(MenuBarTest, AnExistingDefaultSetIsListedOnce) {
    AddSection("Directory Default");
    AddSection("Directory Zeta");
    ParsedMenu menu("Sets\n" + SetMenu("Directory ", "", true) + "\n");
    EXPECT_EQ((std::vector<std::string>{"Default", "Zeta"}), TextsOf(menu.Root()));
}

TEST_F(MenuBarTest, EachKindOfWindowHasItsMenus) {
    const struct {
        MenuBarKind kind;
        int32_t type;
        std::vector<std::string> menus;
    } cases[] = {
        {MenuBarKind::kFull, kDirectoryWindow, {"Path", "List", "View", "Window", "Up"}},
        {MenuBarKind::kFull, kMultiDirectoryWindow, {"Path", "List", "View", "Window", "Up"}},
        {MenuBarKind::kEmbeddedPane, kDirectoryWindow, {"Path", "List", "View", "Window", "Up"}},
        {MenuBarKind::kSearchResult, kSearchResultWindow, {"List", "View", "Window"}},
    };
    for (const auto& c : cases) {
        const std::string text = Bar(c.kind, c.type, "T:\\A", "Default");
        ParsedMenu bar(text);
        EXPECT_EQ(kMenuTextWellFormed, bar.Status()) << c.type << " " << Visible(text);
        EXPECT_EQ(c.menus, TextsOf(bar.Root())) << c.type;
    }
}

TEST_F(MenuBarTest, UpIsGreyedOnABareDrive) {
    const struct {
        const char* path;
        uint8_t upFlags;
    } cases[] = {{"T:", kMenuItemGrayed}, {"T:\\A", 0}, {"T:\\A.ZIP:", 0}};
    for (const auto& c : cases) {
        ParsedMenu bar(Bar(MenuBarKind::kFull, kDirectoryWindow, c.path, "Default"));
        ASSERT_EQ(5, bar.Root().childCount) << c.path;
        EXPECT_EQ(c.upFlags, bar.Root().children[4]->flags) << c.path;
    }
}

TEST_F(MenuBarTest, TheWindowMenuGreysTheWindowsOwnTypeAndChecksItsSet) {
    AddSection("Directory Wide");
    const struct {
        MenuBarKind kind;
        int32_t type;
        int greyedEntry;  // from 1, 0 none
    } cases[] = {
        {MenuBarKind::kFull, kDirectoryWindow, 3},
        {MenuBarKind::kFull, kMultiDirectoryWindow, 2},
        {MenuBarKind::kEmbeddedPane, kDirectoryWindow, 1},
        {MenuBarKind::kSearchResult, kSearchResultWindow, 0},
    };
    for (const auto& c : cases) {
        ParsedMenu bar(Bar(c.kind, c.type, "T:\\A", "Wide"));
        const MenuTextItem* window = MenuItemOfCode(bar.Root(), c.kind == MenuBarKind::kSearchResult ? 3 : 4);
        ASSERT_NE(nullptr, window);
        for (int32_t i = 0; i < kWindowTypeEntries; ++i)
            EXPECT_EQ(i + 1 == c.greyedEntry, (window->children[i]->flags & kMenuItemGrayed) != 0)
                << c.type << " entry " << i + 1;
    }
    ParsedMenu bar(Bar(MenuBarKind::kFull, kDirectoryWindow, "T:\\A", "Wide"));
    const MenuTextItem* window = MenuItemOfCode(bar.Root(), 4);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ((std::vector<std::string>{"Tree with Directory", "Multi-Directory", "Directory", "Tree",
                                        "Save Settings As...", "Default", "Wide"}),
              TextsOf(*window));
    EXPECT_EQ(kMenuItemChecked, window->children[6]->flags & kMenuItemChecked);
}

// Every code of a bar names the item the decoded command is the action of.
TEST_F(MenuBarTest, ItemCodesNameTheEntriesTheCommandsActOn) {
    AddSection("ListViewLayout Wide");
    AddSection("ListViewLayout Narrow");
    AddSection("MultiViewLayout Deep");
    AddSection("SelectionSet Pictures");
    const struct {
        MenuBarKind kind;
        int32_t type;
        int32_t code;
        const char* text;
        MenuCommand command;
    } cases[] = {
        {MenuBarKind::kFull, kDirectoryWindow, 2 + 100 * 1, "Listing to Clipboard", {kListMenu, kListToClipboard}},
        {MenuBarKind::kFull, kDirectoryWindow, 2 + 100 * 4, "Browse...", {kListMenu, kListBrowse}},
        {MenuBarKind::kFull, kDirectoryWindow, 2 + 100 * 9, "Pictures", {kListMenu, kListFirstSelection}},
        {MenuBarKind::kFull, kDirectoryWindow, 3 + 100 * 2, "Information", {kViewMenu, kViewInformation}},
        {MenuBarKind::kFull, kDirectoryWindow, 3 + 100 * 4, "Columns...", {kViewMenu, 4}},
        // Layout choice 1 and 2: the named layouts in name order.
        {MenuBarKind::kFull, kDirectoryWindow, 3 + 100 * 5, "Narrow", {kViewMenu, 5}},
        {MenuBarKind::kFull, kDirectoryWindow, 3 + 100 * 6, "Wide", {kViewMenu, 6}},
        {MenuBarKind::kFull, kDirectoryWindow, 3 + 100 * 7, "Filter...", {kViewMenu, 7}},
        {MenuBarKind::kFull, kDirectoryWindow, 3 + 100 * 8, "Pictures", {kViewMenu, 8}},
        {MenuBarKind::kFull, kMultiDirectoryWindow, 3 + 100 * 5, "Deep", {kViewMenu, 5}},
        {MenuBarKind::kFull, kMultiDirectoryWindow, 3 + 100 * 6, "Filter...", {kViewMenu, 6}},
        {MenuBarKind::kFull, kDirectoryWindow, 4 + 100 * 5, "Save Settings As...", {kWindowMenu, 5}},
        {MenuBarKind::kSearchResult, kSearchResultWindow, 1 + 100 * 4, "Mark All", {kListMenu, kListMarkAll}},
        {MenuBarKind::kSearchResult, kSearchResultWindow, 1 + 100 * 8, "Pictures", {kListMenu, 9}},
        {MenuBarKind::kSearchResult, kSearchResultWindow, 2 + 100 * 3, "Update Directory", {kViewMenu, 3}},
        {MenuBarKind::kEmbeddedPane, kDirectoryWindow, 2 + 100 * 1 + 10000 * 2, "to Editor", {kListMenu, 2}},
        {MenuBarKind::kEmbeddedPane, kDirectoryWindow, 2 + 100 * 2, "Listing to Printer", {kListMenu, 3}},
        {MenuBarKind::kEmbeddedPane, kDirectoryWindow, 2 + 100 * 3, "Browse...", {kListMenu, 4}},
        {MenuBarKind::kEmbeddedPane, kDirectoryWindow, 2 + 100 * 7, "Select...", {kListMenu, 8}},
    };
    for (const auto& c : cases) {
        ParsedMenu bar(Bar(c.kind, c.type, "T:\\A", "Default", "Wide"));
        const MenuTextItem* item = MenuItemOfCode(bar.Root(), c.code);
        ASSERT_NE(nullptr, item) << c.code;
        EXPECT_EQ(c.text, std::string(item->text)) << c.code;
        const MenuCommand command = DecodeMenuCommand(c.code, c.kind);
        EXPECT_EQ(c.command.menu, command.menu) << c.code;
        EXPECT_EQ(c.command.entry, command.entry) << c.code;
    }
    // The display filter's layout is checked.
    ParsedMenu bar(Bar(MenuBarKind::kFull, kDirectoryWindow, "T:\\A", "Default", "Wide"));
    EXPECT_EQ(kMenuItemChecked, MenuItemOfCode(bar.Root(), 3 + 100 * 6)->flags & kMenuItemChecked);
    EXPECT_EQ(0, MenuItemOfCode(bar.Root(), 3 + 100 * 5)->flags & kMenuItemChecked);
}

// A window whose sets load as the test says; it unlocks the store after a
// read as a real window does.
class SetWindow : public ProbeWindow {
public:
    SetWindow() : ProbeWindow(40, 40, 200, 100, 0) { SetOptionsSection(Text("Directory")); }
    int LoadOptions(const RcString& section, int configLocked) override {
        loads.push_back(Str(section));
        lockedWhileLoading = IsConfigLocked() && configLocked;
        if (!succeed) return 0;
        if (configLocked) UnlockConfig();
        return 1;
    }
    int AfterNestedDialog(intptr_t) override {
        ++afterDialogs;
        return 0;
    }
    bool succeed = true;
    bool lockedWhileLoading = false;
    int afterDialogs = 0;
    std::vector<std::string> loads;
};

void NoCompletion(WindowBase&, const RcString&) {}

TEST_F(MenuBarTest, ChoosingASetLoadsItUnderTheConfigurationLock) {
    AddSection("Directory Beta");
    AddSection("Directory Alpha");
    const WindowDescription description(kDirectoryWindow, Text("T:\\A"), 0, 0, 1);
    const struct {
        int32_t entry;
        std::vector<std::string> loads;
    } cases[] = {
        {1, {"Directory Alpha"}},
        {2, {"Directory Beta"}},
        // The default set: the type's defaults.
        {3, {""}},
        {4, {}},
    };
    for (const auto& c : cases) {
        auto* window = new SetWindow;
        window->Lock().Lock();
        ChooseSettingsSet(NoCompletion, c.entry, *window, description);
        EXPECT_EQ(c.loads, window->loads) << c.entry;
        if (!c.loads.empty()) EXPECT_TRUE(window->lockedWhileLoading) << c.entry;
        EXPECT_FALSE(IsConfigLocked()) << c.entry;
        EXPECT_EQ(0, window->afterDialogs) << c.entry;
        window->Lock().Unlock();
        window->Delete(1);
    }
}

// The message box asks from a task of its own, as a window's handler does.
struct SetChoice {
    SetWindow* window;
    const WindowDescription* description;
    int32_t entry;
    bool done;
};

void ChooseSetTask(void* argument) {
    auto* choice = static_cast<SetChoice*>(argument);
    choice->window->Lock().Lock();
    ChooseSettingsSet(NoCompletion, choice->entry, *choice->window, *choice->description);
    // A box over the window hands its lock to the task that closes the box.
    TaskLock& lock = choice->window->Lock();
    if (lock.count > 0 && lock.owner == CurrentTask()) lock.Unlock();
    choice->done = true;
}

TEST_F(MenuBarTest, ASetThatCannotBeReadIsReported) {
    AddSection("Directory Alpha");
    const WindowDescription description(kDirectoryWindow, Text("T:\\A"), 0, 0, 1);
    auto* window = new SetWindow;
    window->succeed = false;
    SetChoice choice = {window, &description, 1, false};
    CreateTask(ChooseSetTask, &choice, kTaskOrdinary);
    Settle();
    WindowBase* box = nullptr;
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        if (link->window->GetTitle().Equals(GetText(kTextBoxTitle))) box = link->window;
    }
    ASSERT_NE(nullptr, box) << "the message box is open";
    EXPECT_EQ(window, box->GetModalOwner() ? box->GetModalOwner() : window);
    EXPECT_FALSE(choice.done) << "the choice waits for the box";
    EXPECT_FALSE(IsConfigLocked()) << "unlocked before the message";
    EXPECT_EQ((std::vector<std::string>{"Directory Alpha"}), window->loads);
    const WindowSerialId serial = box->GetId();
    ASSERT_EQ(box, LockWindowBySerial(serial));
    box->OnEvent(ControlEvent{0, 0, 0, 0});
    UnlockWindowBySerial(serial);
    SetTaskError(0);
    for (int round = 0; round < 20 && !choice.done; ++round) Settle();
    ASSERT_TRUE(choice.done);
    EXPECT_EQ(1, window->afterDialogs);
    window->Delete(1);
}

}  // namespace
