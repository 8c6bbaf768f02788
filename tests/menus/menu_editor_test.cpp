// The menu editor on real windows of the test display: inserting,
// dissolving, deleting and collapsing in a shown tree, row drags finished
// at chosen points, the menu list's and mask list's refusals and trimming,
// the built-in menus' protection, Cancel and OK.
#include "menus/editor/menu_editor.h"

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/dialogs/command_property_editor.h"
#include "app/dialogs/entry_dialogs.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/editor/menu_tree_list.h"
#include "menus/trees/menu_clipboard.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_definitions_module.h"
#include "tests/app/command_defaults_support.h"
#include "tests/menus/dialog_test_support.h"
#include "tests/support/string_helpers.h"
#include "ui/controls/key_control.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/ui_upcalls.h"

namespace {

// The right button's click code is the left one's shifted by kRightActionShift. The tests send it
// as an event code to open the popups.
constexpr int32_t kRightClick = kActionClick << kRightActionShift;

// The recorders below append one text per dialog, message or drop, and the tests compare whole
// lists, so a change to a recorder's wording breaks their expectations. SetUp empties the list,
// and tests clear it again before a step whose calls they check alone.
std::vector<std::string> g_Calls;
// Popups are kept apart from g_Calls, so a test can require that no dialog or message came up even
// after a popup was shown.
std::vector<std::string> g_Popups;
std::string g_NameAnswer;
bool g_QuestionAnswer;
// The zero-based entry RecordPopup picks. Blank lines between entries don't count but greyed
// entries do. SetUp sets -1, so a popup is then only recorded.
int32_t g_PopupChoice;
int32_t g_PropertiesResult;
int32_t g_Rebuilds;

void RecordAskName(RcString* name, const RcString& title, WindowBase*) {
    // The name is logged before the answer overwrites it, so the log shows what the dialog was
    // opened with.
    g_Calls.push_back("name " + Str(*name) + "|" + Str(title));
    name->AssignCStr(g_NameAnswer.c_str());
}
void RecordAskMenuName(RcString* name, WindowBase*) {
    g_Calls.push_back("menu name " + Str(*name));
    name->AssignCStr(g_NameAnswer.c_str());
}
int32_t RecordProperties(WindowBase*, Command& command) {
    g_Calls.push_back("properties " + std::to_string(command.kind));
    // The command is touched only when the result says so, so that the answer and the command's
    // state agree.
    if (g_PropertiesResult == kPropertiesChanged) command.name.AssignCStr("Changed");
    return g_PropertiesResult;
}
void RecordPalette(WindowBase*) { g_Calls.push_back("palette"); }
void RecordMessage(int leading, const RcString&) { g_Calls.push_back("message " + std::to_string(leading)); }
bool RecordQuestion(int leading, const RcString& text) {
    g_Calls.push_back("question " + std::to_string(leading) + " " + Str(text));
    return g_QuestionAnswer;
}
int32_t RecordPopup(const RcString& lines) {
    g_Popups.push_back(Str(lines));
    return g_PopupChoice;
}
int32_t g_ChosenIcon;
std::string g_ChosenName;
int32_t RecordIcon(WindowBase*, const RcString& file, int32_t current, RcString* name) {
    g_Calls.push_back("icon " + Str(file) + "|" + std::to_string(current) + "|" + Str(*name));
    // With -1 for no icon the name stays as it came in, so g_ChosenName can't reach the editor in
    // that case.
    if (g_ChosenIcon != -1) name->AssignCStr(g_ChosenName.c_str());
    return g_ChosenIcon;
}
// The mask dialog in multiple mode: three chosen texts.
int ChooseThreeMasks(WindowBase*, const RcString&, bool multiple, CountedList** masks) {
    g_Calls.push_back(std::string("masks ") + (multiple ? "multiple" : "single"));
    *masks = NewCountedList();
    // Four texts go in, each appended at the end. The first needs trimming, the second is one the
    // editor refuses, and the third equals the trimmed first, so only "*.c" and "*.h" remain as
    // masks.
    for (const char* mask : {" *.c ", "a|b", "*.c", "*.h"}) (*masks)->InsertAt(NewStringFromCStr(mask), (*masks)->Count());
    return 1;
}
void RecordRun(Command* command) {
    g_Calls.push_back("run " + Str(command->name));
    // The run call hands the command over and it is deleted here. The editor must therefore pass a
    // copy, or the tree would keep a pointer to a freed command.
    delete command;
}
CountedList* NoNodes(DragItem*, WindowBase*) { return nullptr; }
CountedList* NoNames(void*) { return nullptr; }
bool NoDrag(DragItem*, WindowBase*) { return false; }
void NoMainMenu() {}
void CountRebuild() { ++g_Rebuilds; }
void NoFree() {}
void RecordTaskbarDrop(DragItem* item) {
    const auto* nodes = static_cast<const CountedList*>(item->data);
    // A drop without a node list counts as 0 instead of being dereferenced.
    g_Calls.push_back("taskbar " + std::to_string(nodes ? nodes->Count() : 0));
}
// Operand names: the dropped path's own name.
CountedList* PathName(DragItem* item) {
    CountedList* names = NewCountedList();
    std::string path = Str(*static_cast<const RcString*>(item->data));
    names->InsertAt(NewStringFromCStr(path.substr(path.rfind('\\') + 1).c_str()), 0);
    return names;
}

// A tree entry: depth, folder or command, name, and whether it is a row.
struct Entry {
    // Entries of the first level have depth 1, because the root, which is not listed, has depth 0.
    int32_t depth;
    bool folder;
    const char* name;
    // False for an entry inside a closed folder: it is a node of the tree but has no row in the
    // list.
    bool row;
};

Command* NamedCommand(int32_t kind, const char* name) {
    // Path and arguments are the shared empty text; only the kind and the name tell these commands
    // apart.
    auto* command = new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                CommandArguments{SharedEmptyText()});
    command->name.AssignCStr(name);
    return command;
}

