// The main menu window's commands: the options menu's lines and their
// transitions, and on a real window of the test display the clicks, the
// entry menu's actions, moves and drops of entries, the options menu and
// the close request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/dialogs/command_property_editor.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "menus/main_menu/commands/main_menu_command_neighbours.h"
#include "menus/main_menu/commands/main_menu_option_lines.h"
#include "menus/main_menu/main_menu_options.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/main_menu/tree/main_menu_tree_neighbours.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "menus/trees/menu_clipboard.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_node.h"
#include "tests/app/command_defaults_support.h"
#include "tests/menus/dialog_test_support.h"
#include "fs/drives/drive_table.h"
#include "tests/support/string_helpers.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"

namespace {

// One line chosen on a word: the words after it, the mark before it.
struct LineCase {
    int32_t line;
    uint32_t word;
    uint32_t word8;
    uint32_t wordAfter;
    uint32_t word8After;
    bool checkedBefore;
};

// The words are read bit by bit. In the first row 0x140 is docked at the top (0x40) with auto-hide
// (0x100); choosing floating clears 0x40, sets 0x10 and keeps 0x100, which gives 0x110. Several
// rows carry bits outside the chosen line's group to show that they survive.
const LineCase kLineCases[] = {
    // Placement: each bit toggles; setting one clears the other two.
    {kOptionsLineFloating, 0x140, 0, 0x110, 0, false},
    {kOptionsLineFloating, 0x110, 0, 0x100, 0, true},
    {kOptionsLineDockedTop, 0x1A0, 0, 0x160, 0, false},
    {kOptionsLineDockedTop, 0x60, 0, 0x20, 0, true},
    {kOptionsLineDockedBottom, 0x150, 0, 0x180, 0, false},
    {kOptionsLineDockedBottom, 0x80, 0, 0x0, 0, true},
    // Hidden clears every placement bit and is never marked.
    {kOptionsLineHidden, 0x1F0, 0, 0x120, 0, false},
    {kOptionsLineHidden, 0x20, 0, 0x20, 0, false},
    // Drive buttons are marked while bit 1 is clear; setting 1 clears 2 and 8.
    {kOptionsLineDriveButtons, 0x12, 0, 0x11, 0, true},
    {kOptionsLineDriveButtons, 0x18, 0, 0x11, 0, true},
    {kOptionsLineDriveButtons, 0x11, 0, 0x10, 0, false},
    // Menu cells are marked while bit 8 is clear; setting 8 clears 1 and 2.
    {kOptionsLineMenuCells, 0x13, 0, 0x18, 0, true},
    {kOptionsLineMenuCells, 0x18, 0, 0x10, 0, false},
    // Two rows: setting 2 clears 1 and 8.
    {kOptionsLineTwoRows, 0x19, 0, 0x12, 0, false},
    {kOptionsLineTwoRows, 0x12, 0, 0x10, 0, true},
    // Single bits of the word.
    {kOptionsLineAlwaysOnTop, 0x40, 0, 0x60, 0, false},
    {kOptionsLineAlwaysOnTop, 0x60, 0, 0x40, 0, true},
    {kOptionsLineAutoHide, 0x40, 0, 0x140, 0, false},
    {kOptionsLineAutoHide, 0x140, 0, 0x40, 0, true},
    {kOptionsLineNoMenuBar, 0x10, 0, 0x14, 0, false},
    {kOptionsLineNoMenuBar, 0x14, 0, 0x10, 0, true},
    // The two auto-hide bits of the second settings word; its other bits stay.
    {kOptionsLineShowDelay, 0x140, 0x280, 0x140, 0x290, false},
    {kOptionsLineShowDelay, 0x140, 0x30, 0x140, 0x20, true},
    {kOptionsLineSliding, 0x140, 0x10, 0x140, 0x30, false},
    {kOptionsLineSliding, 0x140, 0xA0, 0x140, 0x80, true},
    // A line out of range changes nothing.
    {kOptionsLineCount, 0x140, 0x30, 0x140, 0x30, false},
    {-1, 0x140, 0x30, 0x140, 0x30, false},
};

TEST(MainMenuOptionLines, EachLineTogglesItsBitsAndShowsItsMark) {
    for (const LineCase& c : kLineCases) {
        // Works on copies: the mark has to be taken from the words as they were before the line is
        // applied.
        uint32_t word = c.word, word8 = c.word8;
        EXPECT_EQ(OptionsMenuLineChecked(c.word, c.word8, c.line), c.checkedBefore) << "line " << c.line;
        ApplyOptionsMenuLine(&word, &word8, c.line);
        EXPECT_EQ(word, c.wordAfter) << "line " << c.line << " word " << std::hex << c.word;
        EXPECT_EQ(word8, c.word8After) << "line " << c.line << " word " << std::hex << c.word;
    }
}

TEST(MainMenuOptionLines, ChoosingALineKeepsEachGroupToOneBit) {
    // From every normalised word, every line leaves at most one bit of each
    // exclusive group: the program never writes two.
    for (uint32_t raw = 0; raw < 0x200; ++raw) {
        // 0x200 words cover every combination of the nine lowest bits. Normalising first gives a
        // legal start, since some combinations set several bits of one group.
        const uint32_t start = NormalizeMainMenuOptions(raw);
        for (int32_t line = 0; line < kOptionsLineCount; ++line) {
            uint32_t word = start, word8 = 0;
            ApplyOptionsMenuLine(&word, &word8, line);
            EXPECT_EQ(word, NormalizeMainMenuOptions(word)) << std::hex << start << " line " << line;
        }
    }
}

// Which lines can be chosen for a placement.
struct AvailableCase {
    uint32_t word;
    bool autoHide, delay, sliding, noMenuBar;
};

// Auto-hide needs a docked placement (0x40 or 0x80); show delay and sliding need the auto-hide bit
// 0x100 as well. So 0x140 offers all three, 0x40 only the first, and 0x110, floating with 0x100
// set, none.
const AvailableCase kAvailableCases[] = {
    {0x40, true, false, false, false},   // docked at the top
    {0x140, true, true, true, false},    // docked with auto-hide
    {0x180, true, true, true, false},    // at the bottom with auto-hide
    {0x10, false, false, false, true},   // floating
    {0x110, false, false, false, true},  // floating keeps the bit but cannot use it
    {0x0, false, false, false, true},    // hidden
};

TEST(MainMenuOptionLines, AutoHideLinesOnlyWhileDockedAndMenuBarOnlyWhileNot) {
    for (const AvailableCase& c : kAvailableCases) {
        EXPECT_EQ(OptionsMenuLineAvailable(c.word, kOptionsLineAutoHide), c.autoHide) << std::hex << c.word;
        EXPECT_EQ(OptionsMenuLineAvailable(c.word, kOptionsLineShowDelay), c.delay) << std::hex << c.word;
        EXPECT_EQ(OptionsMenuLineAvailable(c.word, kOptionsLineSliding), c.sliding) << std::hex << c.word;
        EXPECT_EQ(OptionsMenuLineAvailable(c.word, kOptionsLineNoMenuBar), c.noMenuBar) << std::hex << c.word;
        for (int32_t line : {kOptionsLineFloating, kOptionsLineHidden, kOptionsLineTwoRows, kOptionsLineAlwaysOnTop})
            EXPECT_TRUE(OptionsMenuLineAvailable(c.word, line)) << std::hex << c.word << " line " << line;
    }
}

}  // namespace

