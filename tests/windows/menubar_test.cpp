// The file windows' menu bar on the configuration: the menus of named sets,
// the bar of each kind of window, which item each code of a bar names and
// what a settings-set choice does, also when the set cannot be read.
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
#include "tests/windows/menubar_parsed_menu.h"
#include "tests/ui/ui_test_support.h"
#include "menus/settings_sets/set_name_dialog.h"
#include "ui/boxes/message_box.h"
#include "ui/input/click_interpreter.h"
#include "ui/menus/menu_text.h"
#include "ui/window/window_list.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/menubar/file_window_menus.h"
#include "windows/menubar/menu_codes.h"
#include "windows/menubar/settings_set_menu.h"

namespace {

using namespace menutest;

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
        // The facts hold pointers to the strings, so the Text objects are named locals that live
        // until the menu text is built. The section prefix is derived from the window type, which
        // keeps the two consistent.
        const MenuBarFacts facts = {kind, type, &full.s, &section.s, &set.s, &layoutName.s, &selectionName.s};
        AutoString text(BuildFileWindowMenuText(facts));
        return Str(text);
    }
};

TEST_F(MenuBarTest, SetMenusListTheSetsOfAPrefixAndCheckTheCurrentOne) {
    // Beta is added before Alpha, yet the menu lists them by name. The prefix ends in a blank, so
    // Directoryless is not one of its sets. The first item carries the separator, an empty current
    // name checks nothing, and a prefix without sets gives an empty menu unless the default is
    // asked for.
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
    // Building the menu must stay a read: it neither creates the default section nor leaves the
    // store locked.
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
    // The bar for search results has neither Path nor Up, so its menus are numbered differently:
    // List is 1 there and 2 in the other bars. Item codes depend on this.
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
    // Up is the fifth menu, hence children[4]. T:\A.ZIP: ends in a colon like a bare drive but
    // still has a parent, so a test of the last character alone would grey it wrongly.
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
        // greyedEntry counts from 1 and i from 0. A value of 0 matches no i + 1, so for search
        // results each type entry must be enabled. The embedded pane greys entry 1, Tree with
        // Directory, although its type is kDirectoryWindow as in the first case.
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
    // Four window types, the save entry and Default come before the first named set, so Wide is
    // children[6].
    EXPECT_EQ(kMenuItemChecked, window->children[6]->flags & kMenuItemChecked);
}

// Every code of a bar names the item the decoded command is the action of.
TEST_F(MenuBarTest, ItemCodesNameTheEntriesTheCommandsActOn) {
    // Wide is added before Narrow, but the layouts are listed by name. Multi-directory windows
    // take their layouts from another prefix, so their single layout Deep puts Filter... at entry
    // 6 instead of 7.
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
    // Each code is resolved twice, as the item in the bar and as the decoded command. If the two
    // disagreed, a click would run another command than the one it names. View entries from 4 on
    // are layout choices: entry 8 is choice 4, which with two layouts is the first selection,
    // Pictures.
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

// A filter that frees itself.
struct ScopedTestFilter {
    // Init and Destroy are tied to the scope, so the filter is also released when a failed
    // assertion leaves the test early.
    FileFilter filter;
    ScopedTestFilter() { filter.Init(); }
    ~ScopedTestFilter() { filter.Destroy(); }
};

TEST_F(MenuBarTest, NamedSelectionsAreLookedUpWhenChosen) {
    {
        ScopedTestFilter saved;
        saved.filter.nameLists.include.Insert(NewStringCopy(Text("*.TXT")));
        CreateConfigSection(Text("SelectionSet Good"));
        saved.filter.Save(Text("SelectionSet Good"));
    }
    AddSection("SelectionSet Bad");
    WriteConfigString(Text("SelectionSet Bad"), Text("Dates"), Text("not dates"));
    const RcString& prefix = GetText(kTextSelectionSetPrefix);
    // Indexes follow the names: Bad is 0, Good is 1, and 2 is past the end. Unreadable and gone
    // are distinct results, and in both cases the filter still has no patterns.
    const struct {
        int32_t index;
        int result;
        int32_t patterns;  // after the load, from an empty filter
    } cases[] = {{0, kNamedSetUnreadable, 0}, {1, kNamedSetLoaded, 1}, {2, kNamedSetGone, 0}};
    for (const auto& c : cases) {
        ScopedTestFilter filter;
        EXPECT_EQ(c.result, LoadNamedFilterHalf(prefix, c.index, filter.filter, false)) << c.index;
        EXPECT_EQ(c.patterns, filter.filter.nameLists.include.Count()) << c.index;
        EXPECT_FALSE(IsConfigLocked());
    }
    // Deleted since the menu was built: its entry now names nothing.
    DeleteConfigSection(Text("SelectionSet Bad"));
    // With Bad deleted, Good has moved to index 0. Index 1 is now past the end and must be
    // reported as gone.
    ScopedTestFilter filter;
    EXPECT_EQ(kNamedSetGone, LoadNamedFilterHalf(prefix, 1, filter.filter, false));
}

// A window whose sets load as the test says; it unlocks the store after a
// read as a real window does.
class SetWindow : public ProbeWindow {
public:
    SetWindow() : ProbeWindow(40, 40, 200, 100, 0) { SetOptionsSection(Text("Directory")); }
    // Records the section and whether it was read under the lock; the store's state and the
    // argument must both say so. On failure it returns 0 with the store still locked, so releasing
    // it is left to the caller. On success it unlocks when told that the lock is held.
    int LoadOptions(const RcString& section, int configLocked) override {
        loads.push_back(Str(section));
        lockedWhileLoading = IsConfigLocked() && configLocked;
        if (!succeed) return 0;
        if (configLocked) UnlockConfig();
        return 1;
    }
    // Counts the calls, so a test can tell whether a box or dialog ran over the window: 0 after a
    // plain load, 1 after a reported failure.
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
    // Entries count from 1 in name order: Alpha, then Beta. The default set follows without a
    // section of its own and loads with an empty section name. Entry 4 is past the end and must
    // load nothing.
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
        // The choice is made on a locked window, here and in the tasks below. The lock is given
        // back before the window is deleted.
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
    // The struct lives on the stack of the test while the task works through a pointer to it, so
    // the test has to see done before it returns.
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
    // Unlocks just what this task still owns. Once the lock has passed to another task the owner
    // differs, and an unlock here would release a lock that someone else holds.
    if (lock.count > 0 && lock.owner == CurrentTask()) lock.Unlock();
    // Set last, after the lock is settled, because the test deletes the window once it sees this.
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
    // The window list is a ring with g_WindowList as its head, so reaching the head again ends the
    // walk.
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        if (link->window->GetTitle().Equals(GetText(kTextBoxTitle))) box = link->window;
    }
    ASSERT_NE(nullptr, box) << "the message box is open";
    EXPECT_EQ(window, box->GetModalOwner() ? box->GetModalOwner() : window);
    EXPECT_FALSE(choice.done) << "the choice waits for the box";
    // SetWindow leaves the store locked on failure, so this shows that ChooseSettingsSet released
    // it before opening the box. Otherwise the lock would be held for as long as the user takes to
    // answer.
    EXPECT_FALSE(IsConfigLocked()) << "unlocked before the message";
    EXPECT_EQ((std::vector<std::string>{"Directory Alpha"}), window->loads);
    // The serial is taken while the box is known to exist. The event may close the box, so the
    // unlock goes by serial and not through the pointer.
    const WindowSerialId serial = box->GetId();
    ASSERT_EQ(box, LockWindowBySerial(serial));
    box->OnEvent(ControlEvent{0, 0, 0, 0});
    UnlockWindowBySerial(serial);
    SetTaskError(0);
    // The rounds are bounded, so a task that never finishes fails the assertion below instead of
    // hanging the run.
    for (int round = 0; round < 20 && !choice.done; ++round) Settle();
    ASSERT_TRUE(choice.done);
    EXPECT_EQ(1, window->afterDialogs);
    window->Delete(1);
}

