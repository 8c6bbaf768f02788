// Menu trees and definitions in the program: copies, merges into context
// menus, the clipboard, the configuration form through the real store, and
// the definitions read at start (defaults, repairs and their one message)
// and written at exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/text_table.h"
#include "menus/trees/menu_clipboard.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_definitions_module.h"
#include "menus/trees/menu_name_text.h"
#include "menus/trees/menu_tree.h"
#include "tests/menus/menu_node_checks.h"
#include "tests/support/string_helpers.h"

namespace {

// Checks menu trees, definitions and the menu clipboard against the real configuration store in
// memory. The fixture gives a test a fresh task system, store, definition list and clipboard, and
// turns error boxes into a list of text ids. Tests build trees node by node and compare them, the
// definition names or the whole store as text, so order and shown rows count as well as content.
// Reading and saving are steered by global flags that have to be set before the call they are
// meant for.
std::vector<int> g_Messages;

void RecordMessage(int textId, int) { g_Messages.push_back(textId); }

class MenuTreesTest : public testing::Test {
protected:
    void SetUp() override {
        // Googletest makes a new fixture object for each test, so the flag is static: memory is
        // started once per process and stays up for the tests that follow.
        static bool memoryStarted = false;
        if (!memoryStarted) {
            InitMemory();
            memoryStarted = true;
        }
        ResetFoundationUpcalls();
        g_Upcalls.showErrorBox1 = RecordMessage;
        g_Messages.clear();
        SetTaskError(0);
        StartTaskSystem();
        CreateConfigStore();
        g_NoStoredConfig = 1;
        LoadCommandDefaults();
        g_NoStoredConfig = 0;
        // Put back to its starting value, so that what a test saves does not depend on the tests
        // run before it.
        g_SaveGeneration = 0;
        CreateMenuDefinitionList();
        CreateMenuClipboard();
    }
    void TearDown() override {
        // Taken down against the order of SetUp: the definitions go while the store still exists,
        // and the store before the task system.
        DestroyMenuClipboard();
        // Ends what a test read without writing it.
        SaveConfigChosen = 0;
        SaveMenuDefinitions();
        DestroyMenuDefinitionList();
        // Taken by reference, so the table itself gets the nulls and keeps no pointer to a deleted
        // command for the next SetUp.
        for (Command*& entry : CommandDefaults) {
            delete entry;
            entry = nullptr;
        }
        FreeConfigStore();
        SaveConfigChosen = 0;
        StopTaskSystem();
        ResetFoundationUpcalls();
    }

    static Command* NewCommand(int32_t kind) {
        return new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                           CommandArguments{SharedEmptyText()});
    }
    // Appends a folder or command node under the last node of depth - 1.
    static MenuNode* Add(MenuTree* tree, int32_t depth, const char* folder, bool shown, int32_t kind = 4) {
        MenuNode* parent = nullptr;
        // Searching backwards finds the nearest node one level up, which is the parent in a list
        // kept in depth-first order: after Tools, a command and Closed, a node of depth 3 goes
        // under Closed. Such a node must exist, because the parent is dereferenced below; depth
        // therefore starts at 1.
        for (int32_t i = tree->NodeCount() - 1; i >= 0 && !parent; --i) {
            if (tree->NodeAt(i)->depth == depth - 1) parent = tree->NodeAt(i);
        }
        // A null folder name asks for a command node, and only then does kind matter. Folders
        // start without an icon; a test that wants one sets it on the returned node.
        MenuNode* node = folder ? NewFolderNode(parent, Text(folder), kNoNodeIcon) : NewCommandNode(parent, NewCommand(kind));
        tree->AppendNode(node, shown);
        parent->lastChild = node;
        return node;
    }
    // "F0:\ F1:A C2" with '*' after shown rows.
    static std::string Describe(const MenuTree& tree) {
        // Walks the nodes with one cursor on the shown rows, which moves on only when a row is the
        // very same node. Rows therefore have to follow the order of the nodes: one out of place
        // would stop the cursor, and the nodes after it would lose their '*' and fail the
        // comparison.
        std::string text;
        int32_t row = 0;
        for (int32_t i = 0; i < tree.NodeCount(); ++i) {
            const MenuNode* node = tree.NodeAt(i);
            const bool shown = row < tree.RowCount() && tree.RowAt(row) == node;
            if (shown) ++row;
            if (!text.empty()) text += ' ';
            text += (node->IsFolder() ? "F" : "C") + std::to_string(node->depth) + (shown ? "*" : "");
            if (node->IsFolder()) text += ":" + Str(*node->name);
        }
        return text;
    }
    static std::vector<std::string> DefinitionNames() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < g_MenuDefinitions.Count(); ++i)
            names.push_back(Str(static_cast<MenuDefinition*>(g_MenuDefinitions.GetAt(i))->name));
        return names;
    }
    static void SetValue(const std::string& section, const std::string& key, const std::string& value) {
        SortedVector* pairs = FindConfigSection(Text(section));
        if (!pairs) pairs = CreateConfigSection(Text(section));
        SetConfigPair(pairs, Text(key), Text(value));
    }
};