void BuildTree(MenuTree& tree, const std::vector<Entry>& entries) {
    // Reset leaves the root in place, which is why the entry tables begin with the first level.
    tree.Reset();
    for (const Entry& entry : entries) {
        RcString name;
        name.InitCStr(entry.name);
        // Nodes are created without a parent. Their place comes only from the order of the entries
        // and the depth set below, so a table must list each folder directly before its contents.
        MenuNode* node = entry.folder ? NewFolderNode(nullptr, name, kNoNodeIcon)
                                      : NewCommandNode(nullptr, NamedCommand(kCommandCopy, entry.name));
        name.Release();
        node->depth = entry.depth;
        tree.AppendNode(node, entry.row);
    }
    // Linking reads the depths of neighbouring nodes, so it has to wait until the last node is
    // appended.
    LinkMenuNodes(&tree.nodes);
}

std::string NodeName(const MenuNode* node) {
    // A folder always has a last child, itself when empty, while a command entry has none. The
    // test therefore also decides which of the two name fields can be read.
    return node->lastChild ? Str(*node->name) : Str(node->command->name);
}

// The nodes as "name/depth", then "|" and the rows by name.
std::string Describe(const MenuTree& tree) {
    std::string text;
    for (int32_t i = 0; i < tree.NodeCount(); ++i)
        text += (i ? " " : "") + NodeName(tree.NodeAt(i)) + "/" + std::to_string(tree.NodeAt(i)->depth);
    text += " |";
    for (int32_t row = 0; row < tree.RowCount(); ++row) text += " " + NodeName(tree.RowAt(row));
    return text;
}

// Every parent is the nearest preceding node one level up, every folder's
// last child its last direct child (itself when empty), the rows a
// sub-list of the nodes.
std::string CheckLinks(const MenuTree& tree) {
    // The result is empty for a sound tree; otherwise it names the first broken link. The expected
    // links are worked out from order and depth alone, independently of the pointers under test.
    for (int32_t i = 0; i < tree.NodeCount(); ++i) {
        const MenuNode* node = tree.NodeAt(i);
        const MenuNode* parent = nullptr;
        // The search runs backwards and stops at the first match. For the root it looks for depth
        // -1, finds nothing, and so expects a null parent.
        for (int32_t up = i - 1; up >= 0 && !parent; --up)
            if (tree.NodeAt(up)->depth == node->depth - 1) parent = tree.NodeAt(up);
        if (node->parent != parent) return "parent of " + NodeName(node);
        if (!node->lastChild) continue;
        // Starting with the folder itself gives the expected value for an empty folder without a
        // special case.
        const MenuNode* last = node;
        // The folder ends at the first node that is not deeper than it. For A in the sample, a1
        // and then a2 become the candidate, and x at depth 1 ends the loop with a2. Deeper
        // descendants are passed over without becoming the candidate.
        for (int32_t down = i + 1; down < tree.NodeCount() && tree.NodeAt(down)->depth > node->depth; ++down)
            if (tree.NodeAt(down)->depth == node->depth + 1) last = tree.NodeAt(down);
        if (node->lastChild != last) return "last child of " + NodeName(node);
    }
    // This position is never set back between rows, so the rows must not only be nodes of the tree
    // but also stand in the same order.
    int32_t at = 0;
    for (int32_t row = 0; row < tree.RowCount(); ++row) {
        while (at < tree.NodeCount() && tree.NodeAt(at) != tree.RowAt(row)) ++at;
        if (at == tree.NodeCount()) return "row " + std::to_string(row);
    }
    return "";
}

// Root; open folder A with a1, a2; command x; empty folder E; closed
// folder F with f1.
const std::vector<Entry> kSample = {{1, true, "A", true},   {2, false, "a1", true}, {2, false, "a2", true},
                                    {1, false, "x", true},  {1, true, "E", true},   {1, true, "F", true},
                                    {2, false, "f1", false}};
// Row numbers of the sample as built. Row 0 is the root and a2 is row 3. f1 is a node without a
// row, so there are eight nodes but seven rows. After a change that moves rows these constants no
// longer name the same entries.
constexpr int32_t kRowA = 1, kRowA1 = 2, kRowX = 4, kRowE = 5, kRowF = 6;

