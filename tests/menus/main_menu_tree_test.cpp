// The main menu tree: its configuration form through the real store (round
// trip, the shared repair of a damaged menu and its one message, the start
// and end of the model), its edits, and the entries made for drops (files
// through a stand-in for the file-command maker, a directory through the
// real directory-command dialog).
#include "tests/menus/dialog_test_support.h"

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/dialogs/directory_command_dialog.h"
#include "app/startup/start_entries.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/text/text_table.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/main_menu/tree/main_menu_tree_neighbours.h"
#include "menus/settings_sets/settings_set_dialog.h"
#include "tests/menus/menu_node_checks.h"
#include "tests/support/string_helpers.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "windows/filewindow/file_window_list.h"

namespace {

// Index of the main menu's module in g_AppModules. Its start creates g_MainMenuTree from the
// configuration store; its finish sets the pointer back to null.
constexpr int kMainMenuModule = 6;

std::vector<int> g_Messages;
// Takes the place of showErrorBox1 in SetUp, so a test sees which texts were reported and in what
// order; the second argument is not kept.
void RecordMessage(int textId, int) { g_Messages.push_back(textId); }

Command* NewCommand(int32_t kind, const std::string& path = "") {
    Text pathText(path);
    return new Command(kind, CommandPath{pathText}, CommandMode{kNoMode}, CommandArguments{SharedEmptyText()});
}

// "F0:\ F1:A C2" (F folder, C command; depth; folder name).
std::string Describe(const CountedList& nodes) {
    // The list holds each folder directly before its contents, so kind and depth in list order are
    // enough to fix the whole shape. An empty list gives an empty string.
    std::string text;
    for (int32_t i = 0; i < nodes.Count(); ++i) {
        const MenuNode* node = MenuNodeAt(&nodes, i);
        if (!text.empty()) text += ' ';
        text += (node->IsFolder() ? "F" : "C") + std::to_string(node->depth);
        if (node->IsFolder()) text += ":" + Str(*node->name);
    }
    return text;
}


// A tree from a description: "F1:A C2 C1" appends under the root a folder
// A holding a command, then a command (kind 14, its path the position).
void Build(MainMenuTree* tree, const std::vector<std::string>& entries) {
    // An entry is read by position: kind at 0, a single depth digit at 1, the folder name from 3
    // on. "F1:A" gives depth 1 and name "A"; depths above 9 cannot be written this way.
    for (const std::string& entry : entries) {
        const int32_t depth = entry[1] - '0';
        MenuNode* node = entry[0] == 'F' ? NewFolderNode(nullptr, Text(entry.substr(3)), kNoNodeIcon)
                                         : NewCommandNode(nullptr, NewCommand(kCommandExecute, entry));
        node->depth = depth;
        // A new tree already holds its root at index 0, so the entries land behind it in the order
        // given. Linking waits until all nodes have their depths.
        tree->nodes.InsertAt(node, tree->Count());
    }
    LinkMenuNodes(&tree->nodes);
}

// Makes a loose node list without a root, the form the insert methods take. The depths stay as
// written, so a list may start at any depth, as "F2:N F3:M" does.
CountedList* NodeList(const std::vector<std::string>& entries) {
    MainMenuTree scratch;
    Build(&scratch, entries);
    // Index 1 is taken out again and again because the rest moves down each time, which keeps the
    // order; the scratch root stays behind at index 0.
    CountedList* list = NewCountedList();
    while (scratch.Count() > 1) list->InsertAt(scratch.nodes.RemoveAt(1), list->Count());
    // The nodes were linked as part of the scratch tree and must be linked anew as a list of their
    // own.
    LinkMenuNodes(list);
    return list;
}


void SetValue(const std::string& section, const std::string& key, const std::string& value) {
    // The section is created at its first key and found again for the later ones, so repeated
    // calls gather their pairs in one section.
    SortedVector* pairs = FindConfigSection(Text(section));
    if (!pairs) pairs = CreateConfigSection(Text(section));
    SetConfigPair(pairs, Text(key), Text(value));
}

// A stored main menu: "F0:\" style entries with their keys.
struct StoredEntry {
    std::string folder;  // "Yes", "No", or "" for no key
    std::string depth;
    std::string name;    // a folder's name; a command's kind
};

void Store(const std::string& count, const std::vector<StoredEntry>& entries) {
    SetValue("MainMenu", "TreeNumber", "3");
    // An empty count leaves the key out altogether, which is how the cases with a lost count are
    // made.
    if (!count.empty()) SetValue("MainMenu", "Entries", count);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The 3 is the TreeNumber written above; the two must agree, because the entry sections
        // are found by that number: entry 1 is in "MenuEntry3 1".
        const std::string section = "MenuEntry3 " + std::to_string(i);
        const StoredEntry& e = entries[i];
        // The index still advances, so the entries after a gap keep their numbers: with entry 1
        // missing, "MenuEntry3 0" is followed by "MenuEntry3 2".
        if (e.folder.empty() && e.depth.empty()) continue;  // a missing section
        if (!e.folder.empty()) SetValue(section, "Folder", e.folder);
        SetValue(section, "Depth", e.depth);
        if (e.folder == "Yes") {
            SetValue(section, "Name", e.name);
        } else {
            // For a command the name field carries the kind: "14" is accepted on loading, "99" is
            // refused.
            SetValue(section, "Kind", e.name);
            SetValue(section, "Icon", "9008");
        }
    }
}