namespace {

constexpr int32_t kLeftClick = 1;
constexpr int32_t kRightClick = 8;
constexpr int32_t kLeftDrag = 4;
constexpr int32_t kRightDrag = 32;
constexpr int32_t kToEnd = 2;
constexpr int kTextDeleteFolder = 1680;
constexpr int kTextDeleteAll = 1681;
constexpr int kTextHideQuestion = 1694;
// Drives count from A as 0, so C is 2 and its bit in a drive mask is 1 << 2 = 4.
constexpr int kDriveC = 2;

// Functions below that replace the window's neighbour entries add their lines here in call order;
// tests that compare the whole list also fail on an unexpected extra call.
std::vector<std::string> g_Calls;
// The full text of each popup menu shown, kept apart from g_Calls so that merely opening a menu
// adds no call.
std::vector<std::string> g_Popups;
std::vector<int32_t> g_PopupChoices;
std::vector<bool> g_Answers;
int32_t g_ChosenIcon;
std::string g_ChosenName;
POINT g_DropPoint;
bool g_DragDrops;

// An empty name or path still leaves its blank, so command x without a path reads "kind 3 x " with
// a blank at the end.
std::string CommandText(const Command& command) {
    return "kind " + std::to_string(command.kind) + " " + Str(command.name) + " " + Str(command.path);
}

// Takes over the command and deletes it. The window therefore has to pass a copy: a command still
// held by the tree would be freed twice.
void RecordRun(Command* command) {
    g_Calls.push_back("run " + CommandText(*command));
    delete command;
}
int32_t AnswerPopup(const RcString& lines) {
    g_Popups.push_back(Str(lines));
    if (g_PopupChoices.empty()) return -1;
    const int32_t choice = g_PopupChoices.front();
    g_PopupChoices.erase(g_PopupChoices.begin());
    return choice;
}
bool AnswerQuestion(int textId) {
    g_Calls.push_back("question " + std::to_string(textId));
    // An unscripted question is answered with no, so a test has to ask for a deletion or hiding
    // explicitly.
    if (g_Answers.empty()) return false;
    const bool answer = g_Answers.front();
    g_Answers.erase(g_Answers.begin());
    return answer;
}
int32_t ChooseIconAnswer(WindowBase*, const RcString& file, int32_t current, RcString* name) {
    g_Calls.push_back("icon " + Str(file) + "|" + std::to_string(current));
    // The name changes only along with a chosen icon; a cancelled chooser leaves it as it was.
    if (name && g_ChosenIcon >= 0) name->AssignCStr(g_ChosenName.c_str());
    return g_ChosenIcon;
}
int32_t ChangeName(WindowBase*, Command& command) {
    g_Calls.push_back("properties " + Str(command.name));
    command.name.AssignCStr("Renamed");
    return kPropertiesChanged;
}
void RecordPalette(WindowBase*) { g_Calls.push_back("palette"); }
void RecordDrivePopup(const RcString& drive) { g_Calls.push_back("drive popup " + Str(drive)); }
void RecordDriveDrag(const RcString& root, WindowBase*) { g_Calls.push_back("drive drag " + Str(root)); }
RcString ChosenDrive(uint32_t mask) {
    g_Calls.push_back("drive menu " + std::to_string(mask));
    RcString chosen;
    chosen.InitCStr("C:\\Chosen");
    return chosen;
}
RcString ChosenRecent(uint32_t mask) {
    g_Calls.push_back("recent menu " + std::to_string(mask));
    RcString chosen;
    chosen.InitCStr("C:\\Recent");
    return chosen;
}
RcString LatestOf(const RcString& drive) { return ConcatStrCStr(drive, "\\Latest"); }
// Entry drags end at the chosen point.
bool DragToPoint(DragItem* item, WindowBase*) {
    // The whole drag happens inside this call: the item gets the drop point at once, and the
    // result says whether it was dropped there.
    g_Calls.push_back("drag kind " + std::to_string(item->kind));
    item->x = g_DropPoint.x, item->y = g_DropPoint.y;
    return g_DragDrops;
}
// Dropped files make commands named after themselves.
Command* CommandForFile(const RcString& path, int32_t) {
    auto* command = new Command(kCommandExecute, CommandPath{path}, CommandMode{kNoMode},
                                CommandArguments{SharedEmptyText()});
    // Takes what follows the last backslash, "a.txt" for "C:\Work\a.txt". Without a backslash
    // rfind gives npos, + 1 wraps to 0 and the whole path is the name.
    command->name.AssignCStr(Str(path).substr(Str(path).rfind('\\') + 1).c_str());
    return command;
}

// A tree entry: depth, folder or command, name.
struct Entry {
    int32_t depth;
    bool folder;
    const char* name;
};

Command* NamedCommand(int32_t kind, const char* name) {
    auto* command = new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                CommandArguments{SharedEmptyText()});
    command->name.AssignCStr(name);
    return command;
}