// A window with one drop area over its client that takes menu entries.
class DropTargetWindow : public WindowBase {
public:
    DropTargetWindow()
        : WindowBase(10, 10, 160, 120, &Title(), 0, kIconDialog, kNoHelpContext, -1) {
        // The area's last coordinates are inclusive: 0 to 159 and 0 to 119 cover the 160 by 120
        // window.
        AddDropArea(9, kDropCommands, 0, 0, 159, 119);
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
    void OnDrop(DragItem* item) override {
        const auto* nodes = static_cast<const CountedList*>(item->data);
        // The log holds the node count and the kind, which tells a single command from a folder
        // sent with its contents.
        g_Calls.push_back("window drop " + std::to_string(nodes ? nodes->Count() : 0) + " kind " +
                          std::to_string(item->kind));
    }

private:
    static const RcString& Title() {
        // The title is needed while the base class is being constructed, so it comes from a static
        // function and lives in a static that is filled on first use.
        static RcString title = {nullptr, 0};
        if (!title.text) title.InitCStr("Drop Target");
        return title;
    }
};

// Each test starts with the built-in menus and a user menu "Sample" in the definition list, and
// with every dialog the editor could open replaced by a recorder, so no test waits for an answer.
// The static helpers send events as the controls would and let the resulting work finish before
// they return where that matters.
class MenuEditorTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        LoadPlainCommandDefaults();
        g_ConfigModified = 0;
        g_Calls.clear();
        g_Popups.clear();
        g_NameAnswer = " ";
        g_QuestionAnswer = true;
        g_PopupChoice = -1;
        g_PropertiesResult = kPropertiesUnchanged;
        g_Rebuilds = 0;
        g_ChosenIcon = -1;
        g_ChosenName.clear();
        // The table is filled by position, so the entries must stay in the order of the
        // structure's members.
        g_MenuEditorNeighbours = {RecordAskName, RecordAskMenuName, RecordProperties, RecordPalette,
                                  RecordMessage, RecordQuestion,    RecordPopup,      RecordIcon,
                                  RecordRun,     NoNodes,           PathName,         NoNames,
                                  NoDrag,        NoMainMenu};
        // Saved before the two overrides because TearDown puts this structure back by hand; the
        // upcalls and the editor's neighbours have reset functions instead.
        savedTaskbar_ = g_TaskbarIconServices;
        g_TaskbarIconServices.rebuildMenu = CountRebuild;
        g_TaskbarIconServices.freeMenu = NoFree;
        g_UiUpcalls.freeDroppedCommands = DeleteMenuNodeList;
        g_UiUpcalls.dropOnTaskbarIcon = RecordTaskbarDrop;
        CreateMenuClipboard();
        CreateMenuDefinitionList();
        LockMenuDefinitions();
        AddDefaultMenus();
        // The six built-in menus, whatever the defaults hold.
        for (const char* builtin : {"Files", "Directories", "Main Menu", "Control Window", "Taskbar", "The 6th Menu"}) {
            RcString text;
            text.InitCStr(builtin);
            // Only names the defaults did not supply are added, so no built-in menu appears twice.
            if (!FindMenuDefinition(text)) InsertMenuDefinition(new MenuDefinition(text));
            text.Release();
        }
        UnlockMenuDefinitions();
        RcString name;
        name.InitCStr("Sample");
        auto* sample = new MenuDefinition(name);
        name.Release();
        // The tree is complete before the definition enters the list, so the list never holds a
        // half-built sample.
        BuildTree(sample->tree, kSample);
        InsertMenuDefinition(sample);
        // Cleared last, so that building the menus does not count as an edit and each test starts
        // from 0.
        g_MenuEditorModified = 0;
    }
    void TearDown() override {
        // A test may end, or fail, with its editor open. It is closed first, because it works on
        // the definitions and the clipboard that are destroyed further down.
        if (MenuEditor* editor = OpenedMenuEditor()) Send(editor, ControlEvent{0, 0, kEventCloseRequest, 0});
        DialogTest::TearDown();
        DestroyMenuDefinitionList();
        DestroyMenuClipboard();
        g_TaskbarIconServices = savedTaskbar_;
        ResetUiUpcalls();
        ResetMenuEditorNeighbours();
        FreeCommandDefaults();
    }

    static MenuEditor* Open(const char* menu) {
        RcString title, name;
        title.InitCStr("Menus");
        name.InitCStr(menu);
        // With an editor already open this opens no second one, and the returned pointer is then
        // the existing editor.
        OpenMenuEditor(title, kIconDialog, name);
        title.Release();
        name.Release();
        Settle();
        return OpenedMenuEditor();
    }
    // The tree is looked up on every call, since selecting another menu changes which one is
    // shown. Don't hold the reference across such a change.
    static MenuTree& Shown(MenuEditor* editor) { return *editor->GetTree()->GetTree(); }
    static std::vector<std::string> MenuNames() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < g_MenuDefinitions.Count(); ++i)
            names.push_back(Str(static_cast<MenuDefinition*>(g_MenuDefinitions.GetAt(i))->name));
        return names;
    }
    // Returns null when no menu has the name, which tests use to prove that one is gone or was
    // never made.
    static MenuDefinition* Definition(const char* name) {
        RcString text;
        text.InitCStr(name);
        MenuDefinition* found = FindMenuDefinition(text);
        text.Release();
        return found;
    }
    static std::vector<std::string> Masks(const char* menu) {
        std::vector<std::string> masks;
        const MenuDefinition* definition = Definition(menu);
        // An unknown menu gives the same empty list as a menu without masks, so an empty result
        // doesn't prove that the menu exists.
        for (int32_t i = 0; definition && i < definition->masks.Count(); ++i)
            masks.push_back(Str(*static_cast<const RcString*>(definition->masks.GetAt(i))));
        return masks;
    }
    static void TreeKey(MenuEditor* editor, int32_t key) {
        // The key acts on the current row, so callers set that first. Adding kKeyEventCode to the
        // key marks the event as a key press.
        Send(editor, ControlEvent{0, editor->GetTree()->GetCurrent(), kEditorTreeId, key + kKeyEventCode});
    }
    static void FieldEnter(MenuEditor* editor, int32_t field, const std::string& text) {
        // The text is really put into the field before Enter is reported, because the editor's
        // handling and the later checks both read it from there.
        Type(editor, field, text);
        Send(editor, ControlEvent{kEditEnterPressed, 0, field, kEditEventCode});
    }
    // A finished drag of a row, dropped at a screen point.
    static void DropRowAt(MenuEditor* editor, int32_t row, int32_t x, int32_t y, int32_t target = kNoDropIcon) {
        // The serial id goes into the item as the drag's source and also serves to lock and unlock
        // the window.
        const WindowSerialId id = editor->GetId();
        // The drag is finished with the editor locked. A failed assertion here leaves only this
        // helper, and the test itself carries on.
        ASSERT_EQ(editor, LockWindowBySerial(id));
        auto* item = new DragItem{nullptr, x, y, kDragCommands, target, id};
        MenuTree& tree = Shown(editor);
        // Replaces the kind given above: a folder travels as kDragCommands with its contents, a
        // plain entry as kDragOneCommand.
        item->kind = tree.RowAt(row)->lastChild ? kDragCommands : kDragOneCommand;
        // The item belongs to the drag from here on; the helper neither uses nor frees it
        // afterwards.
        editor->GetTree()->FinishRowDrag(item, row, true);
        UnlockWindowBySerial(id);
        // Clears whatever error value the drag left with the task, so that it doesn't carry over
        // into the next step.
        SetTaskError(0);
        Settle();
    }
    // Waits until a window is the top-most one at a screen point: other
    // programs of the run may show windows over it for a while.
    static ::testing::AssertionResult TopAt(WindowBase* window, POINT point) {
        HWND top = nullptr;
        // With 10 ms of sleep per round, 3000 rounds give another window at least 30 seconds to go
        // away before the test fails.
        for (int attempt = 0; attempt < 3000; ++attempt) {
            Settle();
            // The point may hit a child control, so the comparison uses the root window above it.
            top = GetAncestor(WindowFromPoint(point), GA_ROOT);
            if (top == window->GetHandle()) return ::testing::AssertionSuccess();
            window->BringForward(false);
            Sleep(10);
        }
        // Starts empty, so the failure text is still valid when no window was found at the point.
        char title[80] = "";
        if (top) GetWindowTextA(top, title, sizeof title);
        return ::testing::AssertionFailure() << "window \"" << title << "\" stays over the drop point";
    }
    // The screen point of the middle of a tree row.
    static POINT RowPoint(MenuEditor* editor, int32_t row) {
        MenuEditorTree* list = editor->GetTree();
        // The y value is the row's upper edge plus two pixels, counted from the first visible row.
        // The row need not exist: row 9 of the seven-row sample gives a point below the last
        // entry, which the drag test uses on purpose.
        POINT point = {list->GetLeft() + 20, list->GetTop() + (row - list->GetTopItem()) * list->GetPitch() + 2};
        ClientToScreen(editor->GetHandle(), &point);
        return point;
    }
    static void DropOn(MenuEditor* editor, int32_t area, int32_t kind, void* data, int32_t row = 0) {
        POINT point = area == kMaskDropArea
                          ? POINT{editor->GetMaskList()->GetLeft() + 10, editor->GetMaskList()->GetTop() + 4}
                          : RowPoint(editor, row);
        // RowPoint already returns screen coordinates, so only the mask list's point is converted.
        // Converting both would shift the row's point by the window's position a second time.
        if (area == kMaskDropArea) ClientToScreen(editor->GetHandle(), &point);
        auto* item = new DragItem{data, point.x, point.y, kind, kNoDropIcon, kPathIsFile};
        // The delivery runs as a task of its own, so nothing may be checked before Settle has let
        // it finish. The data passes along with the item; callers don't free it.
        CreateTask(DeliverDropTask, item, kTaskOrdinary);
        Settle();
    }

    TaskbarIconServices savedTaskbar_;
};