// The file-command maker's stand-in: an Execute command on the path, none
// for a path ending in ".NONE"; the calls are recorded.
std::vector<std::pair<std::string, int32_t>> g_MadeFor;
Command* CommandForFile(const RcString& path, int32_t mode) {
    // Recorded before the path is judged, so the count of calls includes files that get no
    // command.
    g_MadeFor.push_back({Str(path), mode});
    const std::string text = Str(path);
    // The length is tested first because size() - 5 would wrap around for a shorter path and
    // compare would then throw.
    if (text.size() >= 5 && text.compare(text.size() - 5, 5, ".NONE") == 0) return nullptr;
    return NewCommand(kCommandExecute, text);
}

// The operand builder's stand-in: the paths the test sets.
std::vector<std::string> g_Operands;
// Ignores both arguments and builds a new list of string copies at each call, so g_Operands itself
// stays as the test set it.
CountedList* Operands(DragItem*, WindowBase*) {
    CountedList* list = NewCountedList();
    for (const std::string& operand : g_Operands) list->InsertAt(NewStringCopy(Text(operand)), list->Count());
    return list;
}

// The item owns a copy of the path, and the tests release both with FreeDragItem.
DragItem* PathItem(int32_t kind, const std::string& path, int32_t mode) {
    auto* item = new DragItem{NewStringCopy(Text(path)), 0, 0, kind, kNoDropIcon, mode};
    return item;
}

// Here the data is a list of strings instead of one string, so the test deletes the list with
// DeleteStringList before it deletes the item.
DragItem* FilesItem(const std::vector<std::string>& paths) {
    CountedList* list = NewCountedList();
    for (const std::string& path : paths) list->InsertAt(NewStringCopy(Text(path)), list->Count());
    return new DragItem{list, 0, 0, kDragFileList, kNoDropIcon, kPathIsFileList};
}

class MainMenuTreeTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_Upcalls.showErrorBox1 = RecordMessage;
        g_Messages.clear();
        g_MadeFor.clear();
        g_Operands.clear();
        CreateConfigStore();
        // Raised around the loading of the command defaults alone and lowered before any test
        // starts the module, which has to read the store.
        g_NoStoredConfig = 1;
        LoadCommandDefaults();
        g_NoStoredConfig = 0;
        // The tests expect fixed numbers: from zero, the first save writes TreeNumber 0 and
        // "MenuEntry0 ..." sections, the second one TreeNumber 1.
        g_SaveGeneration = 0;
        g_ConfigModified = 0;
        SaveConfigChosen = 0;
        CreateFileWindowList();
        CreateSettingsSetRing();
        ResetAppStartEntries();
        ResetMenuEditorNeighbours();
        InstallMainMenuTree();
        // Set after the installation and in force for each test; a test that wants the maker's
        // default calls ResetMainMenuTreeNeighbours.
        g_MainMenuTreeNeighbours.makeCommandForFile = CommandForFile;
    }
    void TearDown() override {
        // Cleared before finish so that a tree a test left running, as the marked-directory test
        // does, is given up without being written. After a test that already ended the module,
        // finish finds no tree.
        SaveConfigChosen = 0;
        g_AppModules[kMainMenuModule].finish();
        DialogTest::TearDown();
        DestroySettingsSetRing();
        DestroyFileWindowList();
        // Taken by reference so that the table's own pointers become null and the next SetUp fills
        // an empty table.
        for (Command*& entry : CommandDefaults) {
            delete entry;
            entry = nullptr;
        }
        FreeConfigStore();
        g_StartWithoutConfig = 0;
        SaveConfigChosen = 0;
        ResetMainMenuTreeNeighbours();
        ResetMenuEditorNeighbours();
        ResetAppStartEntries();
    }
};

