// File context menus: the popups built from node lists (separators folded,
// empty folders left out, ids past a menu command's 16 bits greyed, a
// 1000-level tree), the shell verbs and the viewer read from registry
// fixtures, the program test, the menu of a file, a directory and a tree
// item with what runs from it, and the Taskbar menu's entries.
#include <windows.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/menu_icons/menu_item_data.h"
#include "app/tray/taskbar_actions.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/config/config_store.h"
#include "foundation/config/file_types.h"
#include "foundation/config/registry.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "menus/context/context_menu.h"
#include "menus/context/taskbar_menu.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_node.h"
#include "tests/menus/popup_shape.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls/control.h"
#include "ui/input/input_loop.h"
#include "ui/menus/popup_menu.h"

namespace {

RcString Text(const std::string& characters) {
    RcString text;
    text.InitBuffer(characters.data(), int32_t(characters.size()));
    return text;
}

// One node of a list to build: its depth, and a folder's name or a
// command's kind (0 a separator) with an optional name.
struct NodeSpec {
    // Counted from 1 for the entries right below the root node.
    int32_t depth;
    // Decides what the node becomes: with a name here it is a folder, and kind is not looked at.
    const char* folder;
    int32_t kind;
    const char* name;
};
NodeSpec Folder(int32_t depth, const char* name) { return {depth, name, 0, nullptr}; }
NodeSpec Entry(int32_t depth, int32_t kind, const char* name = nullptr) { return {depth, nullptr, kind, name}; }
NodeSpec Separator(int32_t depth) { return {depth, nullptr, kCommandSeparator, nullptr}; }

// Makes a command with empty path and arguments and no mode, so that what a test later finds there
// was filled in by the menu code. Without a name, the one the constructor gave stays.
Command* NewKindCommand(int32_t kind, const char* name = nullptr) {
    auto* command = new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                CommandArguments{SharedEmptyText()});
    if (name) command->name.Assign(AutoString(Text(name)));
    return command;
}

// The tree is a flat list in which a node's depth places it under the nearest shallower node
// before it. Node 0 is the root, so the first spec becomes node 1. The caller frees the list with
// DeleteMenuNodeList.
CountedList* BuildList(const std::vector<NodeSpec>& specs) {
    CountedList* nodes = NewRootNodeList();
    for (const NodeSpec& spec : specs) {
        MenuNode* node = spec.folder ? NewFolderNode(nullptr, AutoString(Text(spec.folder)), kNoNodeIcon)
                                     : NewCommandNode(nullptr, NewKindCommand(spec.kind, spec.name));
        node->depth = spec.depth;
        nodes->InsertAt(node, nodes->Count());
    }
    // Works out parents and last children from the depths, so it has to wait until the nodes are
    // all in the list.
    LinkMenuNodes(nodes);
    return nodes;
}

// The notation the checks compare: "Name#N" is an entry with its node's index in the list, "-" a
// separator, "~" marks a greyed entry, "F[...]" is a submenu, and "|" stands between entries.
std::string Shape(HMENU menu) { return PopupShape(menu, PopupShapeStyle{false, true}); }

// What the popups and the runner saw.
std::vector<std::string> g_Popups;
// The node index the next popup answers with; -1 is a popup closed without a choice.
int32_t g_Choice = -1;
std::vector<std::string> g_Commands;

// Takes the place of g_TrackCommandPopup: nothing waits for the user, the popup is noted as text,
// and the scripted choice comes back at once.
int32_t RecordPopup(HMENU popup) {
    g_Popups.push_back(Shape(popup));
    return g_Choice;
}

// The options as "KEY=VALUE" texts joined by semicolons, in the order in which the command holds
// them.
std::string OptionsOf(const Command& command) {
    std::string options;
    for (int32_t i = 0; i < command.parameters.Count(); ++i) {
        const auto* pair = static_cast<const ConfigPair*>(command.parameters.GetAt(i));
        options += std::string(i ? ";" : "") + pair->key.CStr() + "=" + pair->value.CStr();
    }
    return options;
}

// Notes kind, name, path, mode and options, parted by spaces, in place of running the command. A
// text is kept and not the command itself, so nothing here depends on how long the command lives.
void RecordCommand(const Command& command) {
    g_Commands.push_back(std::to_string(command.kind) + " " + command.name.CStr() + " " + command.path.CStr() + " " +
                         std::to_string(command.mode) + " " + OptionsOf(command));
}