// Appends the entries behind the root that a new MainMenuTree already has. The list is the tree in
// preorder: a folder is followed by everything below it, and depth alone says where it ends.
void BuildTree(const std::vector<Entry>& entries) {
    MainMenuTree& tree = *g_MainMenuTree;
    for (const Entry& entry : entries) {
        RcString name;
        name.InitCStr(entry.name);
        MenuNode* node = entry.folder ? NewFolderNode(nullptr, name, kNoNodeIcon)
                                      : NewCommandNode(nullptr, NamedCommand(kCommandCopy, entry.name));
        name.Release();
        // Only depth is set here; LinkMenuNodes fills in parent and lastChild once all nodes are
        // in the list.
        node->depth = entry.depth;
        tree.nodes.InsertAt(node, tree.Count());
    }
    LinkMenuNodes(&tree.nodes);
}

std::string NodeName(const MenuNode* node) { return node->IsFolder() ? Str(*node->name) : Str(node->command->name); }

// The tree as "name/depth" words.
std::string Describe(const CountedList& nodes) {
    // Order and depth determine the whole tree, so one string comparison checks structure and
    // names together. It reads no links; CheckLinks does that.
    std::string text;
    for (int32_t i = 0; i < nodes.Count(); ++i)
        text += (i ? " " : "") + NodeName(MenuNodeAt(&nodes, i)) + "/" + std::to_string(MenuNodeAt(&nodes, i)->depth);
    return text;
}
std::string Tree() { return Describe(g_MainMenuTree->nodes); }

// Every parent is the nearest preceding node one level up and every
// folder's last child its last direct child (itself when empty).
std::string CheckLinks() {
    // Gives an empty string when the links are right, otherwise the first wrong one by name, so a
    // failed comparison with "" prints where it went wrong.
    const MainMenuTree& tree = *g_MainMenuTree;
    for (int32_t i = 0; i < tree.Count(); ++i) {
        const MenuNode* node = tree.At(i);
        const MenuNode* parent = nullptr;
        // Walks back to the nearest node one level up. The root finds none and so must have a null
        // parent.
        for (int32_t up = i - 1; up >= 0 && !parent; --up)
            if (tree.At(up)->depth == node->depth - 1) parent = tree.At(up);
        if (node->parent != parent) return "parent of " + NodeName(node);
        if (!node->IsFolder()) continue;
        const MenuNode* last = node;
        // Stops at the first node that is not deeper, which ends the folder's part of the list.
        // For A in the sample the walk passes a1, B and b1; b1 is two levels down and does not
        // count, so B is the last child.
        for (int32_t down = i + 1; down < tree.Count() && tree.At(down)->depth > node->depth; ++down)
            if (tree.At(down)->depth == node->depth + 1) last = tree.At(down);
        if (node->lastChild != last) return "last child of " + NodeName(node);
    }
    return "";
}