CountedList* OneFolder(const char* name) {
    CountedList* list = NewCountedList();
    RcString text;
    text.InitCStr(name);
    // The node has neither parent nor a useful depth yet; inserting it into a tree gives it both.
    list->InsertAt(NewFolderNode(nullptr, text, kNoNodeIcon), 0);
    text.Release();
    return list;
}

// A command row and a closed folder get the new node in front of them, at their own level. The
// root, an open folder and an empty one take it as last child. For a1 the rule for commands
// already makes N the first child of A, at depth 2.
TEST_F(MenuEditorTest, InsertingPlacesTheNodesByTheKindOfRow) {
    const struct {
        const char* what;
        int32_t row;
        const char* expected;
    } cases[] = {
        {"a command row: before it, at its level", kRowX,
         "\\/0 A/1 a1/2 a2/2 N/1 x/1 E/1 F/1 f1/2 | \\ A a1 a2 N x E F"},
        {"a first child: first child of its folder", kRowA1,
         "\\/0 A/1 N/2 a1/2 a2/2 x/1 E/1 F/1 f1/2 | \\ A N a1 a2 x E F"},
        {"an open folder: its last child", kRowA,
         "\\/0 A/1 a1/2 a2/2 N/2 x/1 E/1 F/1 f1/2 | \\ A a1 a2 N x E F"},
        {"an empty folder: its only child and a row", kRowE,
         "\\/0 A/1 a1/2 a2/2 x/1 E/1 N/2 F/1 f1/2 | \\ A a1 a2 x E N F"},
        {"a closed folder: before it", kRowF, "\\/0 A/1 a1/2 a2/2 x/1 E/1 N/1 F/1 f1/2 | \\ A a1 a2 x E N F"},
        {"the root: its last child", 0, "\\/0 A/1 a1/2 a2/2 x/1 E/1 F/1 f1/2 N/1 | \\ A a1 a2 x E F N"},
    };
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    for (const auto& c : cases) {
        BuildTree(Shown(editor), kSample);
        // BuildTree works on the tree alone, so the list control must be told about the new rows
        // before the row counts can agree.
        editor->GetTree()->ResetRows();
        g_MenuEditorModified = 0;
        // The inserted nodes become part of the tree, so every case needs a fresh list.
        Shown(editor).InsertNodes(OneFolder("N"), c.row);
        EXPECT_EQ(c.expected, Describe(Shown(editor))) << c.what;
        EXPECT_EQ("", CheckLinks(Shown(editor))) << c.what;
        EXPECT_EQ(Shown(editor).RowCount(), editor->GetTree()->GetCount()) << c.what;
        EXPECT_EQ(1, g_MenuEditorModified) << c.what;
    }
}

TEST_F(MenuEditorTest, DissolvingDeletingAndCollapsingKeepTheTreeSound) {
    const struct {
        const char* what;
        int32_t row;
        // The actions take only the tree, because the row they work on is the list's current one,
        // set just before the call.
        void (*act)(MenuTree&);
        const char* expected;
    } cases[] = {
        {"dissolve a closed folder: its children become rows in its place", kRowF,
         [](MenuTree& t) { t.DissolveFolder(true); }, "\\/0 A/1 a1/2 a2/2 x/1 E/1 f1/1 | \\ A a1 a2 x E f1"},
        {"dissolve an open folder: its rows move one level up", kRowA, [](MenuTree& t) { t.DissolveFolder(true); },
         "\\/0 a1/1 a2/1 x/1 E/1 F/1 f1/2 | \\ a1 a2 x E F"},
        {"dissolve the last, empty folder", kRowE, [](MenuTree& t) { t.DissolveFolder(false); },
         "\\/0 A/1 a1/2 a2/2 x/1 F/1 f1/2 | \\ A a1 a2 x F"},
        {"delete a folder with its entries", kRowA, [](MenuTree& t) { t.DeleteEntry(false, true); },
         "\\/0 x/1 E/1 F/1 f1/2 | \\ x E F"},
        {"delete the last entry of a folder", 3, [](MenuTree& t) { t.DeleteEntry(false, true); },
         "\\/0 A/1 a1/2 x/1 E/1 F/1 f1/2 | \\ A a1 x E F"},
        {"delete the root: the root alone stays", 0, [](MenuTree& t) { t.DeleteEntry(false, true); }, "\\/0 | \\"},
    };
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    for (const auto& c : cases) {
        // Every case starts from the full sample, so the expected texts don't depend on the order
        // of the table.
        BuildTree(Shown(editor), kSample);
        editor->GetTree()->ResetRows();
        editor->GetTree()->SetCurrent(c.row, false);
        c.act(Shown(editor));
        EXPECT_EQ(c.expected, Describe(Shown(editor))) << c.what;
        EXPECT_EQ("", CheckLinks(Shown(editor))) << c.what;
        EXPECT_EQ(Shown(editor).RowCount(), editor->GetTree()->GetCount()) << c.what;
    }
    // The root's folder is its own last child again.
    EXPECT_EQ(Shown(editor).Root(), Shown(editor).Root()->lastChild);

    // Open F, then collapse the root: the first level alone shows.
    BuildTree(Shown(editor), kSample);
    editor->GetTree()->ResetRows();
    editor->GetTree()->SetCurrent(kRowF, false);
    editor->GetTree()->Expand();
    // Opening F adds f1 as the eighth row.
    EXPECT_EQ(" \\ A a1 a2 x E F f1", Describe(Shown(editor)).substr(Describe(Shown(editor)).find('|') + 1));
    editor->GetTree()->SetCurrent(0, false);
    // Collapsing the root takes away the rows of the folders below it too: a1, a2 and f1 go, and
    // five of the eight rows are left.
    editor->GetTree()->Collapse();
    EXPECT_EQ(" \\ A x E F", Describe(Shown(editor)).substr(Describe(Shown(editor)).find('|') + 1));
    EXPECT_EQ(5, editor->GetTree()->GetCount());
}