std::string Word(int textId) { return GetText(textId).CStr(); }
// A name as a menu shows it: the accelerator mark taken out.
std::string Shown(const std::string& name) {
    // Both forms of the mark are dropped: "\bDelete" becomes "Delete" and "&Play it" becomes "Play
    // it".
    std::string shown;
    for (char c : name)
        if (c != '\b' && c != '&') shown += c;
    return shown;
}

// Writes to HKEY_CLASSES_ROOT itself, so a test has to remove what it sets; Fixture arranges that,
// a direct call does not. A null value name means the key's default value.
void SetClassesValue(const std::string& key, const char* valueName, const std::string& value) {
    ASSERT_TRUE(RegSetString(HKEY_CLASSES_ROOT, AutoString(Text(key)), AutoString(Text(value)), valueName,
                             kRegKindString));
}

void DeleteClassesKey(const std::string& key) { RegDeleteKeyTree(HKEY_CLASSES_ROOT, AutoString(Text(key))); }

class ContextMenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_Popups.clear();
        g_Commands.clear();
        g_Choice = -1;
        // A global that outlives the test: kept here and put back in TearDown.
        defaultTrack_ = g_TrackCommandPopup;
        g_TrackCommandPopup = RecordPopup;
        ResetCommandTargets();
        // Commands the runner accepts end up in g_Commands. The reset comes first, as it would
        // undo this.
        g_CommandTargets.accepted = RecordCommand;
        CreateMenuDefinitionList();
        // The definitions Builtin finds. They start without commands, so a test sees in its popups
        // just what it added and what the menu code adds.
        for (int text : {467, 466, 1261, 1263, 1186, 1267}) InsertMenuDefinition(new MenuDefinition(GetText(text)));
    }
    void TearDown() override {
        // Lets tasks the test started finish while the definitions and the recording functions
        // they use are still there.
        Settle();
        FreeTaskbarMenuNodes();
        ResetTaskbarIconServices();
        ResetTaskbarActionServices();
        ResetEntryIconServices();
        g_TrackCommandPopup = defaultTrack_;
        DestroyMenuDefinitionList();
        // A key can be in the list several times; after its first deletion there is nothing left
        // to remove.
        for (const std::string& key : fixtureKeys_) DeleteClassesKey(key);
        ResetCommandTargets();
        WindowTest::TearDown();
    }

    static MenuDefinition* Builtin(int32_t number) { return FindBuiltinMenuDefinition(number); }
    static MenuDefinition* UserMenu(const char* name, std::vector<const char*> masks) {
        auto* definition = new MenuDefinition(AutoString(Text(name)));
        for (const char* mask : masks) definition->AddMask(AutoString(Text(mask)));
        InsertMenuDefinition(definition);
        return definition;
    }
    void Fixture(const std::string& key, const char* valueName, const std::string& value) {
        // Keeps the part before the first backslash, so that TearDown removes the whole tree:
        // "ctxffile\\shell\\view\\command" is noted as "ctxffile". Without a backslash, find gives
        // npos and the whole key is kept.
        fixtureKeys_.push_back(key.substr(0, key.find('\\')));
        SetClassesValue(key, valueName, value);
    }
    // A file type: the extension names a class with a description and an
    // open command, so that the program's file types list it.
    void FileType(const std::string& extension, const std::string& fileClass, const std::string& description) {
        Fixture("." + extension, nullptr, fileClass);
        Fixture(fileClass, nullptr, description);
        Fixture(fileClass + "\\shell\\open\\command", nullptr, "C:\\windows\\notepad.exe %1");
        // Reads the types from the registry, so it has to come after the keys are written.
        LoadFileTypes();
    }
    int Show(const std::string& path, int32_t type, int32_t mode = -3, int show = kContextShowMenu) {
        // Returns 1 when there was something to show or run, even if the popup is then closed
        // without a choice, and 0 when there was nothing to offer.
        const int shown = ShowFileContextMenu(AutoString(Text(path)), type, mode, show, kCaseInsensitive);
        // Lets the work the call started finish, so that the caller can read g_Popups and
        // g_Commands at once.
        Settle();
        return shown;
    }

private:
    std::vector<std::string> fixtureKeys_;
    int32_t (*defaultTrack_)(HMENU) = nullptr;
};