// Root: folder A (a1, folder B (b1)), command x, command y, folder E (empty).
const std::vector<Entry> kSample = {{1, true, "A"},  {2, false, "a1"}, {2, true, "B"}, {3, false, "b1"},
                                    {1, false, "x"}, {1, false, "y"},  {1, true, "E"}};
// Places in the list with the root at 0: A 1, a1 2, B 3, b1 4, x 5, y 6, E 7. They are not
// columns: with the root open x is in column 2.
constexpr int32_t kIndexA = 1, kIndexB = 3, kIndexX = 5;
const char* const kSampleTree = "\\/0 A/1 a1/2 B/2 b1/3 x/1 y/1 E/1";

// Opens a real main menu window on the sample tree, with the actions that leave the menu replaced
// by the recording functions above. Tests send cell events by column, where column 0 is the root
// or up cell, and then read the tree, the cells and g_Calls.
class MainMenuCommandsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        LoadPlainCommandDefaults();
        CreateMenuClipboard();
        CreateMenuDefinitionList();
        g_Calls.clear();
        g_Popups.clear();
        g_PopupChoices.clear();
        g_Answers.clear();
        g_ChosenIcon = -1;
        g_ChosenName.clear();
        g_DragDrops = false;
        ResetNumericSettings();
        // The reset comes first, as it would undo the replacements that follow.
        ResetMainMenuCommandNeighbours();
        g_MainMenuCommandNeighbours.runCommand = RecordRun;
        g_MainMenuCommandNeighbours.trackPopup = AnswerPopup;
        g_MainMenuCommandNeighbours.askQuestion = AnswerQuestion;
        g_MainMenuCommandNeighbours.chooseIcon = ChooseIconAnswer;
        g_MainMenuCommandNeighbours.editProperties = ChangeName;
        g_MainMenuCommandNeighbours.showPalette = RecordPalette;
        g_MainMenuCommandNeighbours.showDrivePopup = RecordDrivePopup;
        g_MainMenuCommandNeighbours.startDriveDrag = RecordDriveDrag;
        g_MainMenuCommandNeighbours.latestDirectory = LatestOf;
        g_MainMenuCommandNeighbours.chooseDrive = ChosenDrive;
        g_MainMenuCommandNeighbours.chooseRecentDirectory = ChosenRecent;
        g_MainMenuCommandNeighbours.dragEntry = DragToPoint;
        ResetMainMenuTreeNeighbours();
        g_MainMenuTreeNeighbours.makeCommandForFile = CommandForFile;
        g_UiUpcalls.freeDroppedCommands = DeleteMenuNodeList;
        g_MainMenuTree = new MainMenuTree();
        BuildTree(kSample);
    }
    void TearDown() override {
        // The base goes first, while the tree, the clipboard and the replaced entries still exist
        // for whatever it closes.
        DialogTest::TearDown();
        delete g_MainMenuTree;
        g_MainMenuTree = nullptr;
        DestroyMenuDefinitionList();
        DestroyMenuClipboard();
        ResetDriveTable();
        ResetMainMenuCommandNeighbours();
        ResetMainMenuTreeNeighbours();
        FreeCommandDefaults();
    }

    // A floating window wide enough for every cell of the sample.
    static MainMenuWindow* Open(int32_t folder = -1, uint32_t options = kMainMenuFloating | kMainMenuNoDriveButtons) {
        // folder is the place in the tree of the folder to show, -1 for the root. The default
        // options leave out the drive buttons, so that the strip holds menu cells.
        const MainMenuSavedState saved = {40, 40, 700, 0, false, options, folder, 0};
        EnterNoSwitch();
        auto* window = new MainMenuWindow(saved);
        LeaveNoSwitch();
        RestoreMainMenuWindow();
        Settle();
        return window;
    }
    // The cells as names: R the root cell, U the up cell.
    static std::string Cells(const MainMenuWindow* window) {
        std::string text;
        for (int32_t i = 0; i < window->cellCount_; ++i) {
            // A cell holds either a place in the tree or one of two special values, which must be
            // sorted out before the tree is asked.
            const int32_t entry = window->cells_[i];
            text += i ? " " : "";
            text += entry == kRootCell ? "R" : entry == kUpCell ? "U" : NodeName(g_MainMenuTree->At(entry));
        }
        return text;
    }
    static void Event(MainMenuWindow* window, int32_t id, int32_t column, int32_t code) {
        Send(window, ControlEvent{column, 0, id, code});
    }
    static void CellEvent(MainMenuWindow* window, int32_t column, int32_t code) {
        Event(window, kMenuCellsId, column, code);
    }
    // Chooses an entry-menu line on a cell.
    static void EntryMenu(MainMenuWindow* window, int32_t column, int32_t line) {
        // Replaces left-over answers, then opens the menu, whose line is answered during the
        // event. As the tests use them, 1 is new folder, 2 cut, 3 copy, 4 paste, 5 delete; 6 is
        // dissolve on a folder but properties on a command, 7 changes a folder's icon, and -1
        // closes the menu.
        g_PopupChoices = {line};
        CellEvent(window, column, kRightClick);
    }
    // The screen point inside a shown cell.
    static POINT CellPoint(const MainMenuWindow* window, int32_t column) {
        // Takes the middle of the cell across and 4 pixels below its top. With cells from 10 on
        // and 100 wide, column 2 gives 10 + 200 + 50 = 260. A column one past the last gives a
        // point after the cells.
        POINT point = {window->cellsLeft_ + column * window->cellWidth_ + window->cellWidth_ / 2,
                       window->cellsTop_ + 4};
        ClientToScreen(window->GetHandle(), &point);
        return point;
    }
    static void DropAt(POINT point, int32_t kind, void* data, int32_t mode) {
        // Both the item and data are handed over to the delivery and not freed here, so callers
        // pass newly made objects.
        auto* item = new DragItem{data, point.x, point.y, kind, kNoDropIcon, mode};
        CreateTask(DeliverDropTask, item, kTaskOrdinary);
        Settle();
    }
    // Drags the cell's entry and drops it at another cell.
    static void Move(MainMenuWindow* window, int32_t from, POINT to) {
        // Set before the event, because DragToPoint reads both while the event is being handled.
        g_DropPoint = to;
        g_DragDrops = true;
        CellEvent(window, from, kLeftDrag);
    }
};