TEST_F(MainMenuTreeTest, ASavedMenuLoadsBackAndLeavesNoEntrySections) {
    MainMenuTree tree;
    Build(&tree, {"F1:Tools", "C2", "F2:Empty", "C1", "F1:Last"});
    // Index 3 is the folder Empty: the root is 0, Tools 1 and its command 2. It is the one node
    // with an icon, so both the written and the omitted Icon key can be checked.
    tree.At(3)->iconId = 9022;
    const std::string shape = Describe(tree.nodes);
    ASSERT_EQ("F0:\\ F1:Tools C2 F2:Empty C1 F1:Last", shape);
    Text section("MainMenu");
    CreateConfigSection(section);
    tree.Save(section);
    EXPECT_EQ("0", Str(*FindConfigValue(section, Text("TreeNumber"))));
    EXPECT_EQ("6", Str(*FindConfigValue(section, Text("Entries"))));
    EXPECT_EQ(nullptr, FindConfigValue(Text("MenuEntry0 1"), Text("Shown"))) << "the main menu has no rows";
    // A node with kNoNodeIcon gets no Icon key, and a missing key is loaded back as kNoNodeIcon.
    EXPECT_EQ(nullptr, FindConfigValue(Text("MenuEntry0 1"), Text("Icon")));
    EXPECT_EQ("9022", Str(*FindConfigValue(Text("MenuEntry0 3"), Text("Icon"))));

    MainMenuTree loaded;
    // Starts as true so that Load has to clear it itself for a sound menu.
    bool repaired = true;
    ASSERT_TRUE(loaded.Load(section, &repaired));
    EXPECT_FALSE(repaired);
    EXPECT_EQ(shape, Describe(loaded.nodes));
    ExpectNodesLinked(loaded.nodes);
    EXPECT_EQ(9022, loaded.At(3)->iconId);
    EXPECT_EQ(kNoNodeIcon, loaded.At(1)->iconId);
    // Build used the entry text as the command's path, so this shows that the path, too, survived
    // the round trip.
    EXPECT_EQ("C2", Str(loaded.At(2)->command->path));
    // Load removes each entry section it reads; the six nodes, root included, were sections 0 to
    // 5.
    for (int32_t i = 0; i < 6; ++i) EXPECT_FALSE(ConfigSectionExists(Text("MenuEntry0 " + std::to_string(i)))) << i;

    // The next save takes a new generation; the one read is gone for good.
    loaded.Save(section);
    EXPECT_EQ("1", Str(*FindConfigValue(section, Text("TreeNumber"))));
    EXPECT_TRUE(ConfigSectionExists(Text("MenuEntry1 5")));
    EXPECT_FALSE(ConfigSectionExists(Text("MenuEntry0 0")));
}

// The expected result of one Load: read is its return value, repaired its output flag. A null
// shape stands for the long-name case, whose text is computed in the loop.
struct DamageCase {
    const char* what;
    std::string count;
    std::vector<StoredEntry> entries;
    bool read;
    bool repaired;
    const char* shape;
};