// Entry 0: the set-name dialog over the window.
struct SavedSet {
    // Tells a cancelled dialog from a callback that never ran, since both leave the section empty.
    bool called = false;
    std::string section;
};
// Global because the completion callback gets the window and the section but no argument of the
// test's own. It has to be reset before each use.
SavedSet g_SavedSet;

void NoteSavedSet(WindowBase&, const RcString& section) {
    g_SavedSet.called = true;
    g_SavedSet.section = Str(section);
}

struct SetNaming {
    SetWindow* window;
    const WindowDescription* description;
    bool done;
};

void NameSetTask(void* argument) {
    auto* naming = static_cast<SetNaming*>(argument);
    naming->window->Lock().Lock();
    ChooseSettingsSet(NoteSavedSet, 0, *naming->window, *naming->description);
    TaskLock& lock = naming->window->Lock();
    if (lock.count > 0 && lock.owner == CurrentTask()) lock.Unlock();
    naming->done = true;
}

TEST_F(MenuBarTest, ChangedSettingsProposeTheSetTheyCameFrom) {
    CreateFileWindowList();
    CreateSettingsSetRing();
    WindowDescription description(kDirectoryWindow, Text("T:\\A"), 0, 0, 1);
    // An empty set name beside a base name stands for settings changed after set A was loaded. The
    // dialog then has to propose A.
    description.setName.Assign(SharedEmptyText());
    description.baseSetName.Assign(Text("A"));
    auto* window = new SetWindow;
    g_SavedSet = SavedSet{};
    SetNaming naming = {window, &description, false};
    CreateTask(NameSetTask, &naming, kTaskOrdinary);
    Settle();
    WindowBase* dialog = nullptr;
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        if (link->window->GetTitle().Equals(GetText(kTextSaveSettingsSetTitle))) dialog = link->window;
    }
    ASSERT_NE(nullptr, dialog) << "the set-name dialog is open";
    {
        AutoString proposed(dialog->GetEditTextById(kSetNameFieldId));
        EXPECT_EQ("A", Str(proposed));
    }
    const WindowSerialId serial = dialog->GetId();
    ASSERT_EQ(dialog, LockWindowBySerial(serial));
    dialog->OnEvent(ControlEvent{0, 0, kSetCloseButtonId, kActionClick});
    // The click may delete the dialog. The comparison uses the pointer value without following it,
    // and the unlock happens just when the serial still finds the same window.
    if (FindWindowBySerial(serial) == dialog) UnlockWindowBySerial(serial);
    SetTaskError(0);
    for (int round = 0; round < 20 && !naming.done; ++round) Settle();
    ASSERT_TRUE(naming.done);
    EXPECT_TRUE(g_SavedSet.called) << "the window still stands";
    EXPECT_EQ("", g_SavedSet.section) << "cancelled";
    window->Delete(1);
    // Taken down in the reverse order of their creation, after the window is gone.
    DestroySettingsSetRing();
    DestroyFileWindowList();
}

}  // namespace