TEST_F(MainMenuCommandsTest, FolderOpensUpCellReturnsAndCommandRunsACopy) {
    MainMenuWindow* window = Open();
    EXPECT_EQ(Cells(window), "R A x y E");
    CellEvent(window, 1, kLeftClick);
    EXPECT_EQ(Cells(window), "U a1 B");
    CellEvent(window, 2, kLeftClick);
    EXPECT_EQ(Cells(window), "U b1");
    CellEvent(window, 0, kLeftClick);
    CellEvent(window, 0, kLeftClick);
    EXPECT_EQ(Cells(window), "R A x y E");
    CellEvent(window, 0, kLeftClick);  // the root cell does nothing
    CellEvent(window, 2, kLeftClick);
    // Only x was run: the folders, the up cell and the root cell added no call. The blank at the
    // end comes from the empty path.
    EXPECT_EQ(g_Calls, std::vector<std::string>({"run kind 3 x "}));
    // RecordRun has deleted what it got, so an intact tree shows that a copy was run.
    EXPECT_EQ(Tree(), kSampleTree);
}

TEST_F(MainMenuCommandsTest, EntryMenuLinesGreyPasteWhileTheClipboardIsEmptyAndPropertiesOfKindsWithout) {
    g_MainMenuTree->At(kIndexX + 1)->command->kind = kCommandMenus;  // y has no properties
    MainMenuWindow* window = Open();
    for (int32_t column : {0, 1, 2, 3, 4}) EntryMenu(window, column, -1);
    ASSERT_EQ(g_Popups.size(), 5u);
    // The character that precedes a greyed line's text.
    const std::string greyed = "\x07";
    EXPECT_NE(g_Popups[0].find(greyed + "\bPaste"), std::string::npos) << g_Popups[0];
    EXPECT_NE(g_Popups[2].find("\bProperties"), std::string::npos);
    EXPECT_EQ(g_Popups[2].find(greyed + "\bProperties"), std::string::npos) << g_Popups[2];
    EXPECT_NE(g_Popups[3].find(greyed + "\bProperties"), std::string::npos) << g_Popups[3];
    EXPECT_NE(g_Popups[4].find("Di\bssolve"), std::string::npos) << g_Popups[4];
    // Once the clipboard holds something, paste can be chosen.
    EntryMenu(window, 2, 3);
    g_Popups.clear();
    EntryMenu(window, 0, -1);
    EXPECT_EQ(g_Popups[0].find(greyed + "\bPaste"), std::string::npos) << g_Popups[0];
}

TEST_F(MainMenuCommandsTest, CopyRenumbersDepthsAndPasteInsertsAtTheClickedCell) {
    MainMenuWindow* window = Open();
    CellEvent(window, 1, kLeftClick);  // into A: U a1 B
    EntryMenu(window, 2, 3);           // copy folder B
    ASSERT_NE(g_MenuClipboard->items, nullptr);
    // Depths in the clipboard count from the copied entry: B goes from 2 to 0 and b1 from 3 to 1.
    EXPECT_EQ(Describe(*g_MenuClipboard->items), "B/0 b1/1");
    CellEvent(window, 0, kLeftClick);  // back to the root
    EntryMenu(window, 3, 4);           // paste on y: before y
    // Pasting adds the depth of the clicked entry: y has 1, so B becomes 1 and b1 2.
    EXPECT_EQ(Tree(), "\\/0 A/1 a1/2 B/2 b1/3 x/1 B/1 b1/2 y/1 E/1");
    EXPECT_EQ(CheckLinks(), "");
    EXPECT_EQ(Cells(window), "R A x B y E");
    // The copy of the root's menu holds everything below a new root.
    EntryMenu(window, 0, 3);
    EXPECT_EQ(Describe(*g_MenuClipboard->items).substr(0, 10), "\\/0 A/1 a1");
}