TEST_F(MenuTreesTest, ATreeSavedLoadsBackWithItsShownRowsAndLeavesNoEntrySections) {
    MenuTree tree(&g_MenuEditorModified, Text("Menu"));
    Add(&tree, 1, "Tools", true);
    Add(&tree, 2, nullptr, true, 8);
    Add(&tree, 2, "Closed", true)->iconId = 9022;
    Add(&tree, 3, nullptr, false, 9);
    Add(&tree, 1, nullptr, true, 0);
    const std::string shape = Describe(tree);
    ASSERT_EQ("F0*:\\ F1*:Tools C2* F2*:Closed C3 C1*", shape);

    Text section("Saved Tree");
    CreateConfigSection(section);
    // The first save takes tree number 0 and gives each node a section named by that number and
    // its index, the root being 0. Tools is "MenuEntry0 1" and Closed, the fourth node,
    // "MenuEntry0 3".
    tree.Save(section);
    // A folder without icon writes no icon key.
    EXPECT_EQ(nullptr, FindConfigValue(Text("MenuEntry0 1"), Text("Icon")));
    EXPECT_EQ("9022", Str(*FindConfigValue(Text("MenuEntry0 3"), Text("Icon"))));
    tree.Save(section);
    EXPECT_EQ("1", Str(*FindConfigValue(section, Text("TreeNumber")))) << "a second save takes a new number";

    MenuTree loaded(&g_MenuEditorModified, Text("Menu"));
    // Cleared after both saves, so a value other than zero at the end can only come from loading.
    g_ConfigModified = 0;
    // Starts as true, so the check below also shows that Load clears it for a sound tree.
    bool repaired = true;
    ASSERT_TRUE(loaded.Load(section, &repaired));
    EXPECT_FALSE(repaired);
    EXPECT_EQ(shape, Describe(loaded));
    EXPECT_EQ(9022, loaded.NodeAt(3)->iconId);
    EXPECT_EQ(kNoNodeIcon, loaded.NodeAt(1)->iconId);
    EXPECT_EQ(8, loaded.NodeAt(2)->command->kind);
    ExpectNodesLinked(loaded.nodes);
    // Loading takes the entry sections out of the store. The tree has six nodes, so 0 to 5 under
    // number 1, the number of the second save, must be gone.
    for (int32_t i = 0; i < tree.NodeCount(); ++i)
        EXPECT_FALSE(ConfigSectionExists(Text("MenuEntry1 " + std::to_string(i)))) << i;
    EXPECT_EQ(0, g_ConfigModified) << "reading marks nothing changed";
}