TEST_F(ContextMenuTest, PopupsFoldSeparatorsAndLeaveOutFoldersWithoutCommands) {
    struct Case {
        const char* what;
        std::vector<NodeSpec> nodes;
        const char* shape;  // null: no popup
    };
    // The numbers are list positions, so left out nodes leave gaps. In the first case the
    // separator at 1 goes, A is 2, the separators at 3 and 4 become one, B is 5 and the separator
    // at 6 goes. In the third, the separator lies inside the empty folder and goes with it, so
    // none parts A and B.
    const Case cases[] = {
        {"separators lead, repeat and trail",
         {Separator(1), Entry(1, 4, "A"), Separator(1), Separator(1), Entry(1, 8, "B"), Separator(1)},
         "A#2|-|B#5"},
        {"only separators", {Separator(1), Separator(1)}, nullptr},
        {"a folder of an empty folder and separators",
         {Entry(1, 4, "A"), Folder(1, "F"), Folder(2, "G"), Separator(2), Entry(1, 8, "B")},
         "A#1|B#5"},
        {"a folder with a command deep down",
         {Folder(1, "F"), Separator(2), Folder(2, "G"), Entry(3, 9, "C"), Separator(1), Entry(1, 4, "A")},
         "F[G[C#4]]|-|A#6"},
        {"the accelerator mark of a name", {Entry(1, 4, "\bDelete"), Folder(1, "\bMore"), Entry(2, 8, "X")},
         "Delete#1|More[X#3]"},
        {"nothing", {}, nullptr},
    };
    for (const Case& c : cases) {
        CountedList* nodes = BuildList(c.nodes);
        HMENU popup = BuildCommandPopup(nodes, 0);
        EXPECT_EQ(c.shape != nullptr, popup != nullptr) << c.what;
        if (popup && c.shape) {
            EXPECT_EQ(c.shape, Shape(popup)) << c.what;
        }
        // Also called with null, in the cases that give no popup.
        DestroyCommandPopup(popup);
        DeleteMenuNodeList(nodes);
    }
}

TEST_F(ContextMenuTest, EntriesWhoseIdPassesSixteenBitsAreGreyed) {
    // The last id that fits: 20001 + 45534 = 0xFFFF.
    constexpr int32_t kLastFitting = 0xFFFF - kIndexMenuFirstId;
    // The separators fill nodes 1 to 45533, which makes Fits node 45534 with the id 0xFFFF. Past
    // would need 0x10000, whose low 16 bits are 0 and could not be told from no choice.
    std::vector<NodeSpec> specs(size_t(kLastFitting - 1), Separator(1));
    specs.push_back(Entry(1, 4, "Fits"));
    specs.push_back(Entry(1, 8, "Past"));
    specs.push_back(Folder(1, "F"));
    specs.push_back(Entry(2, 9, "Deeper"));
    CountedList* nodes = BuildList(specs);
    HMENU popup = BuildCommandPopup(nodes, 0);
    ASSERT_NE(nullptr, popup);
    // The folder F also lies past the limit but stays enabled, since opening a submenu needs no
    // id; the command inside it is greyed.
    EXPECT_EQ("Fits#" + std::to_string(kLastFitting) + "|~Past|F[~Deeper]", Shape(popup));
    DestroyCommandPopup(popup);
    DeleteMenuNodeList(nodes);
}

// The popup of a tree 1000 levels deep, built and destroyed inside a task,
// whose stack is small.
struct DeepBuild {
    CountedList* nodes;
    int32_t levels;
    bool done;
};

// Destroying the popup goes through the same depth as building it, so both are done on the task's
// stack.
void BuildDeepPopupTask(void* argument) {
    auto* build = static_cast<DeepBuild*>(argument);
    HMENU popup = BuildCommandPopup(build->nodes, 0);
    build->levels = 0;
    // Each level holds a single entry, so position 0 leads down. GetSubMenu gives null for the
    // command at the bottom, which ends the count.
    for (HMENU menu = popup; menu; menu = GetSubMenu(menu, 0)) ++build->levels;
    DestroyCommandPopup(popup);
    build->done = true;
}

TEST_F(ContextMenuTest, AThousandLevelTreeBuildsItsPopupInATask) {
    constexpr int32_t kDepth = 1000;
    std::vector<NodeSpec> specs;
    // Folders at depths 1 to 999, each inside the one before, and the command below them at 1000.
    // With the root's own popup that makes 1000 menus.
    for (int32_t depth = 1; depth < kDepth; ++depth) specs.push_back(Folder(depth, "Level"));
    specs.push_back(Entry(kDepth, 4, "Bottom"));
    DeepBuild build = {BuildList(specs), 0, false};
    CreateTask(BuildDeepPopupTask, &build, kTaskOrdinary);
    Settle();
    // Stays false if the task did not get to its end, in which case levels would mean nothing.
    ASSERT_TRUE(build.done);
    // The root's popup and one submenu per folder.
    EXPECT_EQ(kDepth, build.levels);
    DeleteMenuNodeList(build.nodes);
}