TEST_F(MainMenuCommandsTest, DeletingTheRootAsksAndLeavesAnEmptyRoot) {
    MainMenuWindow* window = Open();
    g_Answers = {false};
    EntryMenu(window, 0, 5);
    EXPECT_EQ(Tree(), kSampleTree);
    g_Answers = {true};
    EntryMenu(window, 0, 5);
    EXPECT_EQ(g_Calls, std::vector<std::string>(2, "question " + std::to_string(kTextDeleteAll)));
    EXPECT_EQ(Tree(), "\\/0");
    EXPECT_EQ(CheckLinks(), "");
    EXPECT_EQ(Cells(window), "R");
}

TEST_F(MainMenuCommandsTest, DeletingOrCuttingTheCurrentFolderMakesItsParentCurrent) {
    // Starts inside B, so the up cell stands for B itself and its menu acts on B.
    MainMenuWindow* window = Open(kIndexB);
    EXPECT_EQ(Cells(window), "U b1");
    g_Answers = {true};
    EntryMenu(window, 0, 5);  // delete folder B by the up cell
    EXPECT_EQ(g_Calls, std::vector<std::string>({"question " + std::to_string(kTextDeleteFolder)}));
    EXPECT_EQ(Tree(), "\\/0 A/1 a1/2 x/1 y/1 E/1");
    EXPECT_EQ(Cells(window), "U a1");
    EntryMenu(window, 0, 2);  // cut folder A by the up cell: no question
    EXPECT_EQ(Tree(), "\\/0 x/1 y/1 E/1");
    EXPECT_EQ(Describe(*g_MenuClipboard->items), "A/0 a1/1");
    EXPECT_EQ(Cells(window), "R x y E");
    EntryMenu(window, 1, 5);  // a command goes without a question
    // Still the one question about folder B: neither the cut nor the command asked.
    EXPECT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(Tree(), "\\/0 y/1 E/1");
    EXPECT_EQ(CheckLinks(), "");
}

TEST_F(MainMenuCommandsTest, DissolvingByTheUpCellMovesTheEntriesUpAndTheParentBecomesCurrent) {
    MainMenuWindow* window = Open(kIndexA);
    EXPECT_EQ(Cells(window), "U a1 B");
    EntryMenu(window, 0, 6);
    // A's entries take its place and move up one level, b1 with them from 3 to 2; only A itself is
    // gone.
    EXPECT_EQ(Tree(), "\\/0 a1/1 B/1 b1/2 x/1 y/1 E/1");
    EXPECT_EQ(CheckLinks(), "");
    EXPECT_EQ(Cells(window), "R a1 B x y E");
}

TEST_F(MainMenuCommandsTest, NewFolderChangeIconAndProperties) {
    MainMenuWindow* window = Open();
    EntryMenu(window, 2, 1);  // cancelled chooser: nothing
    EXPECT_EQ(Tree(), kSampleTree);
    g_ChosenIcon = 9060;      // the default kept: no icon of its own
    // Blanks around the name are dropped and the 70 letters cut to 64.
    g_ChosenName = "  " + std::string(70, 'n') + "  ";
    EntryMenu(window, 2, 1);  // before x
    // The new folder has taken x's place 5, so x is now at 6 and in column 3.
    const MenuNode* made = g_MainMenuTree->At(kIndexX);
    ASSERT_TRUE(made->IsFolder());
    EXPECT_EQ(Str(*made->name), std::string(64, 'n'));
    EXPECT_EQ(made->iconId, kNoNodeIcon);
    g_ChosenIcon = 9100;
    EntryMenu(window, 1, 7);  // change icon of A, whose first child has none
    EXPECT_EQ(g_MainMenuTree->At(kIndexA)->iconId, 9100);
    EntryMenu(window, 3, 6);  // properties of x
    EXPECT_EQ(Str(g_MainMenuTree->At(kIndexX + 1)->command->name), "Renamed");
    // A had no icon of its own, so the chooser opened on its first child's icon.
    const std::string firstChildIcon = std::to_string(g_MainMenuTree->At(kIndexA + 1)->command->iconId);
    EXPECT_EQ(g_Calls,
              std::vector<std::string>({"icon |9060", "icon |9060", "icon |" + firstChildIcon, "properties x"}));
    EXPECT_EQ(CheckLinks(), "");
}