// The question depends on what is deleted: 1252 for a command, 1250 for a folder with its
// contents, 1251 for everything under the root.
TEST_F(MenuEditorTest, DeleteKeysAskFirstAndNoKeepsEverything) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    const std::string before = Describe(Shown(editor));
    const struct {
        int32_t row;
        int question;
    } cases[] = {{kRowX, 1252}, {kRowA, 1250}, {0, 1251}};
    g_QuestionAnswer = false;
    for (const auto& c : cases) {
        g_Calls.clear();
        editor->GetTree()->SetCurrent(c.row, false);
        TreeKey(editor, kKeyDelete);
        // This must stop the test on failure, since the next line reads the first element.
        ASSERT_EQ(1u, g_Calls.size()) << c.row;
        // Only the beginning is compared, so the wording of the question is free to change.
        EXPECT_EQ(0u, g_Calls[0].find("question " + std::to_string(c.question))) << g_Calls[0];
        EXPECT_EQ(before, Describe(Shown(editor))) << c.row;
    }
    // A refused deletion must not mark the menus as changed either.
    EXPECT_EQ(0, g_MenuEditorModified);
    g_QuestionAnswer = true;
    editor->GetTree()->SetCurrent(kRowX, false);
    TreeKey(editor, kKeyDelete);
    EXPECT_EQ("\\/0 A/1 a1/2 a2/2 E/1 F/1 f1/2 | \\ A a1 a2 E F", Describe(Shown(editor)));
    EXPECT_EQ(1, g_MenuEditorModified);
}

TEST_F(MenuEditorTest, CutAndPasteByKeysMoveAnEntry) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    // Pasting with an empty clipboard does nothing.
    editor->GetTree()->SetCurrent(kRowX, false);
    TreeKey(editor, kKeyCtrlV);
    EXPECT_EQ(0, g_MenuEditorModified);
    // Cut A (no question), paste it before E.
    editor->GetTree()->SetCurrent(kRowA, false);
    // Cutting asks nothing, unlike the Delete key, and takes a1 and a2 along with A.
    TreeKey(editor, kKeyCtrlX);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ("\\/0 x/1 E/1 F/1 f1/2 | \\ x E F", Describe(Shown(editor)));
    // At the closed folder F: before it.
    editor->GetTree()->SetCurrent(3, false);
    // After the cut the rows are root, x, E, F, so row 3 is F. A was open when it was cut but
    // comes back closed: a1 and a2 are nodes again without being rows.
    TreeKey(editor, kKeyShiftInsert);
    EXPECT_EQ("\\/0 x/1 E/1 A/1 a1/2 a2/2 F/1 f1/2 | \\ x E A F", Describe(Shown(editor)));
    EXPECT_EQ("", CheckLinks(Shown(editor)));
    // Copied, it pastes again: at the root, as its last child.
    editor->GetTree()->SetCurrent(3, false);
    // Row 3 is now the pasted A. Its three nodes are copied, and the tree keeps them.
    TreeKey(editor, kKeyCtrlC);
    editor->GetTree()->SetCurrent(0, false);
    TreeKey(editor, kKeyCtrlV);
    EXPECT_EQ("\\/0 x/1 E/1 A/1 a1/2 a2/2 F/1 f1/2 A/1 a1/2 a2/2 | \\ x E A F A", Describe(Shown(editor)));
    EXPECT_EQ("", CheckLinks(Shown(editor)));
}