TEST_F(ContextMenuTest, ShellVerbsComeInEnumerationOrderWithPrintLast) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> verbs;  // name, display ("-" no command)
        std::vector<std::string> shown;
    };
    const std::string print = Shown(Word(1536));
    // In the first case explore, find, open and printto are passed over although they have
    // commands, and zedit because it has none. A verb without a display text shows its key's name,
    // as view does. Print comes out last under the program's own word, though it was enumerated
    // before view.
    const Case cases[] = {
        {"print enumerated first, skipped verbs, a verb without command",
         {{"aplay", "&Play it"}, {"explore", ""}, {"find", ""}, {"open", ""}, {"print", ""}, {"printto", ""},
          {"view", ""}, {"zedit", "-"}},
         {"Play it", "view", print}},
        {"a print verb without command",
         {{"aplay", ""}, {"print", "-"}, {"view", "Look"}},
         {"aplay", "Look"}},
        {"no verbs", {}, {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        // An extension and a class for each case (ctxv0, ctxv1 and so on), since the keys stay
        // until TearDown and would otherwise mix with the next case's verbs.
        const std::string extension = "ctxv" + std::to_string(number++);
        const std::string fileClass = extension + "file";
        Fixture("." + extension, nullptr, fileClass);
        for (const auto& verb : c.verbs) {
            const std::string key = fileClass + "\\shell\\" + verb.first;
            if (verb.second != "-") Fixture(key + "\\command", nullptr, "C:\\tool.exe \"%1\"");
            if (verb.second != "-" && !verb.second.empty()) Fixture(key, nullptr, verb.second);
            // Writing the display text creates the verb's key while its command subkey stays
            // missing.
            if (verb.second == "-") Fixture(key, nullptr, "No command");
        }
        CountedList* nodes = NewRootNodeList();
        AppendShellVerbs(AutoString(Text("C:\\dir\\a." + extension)), nodes);
        std::vector<std::string> shown;
        // Node 0 is the root of the list; the verbs start at 1.
        for (int32_t i = 1; i < nodes->Count(); ++i) {
            const MenuNode* node = MenuNodeAt(nodes, i);
            ASSERT_NE(nullptr, node->command) << c.what;
            EXPECT_EQ(kCommandExecute, node->command->kind) << c.what;
            EXPECT_EQ(1, node->depth) << c.what;
            shown.push_back(Shown(node->command->name.CStr()));
        }
        EXPECT_EQ(c.shown, shown) << c.what;
        DeleteMenuNodeList(nodes);
    }
}

// A shortcut's menu offers the verbs of the file it points to, and the
// shortcut is read without taking a drive root as its target.
uint32_t g_ResolveFlags = 0;

// Knows one shortcut, tool.lnk, and sends it to a.ctxs; any other path comes back as it is. The
// flags are kept for the test to check.
RcString ResolveToolShortcut(const RcString& path, uint32_t flags) {
    g_ResolveFlags = flags;
    const std::string name(path.CStr(), size_t(path.GetLength()));
    RcString target;
    target.InitCStr(name == "C:\\dir\\tool.lnk" ? "C:\\dir\\a.ctxs" : name.c_str());
    return target;
}

TEST_F(ContextMenuTest, AShortcutOffersTheVerbsOfItsTarget) {
    Fixture(".ctxs", nullptr, "ctxsfile");
    Fixture("ctxsfile\\shell\\zplay\\command", nullptr, "C:\\tool.exe \"%1\"");
    const FileTypeServices saved = g_FileTypeServices;
    g_FileTypeServices.resolveShellLink = ResolveToolShortcut;
    CountedList* nodes = NewRootNodeList();
    AppendShellVerbs(AutoString(Text("C:\\dir\\tool.lnk")), nodes);
    // Put back before the checks, because a failing ASSERT leaves the test at once and would leave
    // the replaced function behind for later tests.
    g_FileTypeServices = saved;
    EXPECT_EQ(kResolveNoRoot, g_ResolveFlags);
    // The root and the one verb. The extension .lnk itself adds nothing to the list.
    ASSERT_EQ(2, nodes->Count());
    EXPECT_EQ("zplay", Shown(MenuNodeAt(nodes, 1)->command->name.CStr()));
    DeleteMenuNodeList(nodes);
}

TEST_F(ContextMenuTest, AVerbRunsTheItemWithItsVerb) {
    Fixture(".ctxw", nullptr, "ctxwfile");
    Fixture("ctxwfile\\shell\\print\\command", nullptr, "C:\\tool.exe /p \"%1\"");
    CountedList* nodes = NewRootNodeList();
    AppendShellVerbs(AutoString(Text("C:\\dir\\a.ctxw")), nodes);
    ASSERT_EQ(2, nodes->Count());
    const Command& verb = *MenuNodeAt(nodes, 1)->command;
    EXPECT_EQ(9010, verb.iconId);
    // The second option carries the verb's registry name, "print", and not the word the menu shows
    // for it, since the name is what the shell needs to start it.
    EXPECT_EQ(Word(60) + "=" + Word(1260) + ";" + Word(1025) + "=print", OptionsOf(verb));
    DeleteMenuNodeList(nodes);
}

TEST_F(ContextMenuTest, TheViewerCommandNamesTheTypeFromItsKeys) {
    struct Case {
        const char* what;
        const char* typeName;  // QuickView\.ctxq, null none
        const char* anyName;   // QuickView\*, null none
        const char* path;
        const char* name;  // null: no command
    };
    const std::string viewer = Shown(Word(1528));
    // The type's own key wins over the one for every type. With neither there is no command for a
    // path, while an empty path asks about no type and gets the plain name.
    const Case cases[] = {
        {"the type's own key", "Ctxq Document", "All Files", "C:\\a.ctxq", "Quick View (Ctxq Document)"},
        {"the key of every type", nullptr, "All Files", "C:\\a.ctxq", "Quick View (All Files)"},
        {"no keys", nullptr, nullptr, "C:\\a.ctxq", nullptr},
        {"no path", nullptr, nullptr, "", "Quick View"},
    };
    for (const Case& c : cases) {
        // The cases share this key, so each one starts by removing it. SetClassesValue does not
        // note keys for TearDown; the deletion after the loop takes the last ones away.
        DeleteClassesKey("QuickView");
        if (c.typeName) SetClassesValue("QuickView\\.ctxq", nullptr, c.typeName);
        if (c.anyName) SetClassesValue("QuickView\\*", nullptr, c.anyName);
        SetClassesValue("QuickView\\Program", nullptr, "C:\\viewers\\view.exe");
        Command* command = MakeExternalViewerCommand(AutoString(Text(c.path)));
        EXPECT_EQ(c.name != nullptr, command != nullptr) << c.what;
        if (command && c.name) {
            EXPECT_EQ(c.name, Shown(command->name.CStr())) << c.what;
            EXPECT_EQ(9011, command->iconId) << c.what;
            EXPECT_EQ(Word(60) + "=" + Word(1529) + ";" + Word(77) + "=C:\\viewers\\view.exe", OptionsOf(*command))
                << c.what;
        }
        // The caller owns the command. In the case without keys this deletes null, which does
        // nothing.
        delete command;
    }
    // Without a program key: the viewer in the Windows directory.
    DeleteClassesKey("QuickView");
    Command* command = MakeExternalViewerCommand(SharedEmptyText());
    ASSERT_NE(nullptr, command);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof(windows));
    // Text 1527 follows the Windows directory directly, with nothing put between them.
    EXPECT_EQ(Word(60) + "=" + Word(1529) + ";" + Word(77) + "=" + windows + Word(1527), OptionsOf(*command));
    delete command;
}