TEST_F(MenuTreesTest, ADamagedTreeKeepsWhatCanBeRead) {
    Text section("Tree");
    SetValue("Tree", "TreeNumber", "7");
    SetValue("Tree", "Entries", "4");
    // Each row holds Shown, Folder and Depth, then one more key and its value. Three nodes come
    // out of the four entries: the root, the folder with its name cut from 65 to 64 characters,
    // and the last command. That one asks for depth 4, but the folder at depth 1 is the last node
    // kept before it, so it lands at depth 2.
    const char* entries[][5] = {
        {"Yes", "Yes", "0", "Name", "\\"},
        {"Yes", "Yes", "1", "Name", "A folder name of sixty-five characters, one more than allowed!!!!"},
        {"Yes", "No", "3", "Kind", "99"},  // refused: no such kind
        {"Yes", "No", "4", "Kind", "8"},   // too deep: lifted under the folder
    };
    for (int i = 0; i < 4; ++i) {
        const std::string entry = "MenuEntry7 " + std::to_string(i);
        SetValue(entry, "Shown", entries[i][0]);
        SetValue(entry, "Folder", entries[i][1]);
        SetValue(entry, "Depth", entries[i][2]);
        SetValue(entry, entries[i][3], entries[i][4]);
        if (std::string(entries[i][3]) == "Kind") SetValue(entry, "Icon", "9008");
    }
    MenuTree tree(&g_MenuEditorModified, Text("Menu"));
    bool repaired = false;
    ASSERT_TRUE(tree.Load(section, &repaired));
    EXPECT_TRUE(repaired);
    EXPECT_EQ("F0*:\\ F1*:A folder name of sixty-five characters, one more than allowed!!! C2*", Describe(tree));
    EXPECT_EQ(64, tree.NodeAt(1)->name->GetLength());
    ExpectNodesLinked(tree.nodes);

    // Without a count nothing is read: the root alone.
    MenuTree empty(&g_MenuEditorModified, Text("Menu"));
    EXPECT_FALSE(empty.Load(Text("No Tree"), &repaired));
    EXPECT_EQ("F0*:\\", Describe(empty));
}

TEST_F(MenuTreesTest, AssignCopiesNodesShownRowsAndLinks) {
    MenuTree source(&g_MenuEditorModified, Text("Menu"));
    Add(&source, 1, "A", true);
    Add(&source, 2, nullptr, false);
    Add(&source, 2, "B", false);
    Add(&source, 1, nullptr, true);
    MenuTree copy(&g_MenuEditorModified, Text("Menu"));
    // Assign has to replace this node: were it kept, the two descriptions would differ.
    Add(&copy, 1, nullptr, true);
    copy.Assign(source);
    EXPECT_EQ(Describe(source), Describe(copy));
    // Equal text at different addresses: nodes and names are copies of their own, so each tree can
    // be changed or freed without the other.
    EXPECT_NE(source.NodeAt(1), copy.NodeAt(1));
    EXPECT_NE(source.NodeAt(1)->name, copy.NodeAt(1)->name);
    ExpectNodesLinked(copy.nodes);
}

TEST_F(MenuTreesTest, EntriesAreAppendedInFrontLeavingTheRootsLastChild) {
    MenuDefinition definition(Text("Mine"));
    MenuNode* folder = NewFolderNode(definition.tree.Root(), Text("Sub"), kNoNodeIcon);
    definition.tree.AppendNode(folder, true);
    definition.tree.Root()->lastChild = folder;
    Add(&definition.tree, 2, nullptr, false, 8);
    Add(&definition.tree, 2, nullptr, false, 9);

    CountedList* target = NewRootNodeList();
    MenuNode* old = NewCommandNode(MenuNodeAt(target, 0), NewCommand(4));
    target->InsertAt(old, 1);
    MenuNodeAt(target, 0)->lastChild = old;
    // The entries go in right behind the root and push the old command from index 1 to 4. It is
    // still the last node of depth 1, so the root's last-child link must not move to the inserted
    // folder. The two commands are merged although their rows are hidden.
    definition.AppendEntriesTo(target);
    ASSERT_EQ(5, target->Count());
    const int32_t depths[] = {0, 1, 2, 2, 1};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(depths[i], MenuNodeAt(target, i)->depth) << i;
    EXPECT_EQ(old, MenuNodeAt(target, 4));
    EXPECT_EQ(old, MenuNodeAt(target, 0)->lastChild);
    EXPECT_EQ(MenuNodeAt(target, 3), MenuNodeAt(target, 1)->lastChild);
    EXPECT_EQ(MenuNodeAt(target, 1), MenuNodeAt(target, 2)->parent);
    DeleteMenuNodeList(target);
}