TEST_F(MenuEditorTest, RowDragsMoveWithinTheTreeCopyToOtherWindowsAndReachTheTaskbar) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    auto* target = new DropTargetWindow;
    // The editor is centred and may cover the other window: it moves beside it.
    RECT frame;
    target->GetFrameRect(&frame);
    // The editor goes 10 pixels to the right of the other window's frame, so the drop points of
    // the two can't overlap.
    SetWindowPos(editor->GetHandle(), nullptr, frame.right + 10, frame.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
    const std::string sample = Describe(Shown(editor));
    // Onto its own child, and the last row below the end: nothing.
    POINT own = RowPoint(editor, kRowA1);
    // Moving a folder into itself would cut it off from the tree, so the drop has to be ignored.
    DropRowAt(editor, kRowA, own.x, own.y);
    EXPECT_EQ(sample, Describe(Shown(editor)));
    POINT below = RowPoint(editor, 9);
    // F is already the last entry of the root, so a drop below the rows leaves it where it is and
    // must not count as a change.
    DropRowAt(editor, kRowF, below.x, below.y);
    EXPECT_EQ(sample, Describe(Shown(editor)));
    EXPECT_EQ(0, g_MenuEditorModified);

    // x onto E's row (an empty folder): x becomes E's child.
    POINT onE = RowPoint(editor, kRowE);
    // The entry under the point decides the place by the same rule as inserting: E is empty, so x
    // goes inside it, from depth 1 to depth 2.
    DropRowAt(editor, kRowX, onE.x, onE.y);
    EXPECT_EQ("\\/0 A/1 a1/2 a2/2 E/1 x/2 F/1 f1/2 | \\ A a1 a2 E x F", Describe(Shown(editor)));
    EXPECT_EQ("", CheckLinks(Shown(editor)));
    // A below the rows: the last rows' folder (the root) gets it last.
    DropRowAt(editor, kRowA, below.x, below.y);
    EXPECT_EQ("\\/0 E/1 x/2 F/1 f1/2 A/1 a1/2 a2/2 | \\ E x F A", Describe(Shown(editor)));
    EXPECT_EQ("", CheckLinks(Shown(editor)));

    // To another window: a copy; the tree keeps its rows.
    const std::string moved = Describe(Shown(editor));
    POINT inside = {frame.left + 40, frame.bottom - 30};
    // The drop looks for the window under the screen point, so a foreign window in front would
    // receive it.
    ASSERT_TRUE(TopAt(target, inside));
    g_Calls.clear();
    // Row 4 is A, a folder: three nodes arrive, the folder and its two children.
    DropRowAt(editor, 4, inside.x, inside.y);
    EXPECT_EQ(std::vector<std::string>{"window drop 3 kind 3"}, g_Calls);
    // Checked again, because another window may have come forward while the first drop settled.
    ASSERT_TRUE(TopAt(target, inside));
    g_Calls.clear();
    // Row 2 is x, a plain entry, so a single node arrives and the kind differs.
    DropRowAt(editor, 2, inside.x, inside.y);
    EXPECT_EQ(std::vector<std::string>{"window drop 1 kind 4"}, g_Calls);
    EXPECT_EQ(moved, Describe(Shown(editor)));
    // On a taskbar icon: the taskbar's drop.
    g_Calls.clear();
    // With a taskbar icon as target the coordinates don't matter. Row 1 is E, which now contains
    // x, so two nodes are reported.
    DropRowAt(editor, 1, 0, 0, 3);
    EXPECT_EQ(std::vector<std::string>{"taskbar 2"}, g_Calls);
    EXPECT_EQ(moved, Describe(Shown(editor)));
}

TEST_F(MenuEditorTest, DroppedEntriesInsertAtTheRowUnderThePoint) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    // A palette command dropped as one entry, onto x.
    CountedList* one = NewSingleCommandList(NamedCommand(kCommandCopy, "P"));
    // x is a command row, so P lands before it at depth 1, just as InsertNodes would place it.
    DropOn(editor, kTreeDropArea, kDragCommands, one, kRowX);
    EXPECT_EQ("\\/0 A/1 a1/2 a2/2 P/1 x/1 E/1 F/1 f1/2 | \\ A a1 a2 P x E F", Describe(Shown(editor)));
    EXPECT_EQ(1, g_MenuEditorModified);
}

TEST_F(MenuEditorTest, NewMenusTakeOnlyNamesTheNextStartReadsBack) {
    MenuEditor* editor = Open("");
    ASSERT_NE(nullptr, editor);
    // An empty name opens the built-in Files menu.
    EXPECT_EQ("Files", Str(editor->GetMenuList()->Current()->name));
    const std::vector<std::string> before = MenuNames();
    // Each reason has its own message. 1590 covers reserved names, including German ones, and 1734
    // an existing user menu. 1589 is for a name that is empty after trimming, 1736 for a control
    // character, and 1586 for the 65 characters of the last entry, one more than allowed.
    const struct {
        const char* typed;
        int message;
    } refused[] = {
        {"Files", 1590},
        {"Dateien", 1590},
        {"Hauptmen\xFC", 1590},
        {"Sample", 1734},
        {"   ", 1589},
        {"a\x01z", 1736},
        {"12345678901234567890123456789012345678901234567890123456789012345", 1586},
    };
    for (const auto& c : refused) {
        g_Calls.clear();
        FieldEnter(editor, kEditorMenuFieldId, c.typed);
        EXPECT_EQ(std::vector<std::string>{"message " + std::to_string(c.message)}, g_Calls) << c.typed;
        EXPECT_EQ(before, MenuNames()) << c.typed;
        // The field keeps the text for a correction.
        AutoString kept(editor->GetEditTextById(kEditorMenuFieldId));
        // The text stays exactly as typed, blanks included, rather than in its trimmed form.
        EXPECT_EQ(c.typed, Str(kept)) << c.typed;
    }
    EXPECT_EQ(0, g_MenuEditorModified);
    FieldEnter(editor, kEditorMenuFieldId, "  Text Files  ");
    ASSERT_NE(nullptr, Definition("Text Files"));
    // A new menu becomes the current one at once, and its root carries the trimmed name as well.
    EXPECT_EQ(editor->GetMenuList()->Current(), Definition("Text Files"));
    EXPECT_EQ("Text Files", Str(*Definition("Text Files")->tree.Root()->name));
    // Unlike a refusal, a successful entry empties the field.
    AutoString cleared(editor->GetEditTextById(kEditorMenuFieldId));
    EXPECT_EQ("", Str(cleared));
    // 64 characters are taken.
    FieldEnter(editor, kEditorMenuFieldId, std::string(64, 'm'));
    EXPECT_NE(nullptr, Definition(std::string(64, 'm').c_str()));
    // Two menus were added and the value is still 1: it is a flag and not a count.
    EXPECT_EQ(1, g_MenuEditorModified);
}