TEST_F(MainMenuCommandsTest, MovesOntoThemselvesOrTheCurrentFolderChangeNothing) {
    MainMenuWindow* window = Open(kIndexA);  // U a1 B
    // The points stay valid through the moves below, since none of them may change the cells.
    const POINT up = CellPoint(window, 0), a1 = CellPoint(window, 1), b = CellPoint(window, 2);
    Move(window, 2, b);   // B onto itself
    Move(window, 1, up);  // a1 onto the current folder
    Move(window, 0, a1);  // the current folder onto one of its own cells
    Move(window, 0, up);  // the up cell onto itself
    EXPECT_EQ(Tree(), kSampleTree);
    EXPECT_EQ(Cells(window), "U a1 B");
    CellEvent(window, 0, kLeftClick);
    const POINT root = CellPoint(window, 0), x = CellPoint(window, 2);
    Move(window, 0, x);  // the whole menu onto one of its cells
    Move(window, 0, root);
    EXPECT_EQ(Tree(), kSampleTree);
    EXPECT_EQ(CheckLinks(), "");
}

TEST_F(MainMenuCommandsTest, MoveBetweenSiblingsGivesTheNewOrder) {
    MainMenuWindow* window = Open();  // R A x y E
    Move(window, 4, CellPoint(window, 1));  // E before A
    EXPECT_EQ(Tree(), "\\/0 E/1 A/1 a1/2 B/2 b1/3 x/1 y/1");
    // The cells are now R E A x y, so column 2 is A and column 4 is y. A takes its whole subtree
    // along and lands before y, which is after x.
    Move(window, 2, CellPoint(window, 4));  // A before y
    EXPECT_EQ(Tree(), "\\/0 E/1 x/1 A/1 a1/2 B/2 b1/3 y/1");
    EXPECT_EQ(CheckLinks(), "");
    EXPECT_EQ(Cells(window), "R E x A y");
}

TEST_F(MainMenuCommandsTest, ThreeFilesDroppedAfterTheCellsMakeAFolderAtTheEnd) {
    MainMenuWindow* window = Open();
    CountedList* files = NewCountedList();
    for (const char* path : {"C:\\Work\\Notes\\one.txt", "C:\\Work\\Notes\\two.txt", "C:\\Work\\Notes\\three.txt"})
        files->InsertAt(NewStringFromCStr(path), files->Count());
    // The last cell, E, is in column 4, so column 5 lies behind it.
    POINT after = CellPoint(window, 5);
    DropAt(after, kDragFileList, files, kPathIsFileList);
    EXPECT_EQ(Tree(), std::string(kSampleTree) + " Notes/1 one.txt/2 two.txt/2 three.txt/2");
    EXPECT_EQ(CheckLinks(), "");
    EXPECT_EQ(Cells(window), "R A x y E Notes");
}

TEST_F(MainMenuCommandsTest, DroppedFileRunsACopyOfTheCellsCommandOnIt) {
    MainMenuWindow* window = Open();
    DropAt(CellPoint(window, 2), kDragFile, NewStringFromCStr("C:\\Work\\a.txt"), kPathIsFile);
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_NE(g_Calls[0].find("C:\\Work\\a.txt"), std::string::npos) << g_Calls[0];
    EXPECT_EQ(Tree(), kSampleTree);
}

TEST_F(MainMenuCommandsTest, ScrollButtonsStepAndGoToTheEnds) {
    for (int32_t i = 0; i < 40; ++i) {
        // Forty more commands at the top level make the strip longer than the window.
        MenuNode* node = NewCommandNode(nullptr, NamedCommand(kCommandCopy, ("c" + std::to_string(i)).c_str()));
        node->depth = 1;
        g_MainMenuTree->nodes.InsertAt(node, g_MainMenuTree->Count());
    }
    // The nodes were added after SetUp had linked the tree, so the links are worked out again.
    LinkMenuNodes(&g_MainMenuTree->nodes);
    MainMenuWindow* window = Open();
    ASSERT_GT(window->cellScrollLimit_, 2);
    Event(window, kCellScrollForwardId, 0, kLeftClick);
    EXPECT_EQ(window->firstCell_, 1);
    Event(window, kCellScrollForwardId, 0, kToEnd);
    EXPECT_EQ(window->firstCell_, window->cellScrollLimit_);
    Event(window, kCellScrollForwardId, 0, kLeftClick);
    EXPECT_EQ(window->firstCell_, window->cellScrollLimit_);
    Event(window, kCellScrollBackId, 0, kLeftClick);
    EXPECT_EQ(window->firstCell_, window->cellScrollLimit_ - 1);
    Event(window, kCellScrollBackId, 0, kToEnd);
    EXPECT_EQ(window->firstCell_, 0);
}