TEST_F(ContextMenuTest, ProgramFilesByExtensionListsAndByTheirClass) {
    Fixture(".ctxp", nullptr, "ctxpfile");
    // The presence of the value marks the class as a program, whatever it holds: here it is empty,
    // and a.ctxp counts even with flags 0, when no extension list is asked for.
    Fixture("ctxpfile", "IsShortcut", "");
    Fixture(".ctxn", nullptr, "ctxnfile");
    Fixture("ctxnfile", nullptr, "Not a program");
    struct Case {
        const char* name;
        int flags;
        bool program;
    };
    // The flags choose the extension lists to look in, so the same name can pass under one flag
    // and fail under another: a.bat is a script but not in the program list. Case does not matter,
    // as A.EXE shows.
    const Case cases[] = {
        {"A.EXE", kProgramExtensions, true},   {"a.exe", kSmallProgramExtensions, false},
        {"a.com", kSmallProgramExtensions, true}, {"a.bat", kScriptExtensions, true},
        {"a.pif", kScriptExtensions, true},    {"a.cmd", kScriptExtensions, true},  // Wine reports NT
        {"a.bat", kProgramExtensions, false},  {"a.ctxp", 0, true},
        {"a.ctxp", 7, true},                   {"a.ctxn", 7, false},
        {"noextension", 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.program, IsProgramFile(AutoString(Text(c.name)), c.flags)) << c.name << " " << c.flags;
}

TEST_F(ContextMenuTest, AFileMenuReadsFromTheDefaultEntryDownToProperties) {
    FileType("ctxf", "ctxffile", "Ctxf Document");
    Fixture("ctxffile\\shell\\view\\command", nullptr, "C:\\tool.exe \"%1\"");
    Fixture("ctxffile\\shell\\print\\command", nullptr, "C:\\tool.exe /p \"%1\"");
    Fixture("QuickView\\.ctxf", nullptr, "Ctxf Text");
    Builtin(kBuiltinFiles)->AddCommand(NewKindCommand(4, "Delete"));
    Builtin(kBuiltinFiles)->AddCommand(NewKindCommand(kCommandSeparator));
    UserMenu("Beta", {"*.*"})->AddCommand(NewKindCommand(8, "Rename"));
    MenuDefinition* beta = FindMenuDefinition(AutoString(Text("Beta")));
    beta->AddCommand(NewKindCommand(9, "Attributes"));
    // The mask is in capitals and still matches a.ctxf, because Show asks for a comparison without
    // case.
    UserMenu("Alpha", {"*.CTXF"})->AddCommand(NewKindCommand(8, "Rename"));
    // Its mask does not fit the file, so Date must not turn up in the popup.
    UserMenu("Gamma", {"*.TXT"})->AddCommand(NewKindCommand(10, "Date"));
    g_Choice = 8;  // the view verb
    EXPECT_EQ(1, Show("C:\\dir\\a.ctxf", kContextFile));
    const std::string print = Shown(Word(1536));
    // Nodes are numbered after the repeated Rename is gone: Open 1, Rename 2, Attributes 3, a
    // separator 4, Delete 5, the separators 6 and 7 shown as one, then view 8, print 9, the viewer
    // 10 and Properties 11.
    ASSERT_EQ(1u, g_Popups.size());
    // Beta's Rename repeats Alpha's: the upper one stays. Files ends in a
    // separator, which joins the one below it.
    EXPECT_EQ("Open (Ctxf Document)#1|Rename#2|Attributes#3|-|Delete#5|-|view#8|" + print +
                  "#9|Quick View (Ctxf Text)#10|Properties#11",
              g_Popups[0]);
    ASSERT_EQ(1u, g_Commands.size());
    // Kind 14 with the file's path and the mode given to Show. The last option names the verb
    // chosen.
    EXPECT_EQ("14 view C:\\dir\\a.ctxf -3 " + Word(60) + "=" + Word(1260) + ";" + Word(1025) + "=view", g_Commands[0]);
}

TEST_F(ContextMenuTest, TheDefaultEntryRunsWithoutAMenu) {
    FileType("ctxd", "ctxdfile", "Ctxd Sheet");
    Builtin(kBuiltinFiles)->AddCommand(NewKindCommand(4, "Delete"));
    EXPECT_EQ(1, Show("C:\\dir\\b.ctxd", kContextFile, -3, kContextRunDefault));
    EXPECT_TRUE(g_Popups.empty());
    // No popup was asked, and the command has no verb option, unlike the one a verb entry runs:
    // the default action is left to the shell.
    ASSERT_EQ(1u, g_Commands.size());
    EXPECT_EQ("14 " + Word(1555) + "Ctxd Sheet" + Word(654) + " C:\\dir\\b.ctxd -3 " + Word(60) + "=" + Word(1260),
              g_Commands[0]);
}

TEST_F(ContextMenuTest, GenericOrMissingTypesOfferOpenWith) {
    struct Case {
        const char* extension;
        const char* description;  // null: no registered type
    };
    const Case cases[] = {{"ctxg", "ZIP archive"}, {"ctxh", "TAR archive"}, {"ctxz", nullptr}};
    for (const Case& c : cases) {
        if (c.description) FileType(c.extension, std::string(c.extension) + "file", c.description);
        // The popups add up across the cases, so the list is emptied for the count below.
        g_Popups.clear();
        EXPECT_EQ(1, Show(std::string("C:\\e.") + c.extension, kContextFile)) << c.extension;
        // An empty Files menu and no user menu: the default entry and
        // Properties, the separators between them folded into one.
        ASSERT_EQ(1u, g_Popups.size()) << c.extension;
        // Properties is node 4: the default entry is 1, and the separators at 2 and 3 show as one.
        EXPECT_EQ(Shown(Word(1556)) + "#1|-|Properties#4", g_Popups[0]) << c.extension;
    }
}

TEST_F(ContextMenuTest, APathInsideAnArchiveHasNoProperties) {
    Builtin(kBuiltinDirectories)->AddCommand(NewKindCommand(13, "Create Directory"));
    // The ":\\" after a.zip makes the rest a path inside the archive. The first two calls use such
    // paths and get no Properties; the third, an ordinary directory, does.
    EXPECT_EQ(1, Show("C:\\a.zip:\\inner\\b.ctxz", kContextFile));
    EXPECT_EQ(1, Show("C:\\a.zip:\\inner", kContextDirectory, -1));
    EXPECT_EQ(1, Show("C:\\dir", kContextDirectory, -1));
    ASSERT_EQ(3u, g_Popups.size());
    EXPECT_EQ(Shown(Word(1556)) + "#1", g_Popups[0]);
    EXPECT_EQ("Create Directory#1", g_Popups[1]);
    EXPECT_EQ("Create Directory#1|-|Properties#3", g_Popups[2]);
}

TEST_F(ContextMenuTest, ADirectoryWithNothingToOfferShowsNoMenu) {
    // The built-in directory menu is empty here and a path inside an archive gets no Properties,
    // so no command is left and the result is 0.
    EXPECT_EQ(0, Show("C:\\a.zip:\\inner", kContextDirectory, -1));
    EXPECT_TRUE(g_Popups.empty());
    EXPECT_TRUE(g_Commands.empty());
}

TEST_F(ContextMenuTest, ATreeItemWithOneCommandRunsIt) {
    Builtin(kBuiltinSixthMenu)->AddCommand(NewKindCommand(kCommandSeparator));
    Builtin(kBuiltinSixthMenu)->AddCommand(NewKindCommand(6, "Update"));
    // The separator does not count, so Update is the one command and runs at once. g_Choice is
    // still -1, so a popup would have run nothing.
    EXPECT_EQ(1, Show("C:\\tree", kContextTreeItem, 7));
    EXPECT_TRUE(g_Popups.empty());
    ASSERT_EQ(1u, g_Commands.size());
    EXPECT_EQ(0u, g_Commands[0].find("6 Update C:\\tree "));
}

TEST_F(ContextMenuTest, ACancelledPopupRunsNothing) {
    Builtin(kBuiltinSixthMenu)->AddCommand(NewKindCommand(6, "Update"));
    Builtin(kBuiltinSixthMenu)->AddCommand(NewKindCommand(13, "Create"));
    g_Choice = -1;
    // Two commands are enough for a popup. The call reports 1 although nothing runs, since the
    // menu was shown.
    EXPECT_EQ(1, Show("C:\\tree", kContextTreeItem, 7));
    EXPECT_EQ(std::vector<std::string>{"Update#1|Create#2"}, g_Popups);
    EXPECT_TRUE(g_Commands.empty());
}

TEST_F(ContextMenuTest, TheTaskbarMenuRunsCommandsAndPopsUpFolders) {
    // Fills in the taskbar's service functions that the rest of the test calls.
    InstallContextMenus();
    MenuDefinition* taskbar = Builtin(kBuiltinTaskbar);
    taskbar->AddCommand(NewKindCommand(17, "Settings"));
    // A folder holding a separator and a command, after the command.
    CountedList* folder = BuildList({Folder(1, "Tools"), Separator(2), Entry(2, 13, "Create")});
    for (int32_t i = 1; i < folder->Count(); ++i) {
        // Copies, because the list from BuildList is freed below while the definition keeps its
        // nodes. The loop starts at 1 to leave out that list's own root.
        MenuNode* copy = NewNodeCopy(*MenuNodeAt(folder, i));
        if (copy->name) copy->lastChild = copy;
        taskbar->tree.nodes.InsertAt(copy, taskbar->tree.nodes.Count());
    }
    // The definition now holds nodes from two sources, so the links of the whole tree are worked
    // out again from the depths.
    LinkMenuNodes(&taskbar->tree.nodes);
    DeleteMenuNodeList(folder);
    // The menu editor rebuilds the icons while it holds the definitions.
    LockMenuDefinitions();
    g_TaskbarIconServices.rebuildMenu();
    UnlockMenuDefinitions();
    // The root is 0, Settings 1, Tools 2, the separator 3 and Create 4. Settings and Tools
    // therefore have parent 0, and Create has parent 2.
    ASSERT_EQ(5, g_TaskbarIconServices.menuNodeCount());
    EXPECT_EQ(0, g_TaskbarIconServices.menuNodeParent(1));
    EXPECT_EQ(0, g_TaskbarIconServices.menuNodeParent(2));
    EXPECT_EQ(2, g_TaskbarIconServices.menuNodeParent(4));
    EXPECT_TRUE(g_TaskbarIconServices.menuNodeIsSubmenu(2));
    EXPECT_FALSE(g_TaskbarIconServices.menuNodeIsSubmenu(1));
    EXPECT_STREQ("Tools", AutoString(g_TaskbarIconServices.menuNodeName(2)).CStr());
    EXPECT_STREQ("Settings", AutoString(g_TaskbarIconServices.menuNodeName(1)).CStr());
    // A folder is nothing to run.
    g_TaskbarActionServices.runEntryCommand(2);
    Settle();
    EXPECT_TRUE(g_Commands.empty());

    g_TaskbarActionServices.runEntryCommand(1);
    Settle();
    ASSERT_EQ(1u, g_Commands.size());
    EXPECT_EQ(0u, g_Commands[0].find("17 Settings "));
    // The entry keeps its own Command: a second click runs another copy.
    g_TaskbarActionServices.runEntryCommand(1);
    Settle();
    EXPECT_EQ(2u, g_Commands.size());

    // In the submenu's own list Tools is the root 0, the separator 1 and Create 2. The separator
    // leads and is not shown, but it keeps its number.
    g_Choice = 2;
    g_TaskbarActionServices.showEntrySubmenu(2);
    Settle();
    EXPECT_EQ(std::vector<std::string>{"Create#2"}, g_Popups);
    ASSERT_EQ(3u, g_Commands.size());
    EXPECT_EQ(0u, g_Commands[2].find("13 Create "));
}

TEST_F(ContextMenuTest, ACopiedSubmenuCountsItsDepthsFromItsTop) {
    // The nodes are A 1, F 2, G 3, B 4, C 5 and D 6 behind the root. Copying from 2 takes F and
    // what lies under it, up to C; D is at F's own depth and ends the copy.
    CountedList* nodes = BuildList({Entry(1, 4, "A"), Folder(1, "F"), Folder(2, "G"), Entry(3, 8, "B"),
                                    Entry(2, 9, "C"), Entry(1, 10, "D")});
    CountedList* copy = CopyTaskbarSubmenu(nodes, 2);
    ASSERT_NE(nullptr, copy);
    std::vector<int32_t> depths;
    for (int32_t i = 0; i < copy->Count(); ++i) depths.push_back(MenuNodeAt(copy, i)->depth);
    // F, G, B and C had depths 1, 2, 3 and 2; F's own depth is taken off each.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 1}), depths);
    // The links must point at the copies and not at the source nodes, and the top one has no
    // parent, so that the copy stands as a tree of its own.
    EXPECT_EQ(nullptr, MenuNodeAt(copy, 0)->parent);
    EXPECT_EQ(MenuNodeAt(copy, 1), MenuNodeAt(copy, 2)->parent);
    EXPECT_EQ(MenuNodeAt(copy, 3), MenuNodeAt(copy, 0)->lastChild);
    // The list ends at node 6, so 7 names no node and gives null.
    EXPECT_EQ(nullptr, CopyTaskbarSubmenu(nodes, 7));
    DeleteMenuNodeList(copy);
    DeleteMenuNodeList(nodes);
}

TEST_F(ContextMenuTest, ARightPressOutsideTheWindowsShowsTheMainMenu) {
    InstallContextMenus();
    Builtin(kBuiltinMainMenu)->AddCommand(NewKindCommand(19, "Exit"));
    g_Choice = 1;
    ControlHit hit = {};
    const InputEvent press = {0, kInputRight | kInputPress, 10, 10, kNoWindow};
    // The result is 0 for the left press below as well: it says that no window was hit. Whether a
    // menu was opened shows only in g_Popups, after Settle.
    EXPECT_EQ(0, HitTestInputEvent(press, &hit, nullptr));
    Settle();
    // A single command still gets its popup here, unlike the menu of a tree item, which would run
    // it at once.
    EXPECT_EQ(std::vector<std::string>{"Exit#1"}, g_Popups);
    ASSERT_EQ(1u, g_Commands.size());
    EXPECT_EQ(0u, g_Commands[0].find("19 Exit "));
    // A list of nothing but its root is only freed.
    CreateTask(ShowCommandMenuTask, NewRootNodeList(), kTaskOrdinary);
    Settle();
    EXPECT_EQ(1u, g_Popups.size());
    // A left press there does nothing.
    const InputEvent left = {0, kInputLeft | kInputPress, 10, 10, kNoWindow};
    EXPECT_EQ(0, HitTestInputEvent(left, &hit, nullptr));
    Settle();
    EXPECT_EQ(1u, g_Popups.size());
}

}  // namespace