TEST_F(MenuEditorTest, MasksAreTrimmedCheckedAndNeverGivenToBuiltinMenus) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    FieldEnter(editor, kEditorMaskFieldId, "  *.txt ");
    // Trimmed, the first text equals this one. The repetition is dropped without a message, and
    // the list checked below holds "*.txt" once.
    FieldEnter(editor, kEditorMaskFieldId, "*.txt");
    EXPECT_TRUE(g_Calls.empty());
    g_Calls.clear();
    FieldEnter(editor, kEditorMaskFieldId, "a|b");
    EXPECT_EQ(std::vector<std::string>{"message 150"}, g_Calls);
    // Dropped: a file whose name begins with a blank, a list of paths.
    RcString* dropped = NewStringFromCStr("C:\\notes\\ notes.doc");
    DropOn(editor, kMaskDropArea, kDragFile, dropped);
    CountedList* paths = NewCountedList();
    paths->InsertAt(NewStringFromCStr("C:\\no\\such\\dir\\read.me"), 0);
    // The control character makes this name unusable as a mask, while the path before it in the
    // same list is still taken.
    paths->InsertAt(NewStringFromCStr("C:\\no\\such\\dir\\a\x02.b"), 1);
    DropOn(editor, kMaskDropArea, kDragFileList, paths);
    EXPECT_EQ((std::vector<std::string>{"*.txt", "notes.doc", "read.me"}), Masks("Sample"));
    EXPECT_EQ(3, editor->GetMaskList()->GetCount());

    // A built-in menu: no masks by field, drop or popup, no renaming.
    editor->GetMenuList()->SetCurrent(FindMenuDefinitionIndex(Definition("Files")->name), false);
    Settle();
    EXPECT_EQ(0, editor->GetMaskList()->GetCount());
    FieldEnter(editor, kEditorMaskFieldId, "*.c");
    DropOn(editor, kMaskDropArea, kDragFile, NewStringFromCStr("C:\\x.doc"));
    EXPECT_TRUE(Masks("Files").empty());
    g_Popups.clear();
    g_Calls.clear();
    // A click reports the row counted from the first visible one, whereas the key event below
    // carries the row's number in the whole list.
    const int32_t filesRow = editor->GetMenuList()->GetCurrent() - editor->GetMenuList()->GetTopItem();
    Send(editor, ControlEvent{4, filesRow, kEditorMenuListId, kRightClick});
    Send(editor, ControlEvent{0, editor->GetMenuList()->GetCurrent(), kEditorMenuListId, kKeyApps + kKeyEventCode});
    EXPECT_TRUE(g_Popups.empty());
    // Called directly, past the popup that would not open, so the methods themselves must refuse
    // without a dialog or a question.
    editor->GetMenuList()->RenameMenu();
    editor->GetMenuList()->DeleteMenu();
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_NE(nullptr, Definition("Files"));
    // The mask popup greys its entries there.
    Send(editor, ControlEvent{4, 0, kEditorMaskListId, kRightClick});
    ASSERT_EQ(1u, g_Popups.size());
    // \x07 in front greys an entry and \b marks its shortcut letter. D and e are written as \x44
    // and \x65 because a hex escape goes on over every hex digit that follows: "\x07De" would be
    // read as one number.
    EXPECT_EQ("\x07\bAdd Masks...\n\n\x07\x44\x65lete All \bMasks\n\n", g_Popups[0]);
}

TEST_F(MenuEditorTest, RenamingAUserMenuResortsAndKeepsItCurrent) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    g_NameAnswer = "Packed";
    g_PopupChoice = 0;
    // Entry 0 of a user menu's popup renames it. The dialog's answer is "Packed".
    Send(editor, ControlEvent{4, editor->GetMenuList()->GetCurrent() - editor->GetMenuList()->GetTopItem(),
                              kEditorMenuListId, kRightClick});
    ASSERT_NE(nullptr, Definition("Packed"));
    EXPECT_EQ(nullptr, Definition("Sample"));
    EXPECT_EQ(editor->GetMenuList()->Current(), Definition("Packed"));
    // The root node bears the menu's name and has to change with it.
    EXPECT_EQ("Packed", Str(*Definition("Packed")->tree.Root()->name));
    // A built-in name is refused.
    g_NameAnswer = "Taskbar";
    g_Calls.clear();
    Send(editor, ControlEvent{4, editor->GetMenuList()->GetCurrent() - editor->GetMenuList()->GetTopItem(),
                              kEditorMenuListId, kRightClick});
    // The log shows that the dialog opened with the current name, and that the reserved answer was
    // refused only afterwards.
    EXPECT_EQ((std::vector<std::string>{"menu name Packed", "message 1590"}), g_Calls);
    EXPECT_NE(nullptr, Definition("Packed"));
}

TEST_F(MenuEditorTest, FolderFieldMakesFoldersOfAtMost64Characters) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    editor->GetTree()->SetCurrent(kRowX, false);
    // One character over the limit: the message comes and no folder is made, as the tree expected
    // below shows.
    FieldEnter(editor, kEditorFolderFieldId, std::string(65, 'f'));
    EXPECT_EQ(std::vector<std::string>{"message 1586"}, g_Calls);
    FieldEnter(editor, kEditorFolderFieldId, "  Tools ");
    EXPECT_EQ("\\/0 A/1 a1/2 a2/2 Tools/1 x/1 E/1 F/1 f1/2 | \\ A a1 a2 Tools x E F", Describe(Shown(editor)));
}

TEST_F(MenuEditorTest, CancelAndTheCloseBoxPutTheMenusBack) {
    // Both ways of closing travel in the same field of the event, so one loop can test them. The
    // second round starts from the menus the first one put back.
    for (int32_t closing : {int32_t(kEditorCancelId), int32_t(kEventCloseRequest)}) {
        const std::vector<std::string> before = MenuNames();
        const std::string tree = Describe(Definition("Sample")->tree);
        MenuEditor* editor = Open("Sample");
        ASSERT_NE(nullptr, editor);
        FieldEnter(editor, kEditorMenuFieldId, "Scratch");
        // Adding Scratch made it the current menu, so Sample has to be selected again before its
        // entries are deleted.
        editor->GetMenuList()->SetCurrent(FindMenuDefinitionIndex(Definition("Sample")->name), false);
        editor->GetTree()->SetCurrent(0, false);
        TreeKey(editor, kKeyDelete);
        Send(editor, ControlEvent{0, 0, closing, 0});
        EXPECT_EQ(nullptr, OpenedMenuEditor());
        EXPECT_EQ(before, MenuNames()) << closing;
        // The definition is looked up anew rather than kept in a pointer, since restoring may
        // replace it. The text includes the rows, so the open folders must match too.
        EXPECT_EQ(tree, Describe(Definition("Sample")->tree)) << closing;
        EXPECT_EQ(0, g_ConfigModified);
    }
}