TEST_F(MainMenuCommandsTest, DriveButtonsOpenTheLatestDirectoryShowThePopupAndStartADrag) {
    ResetDriveTable();
    // Only C is probed here after the reset, so the result does not depend on the machine's other
    // drives.
    DriveTable::ProbeDrive(kDriveC);
    MainMenuWindow* window = Open(-1, kMainMenuFloating | kMainMenuDrivesOnly);
    ASSERT_GT(window->driveNames_.Count(), 0);
    ASSERT_NE(window->DriveNameAt(0), nullptr);
    // Skips the first character of the button's name and takes the two after it as the drive, in
    // the form "C:".
    const std::string root = Str(*window->DriveNameAt(0)).substr(1, 2);
    Event(window, kDriveCellsId, 0, kLeftClick);
    Event(window, kDriveCellsId, 0, kRightClick);
    Event(window, kDriveCellsId, 0, kLeftDrag);
    Event(window, kDriveCellsId, 0, kRightDrag);
    const std::string open = "run kind 1 " + Str(CommandDefaults[kCommandShowDirectory]->name) + " " + root + "\\Latest";
    EXPECT_EQ(g_Calls,
              std::vector<std::string>({open, "drive popup " + root, "drive drag " + root, "drive drag " + root}));
}

TEST_F(MainMenuCommandsTest, ExtraButtonOffersTheDrivesWithoutButtonsAndOpensTheChoice) {
    ResetDriveTable();
    DriveTable::ProbeDrive(kDriveC);
    g_NumericSettings[6] = 0;  // no drive has a button of its own
    MainMenuWindow* window = Open(-1, kMainMenuFloating | kMainMenuDrivesOnly);
    ASSERT_EQ(window->DriveButtonCount(), 1);
    Event(window, kDriveCellsId, 0, kLeftClick);
    Event(window, kDriveCellsId, 0, kRightClick);
    const std::string open = "run kind 1 " + Str(CommandDefaults[kCommandShowDirectory]->name) + " C:\\";
    // Only C was probed and it has no button, so the mask offered is 1 << 2 = 4.
    const std::string mask = std::to_string(1u << kDriveC);
    EXPECT_EQ(g_Calls, std::vector<std::string>({"drive menu " + mask, open + "Chosen", "recent menu " + mask,
                                                 open + "Recent"}));
}

TEST_F(MainMenuCommandsTest, CloseRequestRunsExitUnlessTheProgramEnds) {
    MainMenuWindow* window = Open();
    Send(window, ControlEvent{0, 0, kEventCloseRequest, 0});
    EXPECT_EQ(g_Calls, std::vector<std::string>({"run kind 19 " + Str(CommandDefaults[kCommandExit]->name) + " "}));
    // Taken while the window still exists; after the second request the pointer may no longer be
    // used.
    const WindowSerialId id = window->GetId();
    g_UserInterfaceEnding = true;
    Send(window, ControlEvent{0, 0, kEventCloseRequest, 0});
    // Put back before the checks, because the flag is global and would reach later tests.
    g_UserInterfaceEnding = false;
    EXPECT_EQ(FindWindowBySerial(id), nullptr);
    // No second exit: while the program ends the window just goes.
    EXPECT_EQ(g_Calls.size(), 1u);
}

TEST_F(MainMenuCommandsTest, HiddenAsksFirstAndNoKeepsTheOptions) {
    MainMenuWindow* window = Open();
    const uint32_t before = window->options_;
    g_Answers = {false};
    g_PopupChoices = {kOptionsLineHidden};
    Event(window, kOptionsAreaId, 0, kRightClick);
    EXPECT_EQ(window->options_, before);
    g_Answers = {true};
    g_PopupChoices = {kOptionsLineHidden};
    Event(window, kOptionsAreaId, 0, kRightClick);
    // Hidden is the state without a placement bit; the other options stay as they were.
    EXPECT_EQ(window->options_, before & ~kMainMenuPlacementGroup);
    EXPECT_EQ(g_Calls, std::vector<std::string>(2, "question " + std::to_string(kTextHideQuestion)));
    // The menu shows no check mark on hidden and greys auto-hide while not docked.
    ASSERT_EQ(g_Popups.size(), 2u);
    // Each text follows its mark: \x0c for a checked line, \x07 for a greyed one.
    EXPECT_NE(g_Popups[0].find("\x0c\bFloating"), std::string::npos);
    // The literal is split because the A after \x07 would otherwise be read as another hex digit.
    EXPECT_NE(g_Popups[0].find("\x07" "A\buto-Hide"), std::string::npos);
}

TEST_F(MainMenuCommandsTest, TwoRowsAndTheSecondWordsBitsFromTheOptionsMenu) {
    MainMenuWindow* window = Open();
    g_PopupChoices = {kOptionsLineTwoRows};
    Event(window, kOptionsAreaId, 0, kRightClick);
    // The window opened with kMainMenuNoDriveButtons, which the choice of two rows has cleared, as
    // the group holds one bit at most.
    EXPECT_EQ(window->options_ & kMainMenuStripGroup, kMainMenuTwoRows);
    EXPECT_TRUE(g_Calls.empty());
    // Greyed lines change nothing even when answered.
    const int32_t word8 = g_NumericSettings[8];
    // Sliding needs docking with auto-hide, and this window floats. AnswerPopup gives the line all
    // the same, so the window itself has to turn it down.
    g_PopupChoices = {kOptionsLineSliding};
    Event(window, kOptionsAreaId, 0, kRightClick);
    EXPECT_EQ(g_NumericSettings[8], word8);
}

}  // namespace