TEST_F(MenuTreesTest, AMenuWhoseMasksBothMatchAppendsOnce) {
    MenuDefinition definition(Text("Texts"));
    definition.AddMask(Text("*.TXT"));
    definition.AddMask(Text("*.*"));
    definition.AddMask(Text("*.TXT"));
    EXPECT_EQ(2, definition.masks.Count());
    definition.AddCommand(NewCommand(7));
    EXPECT_EQ(definition.tree.NodeAt(1), definition.tree.Root()->lastChild);
    EXPECT_EQ(2, definition.tree.RowCount());
    CountedList* target = NewRootNodeList();
    FileNameString name;
    name.InitCStr("A.TXT", kCaseInsensitive);
    // The name fits both "*.TXT" and "*.*", yet the single command is added once: the list grows
    // from the root alone to two nodes. README has no dot, fits neither mask and leaves the list
    // alone.
    EXPECT_TRUE(definition.AppendIfMatch(target, name));
    EXPECT_EQ(2, target->Count());
    FileNameString other;
    other.InitCStr("README", kCaseInsensitive);
    EXPECT_FALSE(definition.AppendIfMatch(target, other));
    EXPECT_EQ(2, target->Count());
    name.Release();
    other.Release();
    DeleteMenuNodeList(target);
}

TEST_F(MenuTreesTest, TheClipboardGivesCopiesWithDepthsFromZero) {
    MenuTree tree(&g_MenuEditorModified, Text("Menu"));
    Add(&tree, 1, "A", true);
    Add(&tree, 2, "B", true);
    Add(&tree, 3, "Deep", true);
    Add(&tree, 4, nullptr, true);
    Add(&tree, 4, nullptr, true);
    // Index 3 is Deep, at depth 3, with two commands below it at depth 4. The clipboard keeps
    // these depths as they are; CopyItems takes 3 off each, giving 0, 1 and 1. The list it returns
    // belongs to the caller, who deletes it.
    g_MenuClipboard->SetItems(CopyMenuSubtree(tree.nodes, 3, false));
    EXPECT_EQ(3, MenuNodeAt(g_MenuClipboard->items, 0)->depth);
    CountedList* copy = g_MenuClipboard->CopyItems();
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(3, copy->Count());
    EXPECT_EQ(0, MenuNodeAt(copy, 0)->depth);
    EXPECT_EQ(1, MenuNodeAt(copy, 1)->depth);
    EXPECT_EQ(1, MenuNodeAt(copy, 2)->depth);
    ExpectNodesLinked(*copy);
    DeleteMenuNodeList(copy);

    CopyCommandToMenuClipboard(NewCommand(19));
    ASSERT_FALSE(g_MenuClipboard->IsEmpty());
    EXPECT_EQ(1, g_MenuClipboard->items->Count());
    EXPECT_EQ(19, MenuNodeAt(g_MenuClipboard->items, 0)->command->kind);
}

TEST_F(MenuTreesTest, BuiltinNamesInEitherLanguage) {
    EXPECT_EQ(1, FindBuiltinMenuName(Text("Files")));
    EXPECT_EQ(3, FindBuiltinMenuName(Text("Hauptmen\xFC")));
    EXPECT_EQ(0, FindBuiltinMenuName(Text("files")));
    EXPECT_EQ(6, FindBuiltinMenuName(GetText(1267)));
}

TEST_F(MenuTreesTest, NewMenuNamesTrimmedAndNotTakenYet) {
    InsertMenuDefinition(new MenuDefinition(Text("Notes")));
    RcString trimmed;
    // The check reports no fault although Notes exists: it trims and judges the text alone.
    // Whether a name is in use is a separate question, asked with the trimmed text.
    EXPECT_EQ(MenuNameFault::kNone, CheckMenuNameText(Text("  Notes "), &trimmed));
    EXPECT_EQ("Notes", Str(trimmed));
    EXPECT_TRUE(IsMenuNameTaken(trimmed));
    trimmed.Release();
    // The German name of a built-in menu counts as taken too, though this test inserts only Notes.
    // Upper and lower case are told apart.
    EXPECT_TRUE(IsMenuNameTaken(Text("Verzeichnisse")));
    EXPECT_FALSE(IsMenuNameTaken(Text("notes")));
    EXPECT_EQ(MenuNameFault::kBadMaskCharacter, CheckMenuMaskText(Text(" a<b "), &trimmed));
    EXPECT_EQ("a<b", Str(trimmed));
    trimmed.Release();
    EXPECT_EQ(MenuNameFault::kTooLong, CheckFolderNameText(Text(std::string(65, 'x')), nullptr));
}