TEST_F(MenuEditorTest, OkAfterOnlyOpeningFoldersLeavesTheConfigurationUnmodified) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    const WindowSerialId first = editor->GetId();
    // Asking again brings the same editor forward.
    EXPECT_EQ(editor, Open("Files"));
    EXPECT_EQ(first, OpenedMenuEditor()->GetId());
    editor->GetTree()->SetCurrent(kRowF, false);
    // A click turns a folder over: F opens and A closes. F comes first because closing A would
    // move it up from row 6 to row 4.
    Send(editor, ControlEvent{30, kRowF, kEditorTreeId, kActionClick});
    Send(editor, ControlEvent{30, kRowA, kEditorTreeId, kActionClick});
    EXPECT_EQ(" \\ A x E F f1", Describe(Shown(editor)).substr(Describe(Shown(editor)).find('|') + 1));
    Send(editor, ControlEvent{0, 0, kEditorOkId, kActionClick});
    EXPECT_EQ(nullptr, OpenedMenuEditor());
    // Which folders are open is no change worth saving, although the rows now differ. The taskbar
    // menu is rebuilt all the same.
    EXPECT_EQ(0, g_ConfigModified);
    EXPECT_EQ(1, g_Rebuilds);
    // A change and OK: the configuration has something to save.
    editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    FieldEnter(editor, kEditorMaskFieldId, "*.ini");
    Send(editor, ControlEvent{0, 0, kEditorOkId, kActionClick});
    EXPECT_EQ(1, g_ConfigModified);
    EXPECT_EQ((std::vector<std::string>{"*.ini"}), Masks("Sample"));
}

TEST_F(MenuEditorTest, TheTreePopupFollowsTheRow) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    // Paste is greyed in every case because the clipboard is empty. Only a command can be run or
    // has properties and an icon, only a folder below the root can be dissolved, and below the
    // rows there is nothing to cut, copy or delete.
    const struct {
        int32_t row;
        std::string lines;
    } cases[] = {
        {0, "Command \bPalette...\n\n\bNew Folder...\n\nCu\bt\n\n\bCopy\n\n\x07\bPaste\n\n"
            "\bDelete All Entries...\n\n\bRename...\n\n"},
        {kRowA, "Command \bPalette...\n\n\bNew Folder...\n\nCu\bt\n\n\bCopy\n\n\x07\bPaste\n\n"
                "\bDelete...\n\nD\bissolve Folder\n\n\bRename...\n\n"},
        {kRowX, "\bRun\n\nCommand \bPalette...\n\n\bNew Folder...\n\nCu\bt\n\n\bCopy\n\n\x07\bPaste\n\n"
                "\bDelete\n\n\bProperties...\n\nChange \bIcon...\n\n"},
        {20, "Command \bPalette...\n\n\bNew Folder...\n\n\x07\bPaste\n\n"},
    };
    for (const auto& c : cases) {
        g_Popups.clear();
        Send(editor, ControlEvent{30, c.row - editor->GetTree()->GetTopItem(), kEditorTreeId, kRightClick});
        ASSERT_EQ(1u, g_Popups.size()) << c.row;
        EXPECT_EQ(c.lines, g_Popups[0]) << c.row;
    }
    // Below the rows the last rows' folder became current.
    EXPECT_EQ(0, editor->GetTree()->GetCurrent());
    // Run from the popup runs a copy of the entry.
    g_PopupChoice = 0;
    g_Calls.clear();
    Send(editor, ControlEvent{30, kRowX, kEditorTreeId, kRightClick});
    EXPECT_EQ(std::vector<std::string>{"run x"}, g_Calls);
}

TEST_F(MenuEditorTest, MasksFromTheMaskDialogAreTrimmedCheckedAndAddedOnce) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    // Set in this test only; ResetUiUpcalls in TearDown takes it out again.
    g_UiUpcalls.chooseFileMasks = ChooseThreeMasks;
    // The empty list's popup: add masks, delete all masks.
    g_PopupChoice = 0;
    Send(editor, ControlEvent{4, 3, kEditorMaskListId, kRightClick});
    ASSERT_EQ(1u, g_Popups.size());
    EXPECT_EQ("\bAdd Masks...\n\nDelete All \bMasks\n\n", g_Popups[0]);
    EXPECT_EQ(std::vector<std::string>{"masks multiple"}, g_Calls);
    // Of the four texts, two remain: " *.c " is stored trimmed, "a|b" is left out, and the second
    // "*.c" is already there.
    EXPECT_EQ((std::vector<std::string>{"*.c", "*.h"}), Masks("Sample"));
    // On a row: delete this mask, add masks, delete all masks.
    g_PopupChoice = 2;
    Send(editor, ControlEvent{4, 0, kEditorMaskListId, kRightClick});
    EXPECT_TRUE(Masks("Sample").empty());
    EXPECT_EQ(0, editor->GetMaskList()->GetCount());
}

TEST_F(MenuEditorTest, TheIconEntryGivesTheEntryTheChosenIconAndAKeptName) {
    MenuEditor* editor = Open("Sample");
    ASSERT_NE(nullptr, editor);
    const int32_t before = Shown(editor).RowAt(kRowX)->command->iconId;
    // The cases build on each other, as the tree isn't rebuilt between them. The second one names
    // the entry "Pack It", and the last two keep that name because theirs can't be used, while the
    // icon is still taken.
    const struct {
        int32_t chosen;
        const char* name;
        int32_t icon;
        const char* shown;
        int32_t modified;
    } cases[] = {
        {-1, "ignored", before, "x", 0},
        {9050, "  Pack It  ", 9050, "Pack It", 1},
        {9051, "a\x01b", 9051, "Pack It", 1},
        {9052, "", 9052, "Pack It", 1},
    };
    // Counted from 0 in the command row's popup: Run, palette, new folder, cut, copy, paste,
    // delete, properties, and then the icon as entry 8.
    g_PopupChoice = 8;
    for (const auto& c : cases) {
        g_MenuEditorModified = 0;
        g_ChosenIcon = c.chosen;
        g_ChosenName = c.name;
        g_Calls.clear();
        Send(editor, ControlEvent{30, kRowX, kEditorTreeId, kRightClick});
        ASSERT_FALSE(g_Calls.empty()) << c.name;
        // The entry has no icon file yet, so the bar follows at once. The rest of the text changes
        // from case to case and isn't compared.
        EXPECT_EQ(0u, g_Calls[0].find("icon |")) << g_Calls[0];
        const Command* command = Shown(editor).RowAt(kRowX)->command;
        EXPECT_EQ(c.icon, command->iconId) << c.name;
        EXPECT_EQ(c.shown, Str(command->name)) << c.name;
        EXPECT_EQ(c.modified, g_MenuEditorModified) << c.name;
    }
}

}  // namespace