// A depth may be at most one more than that of a folder just before it, or equal to that of a
// command just before it. So a command of depth 2 right after the root becomes 1, and one of depth
// 3 after a command of depth 2 becomes 2. Where entry 0 is a command, a root is put before it and
// the command moves to depth 1.
TEST_F(MainMenuTreeTest, ADamagedMenuKeepsWhatCanBeRead) {
    const std::string name100(100, 'n');
    const DamageCase cases[] = {
        {"sound", "3", {{"Yes", "0", "\\"}, {"Yes", "1", "A"}, {"No", "2", "14"}}, true, false, "F0:\\ F1:A C2"},
        {"entry 1 at depth 2: lifted under the root",
         "3", {{"Yes", "0", "\\"}, {"No", "2", "14"}, {"Yes", "1", "B"}}, true, true, "F0:\\ C1 F1:B"},
        {"a deeper entry after a command: lifted beside it",
         "4", {{"Yes", "0", "\\"}, {"Yes", "1", "A"}, {"No", "2", "14"}, {"No", "3", "14"}}, true, true,
         "F0:\\ F1:A C2 C2"},
        {"a 100-character folder name: cut to 64",
         "2", {{"Yes", "0", "\\"}, {"Yes", "1", name100}}, true, true, nullptr},
        {"a missing section and a refused command: left out",
         "4", {{"Yes", "0", "\\"}, {"", "", ""}, {"No", "1", "99"}, {"Yes", "1", "B"}}, true, true, "F0:\\ F1:B"},
        {"entry 0 no folder: a root is made",
         "2", {{"No", "0", "14"}, {"Yes", "1", "A"}}, true, true, "F0:\\ C1 F1:A"},
        {"no entry count: the root alone", "", {{"Yes", "0", "\\"}, {"Yes", "1", "A"}}, false, false, "F0:\\"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new store, since sections left by the case before would be found under
        // the same names.
        FreeConfigStore();
        CreateConfigStore();
        Store(c.count, c.entries);
        MainMenuTree tree;
        // The tree is filled beforehand, so the expected shapes also show that Load replaces the
        // old content, even when it returns false and leaves the root alone.
        Build(&tree, {"C1"});
        // Starts as the opposite of the expected value, so a Load that never sets the flag fails
        // the case.
        bool repaired = !c.repaired;
        EXPECT_EQ(c.read, tree.Load(Text("MainMenu"), &repaired));
        EXPECT_EQ(c.repaired, repaired);
        if (c.shape) {
            EXPECT_EQ(c.shape, Describe(tree.nodes));
        } else {
            EXPECT_EQ("F0:\\ F1:" + name100.substr(0, 64), Describe(tree.nodes));
        }
        ExpectNodesLinked(tree.nodes);
        if (c.read) {
            EXPECT_FALSE(ConfigSectionExists(Text("MenuEntry3 0"))) << "entries are consumed as read";
        }
    }
}

// One start of the module from a given store. An empty count is a MainMenu section without its
// Entries key, while "-" is no section; the first is reported as damage, the second is not.
struct StartCase {
    const char* what;
    bool withoutConfig;
    std::string count;  // "-": no MainMenu section at all
    std::vector<StoredEntry> entries;
    std::vector<int> messages;
    const char* shape;
};

// Text 1661 is reported once per start, both when Load repairs something and when it cannot read
// the menu at all. With g_StartWithoutConfig set, a bad entry in the store causes no message,
// because nothing is read.
TEST_F(MainMenuTreeTest, TheStartReadsTheMenuAwayAndTellsOnceOfDamage) {
    const StartCase cases[] = {
        {"sound", false, "2", {{"Yes", "0", "\\"}, {"Yes", "1", "A"}}, {}, "F0:\\ F1:A"},
        {"one bad entry: the others kept", false, "3", {{"Yes", "0", "\\"}, {"No", "1", "99"}, {"Yes", "1", "A"}},
         {1661}, "F0:\\ F1:A"},
        {"the count lost: the root alone", false, "", {{"Yes", "0", "\\"}}, {1661}, "F0:\\"},
        {"nothing stored: silently the root", false, "-", {}, {}, "F0:\\"},
        {"the default configuration: nothing read", true, "2", {{"Yes", "0", "\\"}, {"No", "1", "99"}}, {},
         "F0:\\"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        FreeConfigStore();
        CreateConfigStore();
        if (c.count != "-") Store(c.count, c.entries);
        g_Messages.clear();
        g_StartWithoutConfig = c.withoutConfig ? 1 : 0;
        // Zeroed before the start so that the check below sees a change made by reading, although
        // reading removes sections from the store.
        g_ConfigModified = 0;
        g_AppModules[kMainMenuModule].start();
        g_StartWithoutConfig = 0;
        ASSERT_NE(nullptr, g_MainMenuTree);
        EXPECT_EQ(c.shape, Describe(g_MainMenuTree->nodes));
        EXPECT_EQ(c.messages, g_Messages);
        if (!c.withoutConfig) {
            EXPECT_FALSE(ConfigSectionExists(Text("MainMenu")));
            EXPECT_EQ(0, g_ConfigModified) << "reading is no change";
        }
        // SaveConfigChosen is still 0 from SetUp, so this end drops the tree and writes nothing
        // into the store.
        g_AppModules[kMainMenuModule].finish();
        EXPECT_EQ(nullptr, g_MainMenuTree);
    }
}

TEST_F(MainMenuTreeTest, TheEndWritesTheMenuOnlyWhenTheConfigurationIsSaved) {
    Store("3", {{"Yes", "0", "\\"}, {"Yes", "1", "A"}, {"No", "2", "14"}});
    // Kept for the last check, which stores the same menu again and compares the whole text.
    const std::string stored = ConfigStoreText();
    g_AppModules[kMainMenuModule].start();
    // Nothing is left of MainMenu or its entry sections, so whatever is found after finish was
    // written by finish.
    EXPECT_EQ("", ConfigStoreText());
    SaveConfigChosen = 1;
    g_AppModules[kMainMenuModule].finish();
    EXPECT_EQ(nullptr, g_MainMenuTree);
    const std::string saved = ConfigStoreText();
    // The menu was read under number 3 but is written under 0: the number comes from the save
    // counter, not from the tree that was loaded.
    EXPECT_NE(std::string::npos, saved.find("[MainMenu]\nEntries=3\nTreeNumber=0\n")) << saved;

    g_AppModules[kMainMenuModule].start();
    EXPECT_EQ("F0:\\ F1:A C2", Describe(g_MainMenuTree->nodes));
    SaveConfigChosen = 0;
    g_AppModules[kMainMenuModule].finish();
    EXPECT_EQ("", ConfigStoreText()) << "not saved: nothing written";

    // An end whose start never ran leaves the stored menu alone.
    Store("3", {{"Yes", "0", "\\"}, {"Yes", "1", "A"}, {"No", "2", "14"}});
    // Saving is chosen here, so it is the missing tree alone that keeps finish from writing; the
    // text still has TreeNumber 3.
    SaveConfigChosen = 1;
    g_AppModules[kMainMenuModule].finish();
    EXPECT_EQ(stored, ConfigStoreText());
}

// The index counts the root as 0, and asChildren selects InsertAsChildren over InsertAfter.
struct InsertCase {
    const char* what;
    std::vector<std::string> tree;
    std::vector<std::string> inserted;
    bool asChildren;
    int32_t at;
    const char* shape;
};

// The whole list is shifted by one amount so that its top fits the new place: "F2:N F3:M" put into
// the root becomes F1:N F2:M. InsertAfter skips the target's subtree, so after A at index 1 with
// one command the new folder goes to index 3. The root can have no sibling, so an insertion after
// it becomes its last child.
TEST_F(MainMenuTreeTest, InsertsPlaceASubtreeAsFirstChildOrNextSibling) {
    const InsertCase cases[] = {
        {"into an empty folder", {"F1:A", "C1"}, {"F0:N", "C1"}, true, 1, "F0:\\ F1:A F2:N C3 C1"},
        {"first of a filled folder", {"F1:A", "C2"}, {"C3"}, true, 1, "F0:\\ F1:A C2 C2"},
        {"into the empty root", {}, {"F2:N", "F3:M"}, true, 0, "F0:\\ F1:N F2:M"},
        {"after a folder's subtree", {"F1:A", "C2", "C1"}, {"F0:N", "C1"}, false, 1, "F0:\\ F1:A C2 F1:N C2 C1"},
        {"after the last child", {"F1:A", "C2", "F2:B"}, {"C0"}, false, 3, "F0:\\ F1:A C2 F2:B C2"},
        {"after the root: its last child", {"F1:A", "C2"}, {"C0"}, false, 0, "F0:\\ F1:A C2 C1"},
        {"after the empty root", {}, {"C0"}, false, 0, "F0:\\ C1"},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.what);
        MainMenuTree tree;
        Build(&tree, c.tree);
        CountedList* list = NodeList(c.inserted);
        // Remembered before the insertion so that the IndexOf check below can show that the given
        // nodes themselves enter the tree, not copies of them.
        MenuNode* top = MenuNodeAt(list, 0);
        g_ConfigModified = 0;
        if (c.asChildren)
            tree.InsertAsChildren(list, c.at);
        else
            tree.InsertAfter(list, c.at);
        EXPECT_EQ(c.shape, Describe(tree.nodes));
        ExpectNodesLinked(tree.nodes);
        EXPECT_GE(tree.IndexOf(top), 0);
        EXPECT_EQ(1, g_ConfigModified) << "an insertion is saved at exit";
    }
}

TEST_F(MainMenuTreeTest, CopiesStartAtDepthZeroAndLeaveTheTreeAlone) {
    MainMenuTree tree;
    // The indexes are root 0, A 1, B 2, C3 3, C 4, C4 5 and C1 6. Copying entry 2 takes 2 to 5 and
    // subtracts B's depth of 2, which gives depths 0, 1, 1 and 2; C1 ends the subtree because it
    // is not deeper than B.
    Build(&tree, {"F1:A", "F2:B", "C3", "F3:C", "C4", "C1"});
    const struct {
        int32_t index;
        const char* shape;
    } cases[] = {
        {0, "F0:\\ F1:A F2:B C3 F3:C C4 C1"},
        {2, "F0:B C1 F1:C C2"},
        {4, "F0:C C1"},
        {6, "C0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        CountedList* copy = tree.CopyEntry(c.index);
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(c.shape, Describe(*copy));
        ExpectNodesLinked(*copy);
        EXPECT_NE(tree.At(c.index), MenuNodeAt(copy, 0));
        // The copy belongs to the caller and shares no nodes with the tree, whose shape is checked
        // once more at the end.
        DeleteMenuNodeList(copy);
    }
    // The tree has 7 entries, so 6 is the last valid index and 7 gives null.
    EXPECT_EQ(nullptr, tree.CopyEntry(7));
    EXPECT_EQ("F0:\\ F1:A F2:B C3 F3:C C4 C1", Describe(tree.nodes));
}

struct EditCase {
    const char* what;
    bool dissolve;
    int32_t index;
    const char* shape;
};

// Removing takes the subtree along, dissolving takes the folder alone and lifts its contents by
// one. For A at index 1, removal drops entries 1 to 4, while dissolving turns B, C3 and C2 into
// depths 1, 2 and 1. The root survives both: removal empties it and dissolving does nothing.
TEST_F(MainMenuTreeTest, RemovingAndDissolvingKeepTheLinks) {
    const EditCase cases[] = {
        {"remove the root: it stays, empty", false, 0, "F0:\\"},
        {"remove a folder with its subtree", false, 1, "F0:\\ F1:D"},
        {"remove the last child: the one before is last", false, 5, "F0:\\ F1:A F2:B C3 C2"},
        {"remove the only child", false, 3, "F0:\\ F1:A F2:B C2 F1:D"},
        {"remove a command", false, 4, "F0:\\ F1:A F2:B C3 F1:D"},
        {"dissolve a folder: its entries move up", true, 1, "F0:\\ F1:B C2 C1 F1:D"},
        {"dissolve the last, empty folder", true, 5, "F0:\\ F1:A F2:B C3 C2"},
        {"dissolve a folder with one child", true, 2, "F0:\\ F1:A C2 C2 F1:D"},
        {"the root is never dissolved", true, 0, "F0:\\ F1:A F2:B C3 C2 F1:D"},
        {"a command is no folder", true, 4, "F0:\\ F1:A F2:B C3 C2 F1:D"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        MainMenuTree tree;
        // Rebuilt for each case, so the indexes in the table refer to root 0, A 1, B 2, C3 3, C2 4
        // and D 5.
        Build(&tree, {"F1:A", "F2:B", "C3", "C2", "F1:D"});
        if (c.dissolve)
            tree.DissolveFolder(c.index);
        else
            tree.RemoveEntry(c.index);
        EXPECT_EQ(c.shape, Describe(tree.nodes));
        ExpectNodesLinked(tree.nodes);
    }
}

TEST_F(MainMenuTreeTest, SubtreesParentsAndIndexes) {
    MainMenuTree tree;
    Build(&tree, {"F1:A", "F2:B", "C3", "C2", "F1:D"});
    // An entry counts as inside its own subtree. D at index 5 is outside A because it has A's
    // depth, and index 6, past the end, is inside nothing.
    const struct {
        int32_t top, index;
        bool inside;
    } subtrees[] = {{0, 5, true}, {1, 1, true}, {1, 4, true}, {1, 5, false}, {2, 3, true},
                    {2, 4, false}, {3, 2, false}, {5, 0, false}, {4, 4, true}, {1, 6, false}};
    for (const auto& c : subtrees)
        EXPECT_EQ(c.inside, tree.IsInSubtree(c.top, c.index)) << c.top << " " << c.index;
    // The root has no parent and answers with its own index 0, so code that climbs by ParentIndex
    // must stop there instead of waiting for -1.
    const int32_t parents[] = {0, 0, 1, 2, 1, 0};
    for (int32_t i = 0; i < tree.Count(); ++i) {
        EXPECT_EQ(parents[i], tree.ParentIndex(i)) << i;
        EXPECT_EQ(i, tree.IndexOf(tree.At(i))) << i;
    }
    // This node never enters the tree, so the test has to delete it itself.
    MenuNode* stranger = NewRootNode();
    EXPECT_EQ(-1, tree.IndexOf(stranger));
    DeleteMenuNode(stranger);
}

// The folder is named after the last part of the files' directory, "WORK" for C:\WORK and "D:" for
// a drive's root. It is made when the list has several files and at least one gets a command; a
// list of one gives the bare command at depth 0.
TEST_F(MainMenuTreeTest, SeveralFilesMakeAFolderNamedAfterTheirDirectory) {
    const struct {
        const char* what;
        std::vector<std::string> paths;
        const char* shape;  // null: nothing made
        size_t asked;
    } cases[] = {
        {"three files", {"C:\\WORK\\A.EXE", "C:\\WORK\\B.TXT", "C:\\WORK\\C.BAT"}, "F0:WORK C1 C1 C1", 3},
        {"one without a command is skipped", {"C:\\WORK\\A.EXE", "C:\\WORK\\B.NONE", "C:\\WORK\\C.BAT"},
         "F0:WORK C1 C1", 3},
        {"files of a drive's root", {"D:\\A.EXE", "D:\\B.EXE"}, "F0:D: C1 C1", 2},
        {"none with a command: nothing", {"C:\\WORK\\A.NONE", "C:\\WORK\\B.NONE"}, nullptr, 2},
        {"a list of one: its command alone", {"C:\\WORK\\A.EXE"}, "C0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_MadeFor.clear();
        DragItem* item = FilesItem(c.paths);
        CountedList* nodes = MakeMenuNodesForDrop(item, nullptr);
        EXPECT_EQ(c.paths.size(), static_cast<CountedList*>(item->data)->Count()) << "the dropped list stays";
        DeleteStringList(static_cast<CountedList*>(item->data));
        delete item;
        // An assertion, not an expectation, because the loop below indexes g_MadeFor up to this
        // count.
        ASSERT_EQ(c.asked, g_MadeFor.size());
        for (size_t i = 0; i < c.asked; ++i) {
            EXPECT_EQ(c.paths[i], g_MadeFor[i].first);
            // Each file is asked for with the mode of the dropped item, so the maker can tell a
            // file from a list from a single one.
            EXPECT_EQ(kPathIsFileList, g_MadeFor[i].second);
        }
        if (!c.shape) {
            EXPECT_EQ(nullptr, nodes);
            continue;
        }
        ASSERT_NE(nullptr, nodes);
        EXPECT_EQ(c.shape, Describe(*nodes));
        ExpectNodesLinked(*nodes);
        // With a folder the commands begin at index 1; a single command is itself index 0. The
        // first path in each case that makes nodes has a command, so it is the one expected here.
        const int32_t firstCommand = nodes->Count() > 1 ? 1 : 0;
        EXPECT_EQ(c.paths[0], Str(MenuNodeAt(nodes, firstCommand)->command->path));
        DeleteMenuNodeList(nodes);
    }
}

TEST_F(MainMenuTreeTest, OneFileMakesOneEntryAndOtherKindsNone) {
    DragItem* program = PathItem(kDragFile, "C:\\TOOLS\\EDIT.EXE", kPathIsFile);
    CountedList* nodes = MakeMenuNodesForDrop(program, nullptr);
    FreeDragItem(program);
    ASSERT_NE(nullptr, nodes);
    EXPECT_EQ("C0", Describe(*nodes));
    EXPECT_EQ("C:\\TOOLS\\EDIT.EXE", Str(MenuNodeAt(nodes, 0)->command->path));
    ASSERT_EQ(1u, g_MadeFor.size());
    EXPECT_EQ(kPathIsFile, g_MadeFor[0].second);
    DeleteMenuNodeList(nodes);

    // Without a command for it (the maker's default) a file gives nothing.
    ResetMainMenuTreeNeighbours();
    DragItem* file = PathItem(kDragFile, "C:\\TOOLS\\EDIT.EXE", kPathIsFile);
    EXPECT_EQ(nullptr, MakeMenuNodesForDrop(file, nullptr));
    FreeDragItem(file);

    // Text lines and commands are no paths.
    DragItem lines = {nullptr, 0, 0, kDragTextLines, kNoDropIcon, 0};
    EXPECT_EQ(nullptr, MakeMenuNodesForDrop(&lines, nullptr));
    CountedList* commands = NewSingleCommandList(NewCommand(kCommandExecute));
    DragItem dragged = {commands, 0, 0, kDragCommands, kNoDropIcon, 0};
    EXPECT_EQ(nullptr, MakeMenuNodesForDrop(&dragged, nullptr));
    // The refused drop took nothing over, so the command list still belongs to the test.
    DeleteMenuNodeList(commands);
    EXPECT_EQ(MakeMenuNodesForDrop, g_MenuEditorNeighbours.makeNodesForDrop) << "the editor's drops use it too";
}

TEST_F(MainMenuTreeTest, ADirectoryWithMarkedEntriesGivesAFolderTheNextStartTakesBack) {
    // A 100-character directory name: the folder keeps 64 of them, so the
    // stored menu is read back without repair.
    const std::string name(std::string(62, 'd') + "  " + std::string(36, 'e'));
    const std::string directory = "C:\\" + name;
    g_MainMenuTreeNeighbours.buildOperandList = Operands;
    // Two operands for a directory drag lead to a folder with one command each, named after the
    // directory, instead of the directory-command dialog.
    g_Operands = {directory + "\\A.EXE", directory + "\\SUB"};
    DragItem* item = PathItem(kDragDirectory, directory, kPathIsDirectory);
    CountedList* nodes = MakeMenuNodesForDrop(item, nullptr);
    FreeDragItem(item);
    ASSERT_NE(nullptr, nodes);
    const std::string kept = std::string(62, 'd');
    EXPECT_EQ("F0:" + kept + " C1 C1", Describe(*nodes)) << "cut to 64, then trimmed";
    EXPECT_EQ(2u, g_MadeFor.size());
    EXPECT_EQ(kPathIsDirectory, g_MadeFor[1].second);

    g_AppModules[kMainMenuModule].start();
    // The tree takes the nodes over, and one level is added: the folder goes from depth 0 to 1 and
    // its commands from 1 to 2.
    g_MainMenuTree->InsertAsChildren(nodes, 0);
    SaveConfigChosen = 1;
    g_AppModules[kMainMenuModule].finish();
    // Cleared so that the next check covers the second start alone, the one that reads the saved
    // folder.
    g_Messages.clear();
    g_AppModules[kMainMenuModule].start();
    EXPECT_TRUE(g_Messages.empty());
    EXPECT_EQ("F0:\\ F1:" + kept + " C2 C2", Describe(g_MainMenuTree->nodes));
}

// Shared by the test and the task it creates. It lies on the test's stack, so the task must be
// done with it before the loop body ends; the assertion on done checks that.
struct DirectoryDrop {
    DragItem* item = nullptr;
    CountedList* nodes = nullptr;
    bool done = false;
};

void DropTask(void* argument) {
    auto& drop = *static_cast<DirectoryDrop*>(argument);
    drop.nodes = MakeMenuNodesForDrop(drop.item, nullptr);
    // Set after the call returns, so done stays false as long as the dialog is open.
    drop.done = true;
}

TEST_F(MainMenuTreeTest, TheDraggedDirectoryBecomesAShowDirectoryEntryConfirmedInItsDialog) {
    const std::string path = "C:\\A & B";
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        DirectoryDrop drop;
        drop.item = PathItem(kDragDirectory, path, kPathIsDirectory);
        // The drop needs a task of its own because MakeMenuNodesForDrop does not return until the
        // dialog is answered, and the test has to do the answering.
        CreateTask(DropTask, &drop, kTaskOrdinary);
        WindowBase* dialog = WindowTitled("Directory Command");
        ASSERT_NE(nullptr, dialog);
        EXPECT_FALSE(drop.done);
        // The first type box stands for mode 1, the value the finished command is expected to hold
        // when OK is clicked without a change.
        EXPECT_EQ(1, dialog->GetCheckById(kDirectoryTypeBoxIds[0])) << "window type 1";
        Click(dialog, ok ? kDirectoryOkId : kDirectoryCancelId);
        ASSERT_TRUE(drop.done);
        FreeDragItem(drop.item);
        EXPECT_TRUE(g_MadeFor.empty()) << "no file command for the directory itself";
        if (!ok) {
            EXPECT_EQ(nullptr, drop.nodes);
            // Cancel gives no list, so there is nothing to check further or to delete.
            continue;
        }
        ASSERT_NE(nullptr, drop.nodes);
        ASSERT_EQ("C0", Describe(*drop.nodes));
        const Command* command = MenuNodeAt(drop.nodes, 0)->command;
        EXPECT_EQ(kCommandShowDirectory, command->kind);
        EXPECT_EQ(path, Str(command->path));
        EXPECT_EQ(1, command->mode);
        // The path keeps its single '&' while the name doubles it: "C:\A & B" is shown through
        // "C:\A && B".
        EXPECT_EQ("Directory C:\\A && B", Str(command->name)) << "an '&' of the path marks no accelerator";
        DeleteMenuNodeList(drop.nodes);
    }
}

}  // namespace