TEST_F(MenuTreesTest, ANewConfigurationStartsWithTheDefaultMenus) {
    DestroyMenuDefinitionList();
    g_StartWithoutConfig = 1;
    ReadMenuDefinitionsAtStart();
    g_StartWithoutConfig = 0;
    EXPECT_EQ(12, g_MenuDefinitions.Count());
    for (int32_t number = 1; number <= kBuiltinMenuCount; ++number)
        EXPECT_NE(nullptr, FindBuiltinMenuDefinition(number)) << number;
    const MenuDefinition* taskbar = FindBuiltinMenuDefinition(kBuiltinTaskbar);
    ASSERT_EQ(2, taskbar->tree.NodeCount());
    const Command* execute = taskbar->tree.NodeAt(1)->command;
    EXPECT_EQ(kCommandExecute, execute->kind);
    EXPECT_EQ(9032, execute->iconId);
    EXPECT_EQ("Command &Prompt", Str(execute->name)) << "no control byte for the configuration file";
    EXPECT_EQ(14, FindBuiltinMenuDefinition(kBuiltinDirectories)->tree.NodeCount());
    const MenuDefinition* images = FindMenuDefinition(GetText(1285));
    ASSERT_NE(nullptr, images);
    EXPECT_EQ(2, images->masks.Count());
    EXPECT_EQ(10, images->tree.NodeAt(2)->command->parameters.Count());
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(MenuTreesTest, AConfigurationWithoutMenusStartsWithTheDefaultsSilently) {
    DestroyMenuDefinitionList();
    // Here the flag for a start without configuration stays down and the store simply has no menu
    // sections. That is no damage, so no message comes; a menu section that has lost its count
    // does bring one, as the damage cases below show.
    ReadMenuDefinitionsAtStart();
    EXPECT_EQ(12, g_MenuDefinitions.Count());
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(MenuTreesTest, SavedMenusReadByANewStartAndSavedAgainAreTheSame) {
    DestroyMenuDefinitionList();
    g_StartWithoutConfig = 1;
    ReadMenuDefinitionsAtStart();
    g_StartWithoutConfig = 0;
    auto* mine = new MenuDefinition(Text("Notes"));
    mine->AddMask(Text("*.TXT"));
    MenuNode* folder = NewFolderNode(mine->tree.Root(), Text("&Sub"), 9022);
    mine->tree.AppendNode(folder, true);
    mine->tree.Root()->lastChild = folder;
    InsertMenuDefinition(mine);
    SaveConfigChosen = 1;
    SaveMenuDefinitions();
    const std::string first = ConfigStoreText();

    // Gives the second save the same starting point as the first, so that the two store texts can
    // be compared whole.
    g_SaveGeneration = 0;
    ReadMenuDefinitionsAtStart();
    EXPECT_TRUE(g_Messages.empty());
    EXPECT_EQ(13, g_MenuDefinitions.Count());
    EXPECT_EQ("[MenuDefinitions]\nCount=13\n", ConfigStoreText()) << "the definitions' sections are read away";
    SaveMenuDefinitions();
    EXPECT_EQ(first, ConfigStoreText());
    // TearDown saves and destroys a definition list once more, so one is put in place after the
    // save above.
    CreateMenuDefinitionList();
}

TEST_F(MenuTreesTest, AnEndBeforeTheMenusWereReadLeavesTheStoredOnesAlone) {
    SetValue("MenuDefinitions", "Count", "1");
    SetValue("MenuDefinition0", "Name", "Mine");
    SaveConfigChosen = 1;
    // Saving is chosen, but no menus were read in this run, so the list in memory says nothing
    // about the stored ones and must not replace them. The expected text is in the store's sorted
    // order, not the order of the calls above.
    SaveMenuDefinitions();
    EXPECT_EQ("[MenuDefinition0]\nName=Mine\n[MenuDefinitions]\nCount=1\n", ConfigStoreText());
}

// One way to damage a store that was just saved with the default menus. The names are expected in
// the order of the list, and the number of messages is 0 or 1 however much had to be repaired.
struct DamageCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> changes;  // "section/key" = value; empty value deletes
    std::vector<std::string> expected;
    size_t messages;
};

TEST_F(MenuTreesTest, ADamagedConfigurationKeepsItsMenusWithOneMessage) {
    const std::vector<std::string> defaults = {"ARJ Archives", "Archives",     "Control Window", "Directories",
                                               "Disk Images",  "Files",        "LHA Archives",   "Main Menu",
                                               "RAR Archives", "Taskbar",      "The 6th Menu",   "ZIP Archives"};
    // The section numbers follow the sorted default names: 0 is ARJ Archives, 5 Files, 11 ZIP
    // Archives. A built-in menu that is lost comes back from the defaults, as Files does after its
    // renaming. Other menus do not: with definition 0 renamed to Archives, ARJ Archives is gone
    // and the second Archives becomes "Archives 2", and without section 11 the list ends at eleven
    // menus.
    const std::vector<DamageCase> cases = {
        {"as saved", {}, defaults, 0},
        {"the count missing: all defaults", {{"MenuDefinitions/Count", ""}}, defaults, 1},
        // Definition 5 is Files: renamed, it is no built-in menu any more.
        {"a built-in menu renamed: taken from the defaults, the menu kept",
         {{"MenuDefinition5/Name", "Old Files"}},
         {"ARJ Archives", "Archives", "Control Window", "Directories", "Disk Images", "Files", "LHA Archives",
          "Main Menu", "Old Files", "RAR Archives", "Taskbar", "The 6th Menu", "ZIP Archives"},
         1},
        {"a repeated name numbered", {{"MenuDefinition0/Name", "Archives"}},
         {"Archives", "Archives 2", "Control Window", "Directories", "Disk Images", "Files", "LHA Archives",
          "Main Menu", "RAR Archives", "Taskbar", "The 6th Menu", "ZIP Archives"},
         1},
        {"a definition's section missing ends the walk", {{"MenuDefinition11/", ""}},
         {"ARJ Archives", "Archives", "Control Window", "Directories", "Disk Images", "Files", "LHA Archives",
          "Main Menu", "RAR Archives", "Taskbar", "The 6th Menu"},
         1},
    };
    for (const DamageCase& test : cases) {
        DestroyMenuDefinitionList();
        FreeConfigStore();
        CreateConfigStore();
        g_Messages.clear();
        g_StartWithoutConfig = 1;
        ReadMenuDefinitionsAtStart();
        g_StartWithoutConfig = 0;
        SaveConfigChosen = 1;
        g_SaveGeneration = 0;
        SaveMenuDefinitions();
        for (const auto& change : test.changes) {
            const size_t slash = change.first.find('/');
            const std::string section = change.first.substr(0, slash);
            const std::string key = change.first.substr(slash + 1);
            if (key.empty()) {
                DeleteConfigSection(Text(section));
            } else if (change.second.empty()) {
                // Removing a pair only takes it out of the vector; its two strings and the pair
                // itself have to be freed here by hand.
                SortedVector* pairs = FindConfigSection(Text(section));
                ConfigPair* pair = FindConfigPair(pairs, Text(key));
                pairs->Remove(pair);
                pair->key.Release();
                pair->value.Release();
                delete pair;
            } else {
                SetValue(section, key, change.second);
            }
        }
        ReadMenuDefinitionsAtStart();
        EXPECT_EQ(test.expected, DefinitionNames()) << test.what;
        EXPECT_EQ(test.messages, g_Messages.size()) << test.what;
        if (!g_Messages.empty()) EXPECT_EQ(1258, g_Messages[0]) << test.what;
    }
}

}  // namespace
