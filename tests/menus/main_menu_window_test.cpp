// The main menu window: its size and strip formulas, the options word, the
// menu ids, the stored rectangle that no longer meets the screen, and the
// window itself with fifty entries, with drive buttons only, with a saved
// folder, and after a drive change.
#include "menus/main_menu/window/main_menu_window.h"

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/startup/start_entries.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/tasks/upcalls.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/main_menu/main_menu_options.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/main_menu/window/main_menu_geometry.h"
#include "menus/main_menu/window/main_menu_menu_ids.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_node.h"
#include "tests/menus/dialog_test_support.h"
#include "tests/support/string_helpers.h"
#include "ui/controls/drop_areas.h"
#include "ui/input/drop_rules.h"
#include "windows/filewindow/file_window_list.h"

namespace {

// Index into g_AppModules. The fixture calls start on this entry in SetUp and finish in TearDown,
// so both must name the same module.
constexpr int kMainMenuModule = 6;
// Passed as the cell width to the geometry formulas. Expected values are written in terms of it,
// so 5 * kCell + 32 stands for 182 and 2 * kCell + 186 for 246.
constexpr int32_t kCell = 30;
constexpr int32_t kRow = 24;

// The minimum depends on the options and the cell width alone. The preferred width adds up what
// the buttons (60 each) and cells need, is cut to the width passed, and is then raised to the
// minimum if it fell below it.
TEST(MainMenuGeometry, MinimumAndPreferredWidthsFollowTheStripChoice) {
    struct Case {
        const char* name;
        uint32_t options;
        int32_t buttons, cells, passed;
        int32_t minimum, preferred;
    };
    // Two buttons alone need 2 * 60 + 4 = 124, so the minimum of 212 wins, while four need 244 and
    // get it. With two rows the wider row decides: nine cells take 274 against 124 for two
    // buttons, and six buttons take 364 against 64 for two cells. In one row, twenty buttons and
    // fifty cells would need 2710 and are cut to 700. A passed width of 100 gives way to the
    // minimum of 246.
    const Case cases[] = {
        {"drive buttons only", kMainMenuDrivesOnly, 4, 3, 2000, 212, 4 * 60 + 4},
        {"drive buttons only, few", kMainMenuDrivesOnly, 2, 3, 2000, 212, 212},
        {"no drive buttons", kMainMenuNoDriveButtons, 4, 8, 2000, 5 * kCell + 32, 8 * kCell + 4},
        {"two rows, cells wider", kMainMenuTwoRows, 2, 9, 2000, 5 * kCell + 32, 9 * kCell + 4},
        {"two rows, buttons wider", kMainMenuTwoRows, 6, 2, 2000, 5 * kCell + 32, 6 * 60 + 4},
        {"one row", 0, 4, 5, 2000, 2 * kCell + 186, 4 * 60 + 5 * kCell + 10},
        {"one row, limited by the width passed", 0, 20, 50, 700, 2 * kCell + 186, 700},
        {"one row, never below the minimum", 0, 0, 1, 100, 2 * kCell + 186, 2 * kCell + 186},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.minimum, MainMenuMinimumWidth(c.options, kCell)) << c.name;
        EXPECT_EQ(c.preferred, MainMenuPreferredWidth(c.options, c.buttons, c.cells, kCell, c.passed)) << c.name;
    }
    // With tiny cells two rows still need 152.
    EXPECT_EQ(152, MainMenuMinimumWidth(kMainMenuTwoRows, 10));
}

// The drive room is what the cells leave of a single row. When the strips don't share a row, it is
// the whole width less 4.
TEST(MainMenuGeometry, BandsAndDriveRoom) {
    EXPECT_EQ(kRow, MainMenuBandHeight(0, kRow));
    EXPECT_EQ(2 * kRow + 10, MainMenuBandHeight(kMainMenuTwoRows, kRow));
    struct Case {
        const char* name;
        uint32_t options;
        int32_t width, cells;
        int32_t room;
    };
    // Many cells are granted at most 5 * 30 + 28 = 178. At width 350 that leaves 350 - 178 - 10 =
    // 162, less than half of the remaining 340, so the half, 170, is taken. At 250 both 62 and the
    // half, 120, fall below the floor of 148. At 400 the remainder of 212 beats the half of 195.
    const Case cases[] = {
        {"two rows: the whole width", kMainMenuTwoRows, 500, 9, 496},
        {"drive buttons only: the whole width", kMainMenuDrivesOnly, 500, 9, 496},
        {"few cells take their width", 0, 600, 3, 600 - 3 * kCell - 10},
        {"many cells take at most five and 28", 0, 1000, 40, 1000 - (5 * kCell + 28) - 10},
        {"at least half of the rest", 0, 350, 40, 170},
        {"at least 148", 0, 250, 40, 148},
        {"the rest when that is more", 0, 400, 40, 400 - (5 * kCell + 28) - 10},
    };
    for (const Case& c : cases) EXPECT_EQ(c.room, MainMenuDriveRoom(c.options, c.width, c.cells, kCell)) << c.name;
}

TEST(MainMenuGeometry, StripsScrollOnlyWhenTheirItemsDoNotFit) {
    // Four items of 60 need exactly 240, so a room of 240 still fits them without arrows.
    const StripPlacement fits = PlaceStrip(2, 240, 4, 60);
    EXPECT_FALSE(fits.scrolls);
    EXPECT_EQ(4, fits.shown);
    EXPECT_EQ(240, fits.width);
    // One pixel less brings in the arrows, which take 28. That leaves 211, enough for three whole
    // items, and the strip shrinks to those three plus the arrows instead of filling the room.
    const StripPlacement scrolls = PlaceStrip(2, 239, 4, 60);
    EXPECT_TRUE(scrolls.scrolls);
    EXPECT_EQ(3, scrolls.shown);
    EXPECT_EQ(3 * 60 + 28, scrolls.width);
    // A room too small for one still shows one between the arrows.
    EXPECT_EQ(1, PlaceStrip(2, 20, 4, 60).shown);
    // The preferred one-row width lays every button and cell out unscrolled.
    const int32_t width = MainMenuPreferredWidth(0, 4, 6, kCell, 5000);
    // The preferred width is 4 * 60 + 6 * 30 + 10 = 430. The cells begin at 2 + 240 + 8 = 250 and
    // their 180 end exactly at 430, so the two formulas have to be changed together.
    const MainMenuStrips strips = PlaceMainMenuStrips(0, width, kRow, 4, 6, kCell);
    EXPECT_FALSE(strips.drives.scrolls);
    EXPECT_FALSE(strips.cells.scrolls);
    EXPECT_EQ(6, strips.cells.shown);
    EXPECT_EQ(2 + 4 * 60 + 8, strips.cells.left);
    // With two rows the cells start again at the left margin of 2, in a band 8 below the drive
    // row.
    const MainMenuStrips two = PlaceMainMenuStrips(kMainMenuTwoRows, 400, kRow, 4, 6, kCell);
    EXPECT_EQ(kRow + 8, two.cellsTop);
    EXPECT_EQ(2, two.cells.left);
    const MainMenuStrips drivesOnly = PlaceMainMenuStrips(kMainMenuDrivesOnly, 400, kRow, 4, 6, kCell);
    EXPECT_FALSE(drivesOnly.hasCells);
    const MainMenuStrips cellsOnly = PlaceMainMenuStrips(kMainMenuNoDriveButtons, 400, kRow, 4, 6, kCell);
    EXPECT_FALSE(cellsOnly.hasDrives);
    EXPECT_EQ(2, cellsOnly.cells.left);
    // The arguments are the wanted first item, the item count and the number shown. The last valid
    // first item is count minus shown, here 10 - 4 = 6. When more fit than exist, as with 3 and 5,
    // the result is 0 and not a negative index.
    EXPECT_EQ(0, ClampFirstItem(-3, 10, 4));
    EXPECT_EQ(6, ClampFirstItem(9, 10, 4));
    EXPECT_EQ(0, ClampFirstItem(2, 3, 5));
}

// The bits 0x1, 0x2 and 0x8 exclude one another, and so do 0x10, 0x40 and 0x80. Bits 0x4, 0x20 and
// 0x100 pass through beside them. For example 0x10 | 0x40 | 0x80 | 0x100 comes out as 0x110.
TEST(MainMenuOptions, ALoadedWordKeepsTheLowestBitOfEachGroup) {
    struct Case {
        uint32_t stored, kept;
    };
    const Case cases[] = {
        {0x140, 0x140},
        {0x1 | 0x2 | 0x8, 0x1},
        {0x2 | 0x8 | 0x20, 0x2 | 0x20},
        {0x10 | 0x40 | 0x80 | 0x100, 0x10 | 0x100},
        {0x40 | 0x80, 0x40},
        {0x4 | 0x80, 0x4 | 0x80},
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.kept, NormalizeMainMenuOptions(c.stored)) << std::hex << c.stored;
}

// Menu bar ids run from 20001 in steps of 1, taskbar ids from 0x7430 in steps of 16. An index
// outside the range gives id 0, and an id that belongs to no entry gives index -1.
TEST(MainMenuIds, EntriesStopBelowTheFixedIdsAndTheSystemCommands) {
    EXPECT_EQ(20001u, EntryMenuId(kMenuBarEntryIds, 0));
    EXPECT_EQ(20005u, EntryMenuId(kMenuBarEntryIds, 4));
    // The last index that still gets an id lands one below kMenuSettings. The next one would
    // collide with that fixed id and gets 0.
    EXPECT_EQ(kMenuSettings - 1, EntryMenuId(kMenuBarEntryIds, int32_t(kMenuSettings - 1 - 20001)));
    EXPECT_EQ(0u, EntryMenuId(kMenuBarEntryIds, int32_t(kMenuSettings - 20001)));
    // Windows uses the low four bits of a system command id itself, so the taskbar entries must be
    // multiples of 16.
    EXPECT_EQ(0x7440u, EntryMenuId(kTaskbarEntryIds, 1));
    // The last index is (0x7FF0 - 0x7430) / 16 = 188. Index 189 has no id.
    EXPECT_EQ(0x7FF0u, EntryMenuId(kTaskbarEntryIds, (0x7FF0 - 0x7430) / 16));
    EXPECT_EQ(0u, EntryMenuId(kTaskbarEntryIds, (0x7FF0 - 0x7430) / 16 + 1));
    EXPECT_EQ(0u, EntryMenuId(kTaskbarEntryIds, -1));
    EXPECT_EQ(3, EntryIndexOfMenuId(kTaskbarEntryIds, 0x7430 + 48));
    // An offset of 47 falls between two entries and must not be rounded down to entry 2.
    EXPECT_EQ(-1, EntryIndexOfMenuId(kTaskbarEntryIds, 0x7430 + 47));
    EXPECT_EQ(-1, EntryIndexOfMenuId(kTaskbarEntryIds, SC_CLOSE));
    EXPECT_EQ(-1, EntryIndexOfMenuId(kMenuBarEntryIds, kMenuExit));
    EXPECT_EQ(7, EntryIndexOfMenuId(kMenuBarEntryIds, 20008));
    // Drives also step by 16 from 29040, ignoring case: 'c' is the third letter and gets 29072,
    // 'Z' gets 29040 + 25 * 16 = 29440. A character that is no letter gets 0.
    EXPECT_EQ(29040u, DriveMenuId('A'));
    EXPECT_EQ(29040u + 16 * 2, DriveMenuId('c'));
    EXPECT_EQ(29440u, DriveMenuId('Z'));
    EXPECT_EQ(0u, DriveMenuId('1'));
}

TEST(MainMenuPlacement, ARectangleOffTheScreenTakesTheDefaultPosition) {
    struct Case {
        const char* name;
        int32_t x, y, width, height;
        bool meets;
    };
    // A touching edge doesn't count as meeting: a left edge at 1024 on a screen 1024 wide is off
    // it, as is a right edge at -400 + 400 = 0. Near INT32_MAX, x + width no longer fits in 32
    // bits, and the answer must still be false.
    const Case cases[] = {
        {"on the screen", 100, 100, 400, 40, true},
        {"partly off to the left", -300, 10, 400, 40, true},
        {"saved on a larger screen", 1500, 900, 400, 40, false},
        {"right of the screen", 1024, 0, 400, 40, false},
        {"above the screen", 0, -40, 400, 40, false},
        {"left of the screen", -400, 0, 400, 40, false},
        {"far out, near the limits", INT32_MAX - 10, INT32_MAX - 10, 400, 40, false},
        {"no size", 10, 10, 0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.meets, RectMeetsScreen(c.x, c.y, c.width, c.height, 1024, 768)) << c.name;
}

// Path and arguments are the shared empty text, so the entries differ by their kind alone.
Command* NewCommand(int32_t kind) {
    return new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                       CommandArguments{SharedEmptyText()});
}

// Runs the real window over a menu tree that starts from no stored configuration. A case first
// adds its entries, then builds the window, since the cells are taken from the tree.
class MainMenuWindowTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CreateConfigStore();
        // The flag covers the command defaults and the start of the module. It goes back to 0
        // before the window is installed, because the start case below stores sections and expects
        // them to be read.
        g_NoStoredConfig = 1;
        LoadCommandDefaults();
        CreateFileWindowList();
        CreateMenuDefinitionList();
        ResetAppStartEntries();
        ResetMenuEditorNeighbours();
        InstallMainMenuTree();
        g_AppModules[kMainMenuModule].start();
        g_NoStoredConfig = 0;
        InstallMainMenuWindow();
    }
    void TearDown() override {
        DialogTest::TearDown();
        SaveConfigChosen = 0;
        g_AppModules[kMainMenuModule].finish();
        DestroyMenuDefinitionList();
        DestroyFileWindowList();
        // CommandDefaults outlives the fixture, so its slots are nulled as well as freed.
        // Otherwise the next SetUp would meet dangling pointers.
        for (Command*& entry : CommandDefaults) {
            delete entry;
            entry = nullptr;
        }
        FreeConfigStore();
        ResetAppStartEntries();
        ResetMenuEditorNeighbours();
    }
    // Commands under the root, and a folder with one command after them.
    static void AddEntries(int32_t commands) {
        CountedList& nodes = g_MainMenuTree->nodes;
        MenuNode* root = MenuNodeAt(&nodes, 0);
        // The node index is what a saved folder refers to. With three commands the list is 0 root,
        // 1 to 3 commands, 4 the folder and 5 the command inside it.
        for (int32_t i = 0; i < commands; ++i) {
            MenuNode* node = NewCommandNode(root, NewCommand(kCommandExit));
            nodes.InsertAt(node, nodes.Count());
        }
        Text name("Folder");
        MenuNode* folder = NewFolderNode(root, name, kNoNodeIcon);
        nodes.InsertAt(folder, nodes.Count());
        nodes.InsertAt(NewCommandNode(folder, NewCommand(kCommandMenus)), nodes.Count());
        // Linking waits until the last node is in the list, so that it sees the folder and its
        // child together.
        LinkMenuNodes(&nodes);
    }
    static MainMenuWindow* Make(uint32_t options, int32_t width, int32_t folder, int32_t firstCell) {
        // The window is constructed with task switching held off, so no other task meets it half
        // built. Settle afterwards lets the pending work run, so callers can read the laid-out
        // strips at once.
        EnterNoSwitch();
        auto* window = new MainMenuWindow(MainMenuSavedState{10, 10, width, 0, false, options, folder, firstCell});
        LeaveNoSwitch();
        Settle();
        return window;
    }
    static int32_t CellDropAreas(const WindowBase& window) {
        int32_t count = 0;
        // The ring closes on its own head, which is no area. The walk therefore ends on reaching
        // the head again, and an empty ring counts 0.
        const HitAreaRing& ring = window.DropAreas();
        for (const HitArea* area = ring.head.next; area != &ring.head; area = area->next)
            if (area->id >= kFirstCellTipId || area->id == kSpaceAfterCellsId) ++count;
        return count;
    }
};

TEST_F(MainMenuWindowTest, FiftyEntriesInANarrowWindowScrollAndKeepTheSavedFirstCell) {
    AddEntries(49);
    // Folder 0 is the root, so the strip starts with the root cell. First cell 20 can be kept as
    // saved because thirty more cells follow it.
    MainMenuWindow* window = Make(kMainMenuFloating | kMainMenuNoDriveButtons, 300, 0, 20);
    ASSERT_EQ(window, g_MainMenuWindow);
    // The root cell, forty-nine commands and the folder.
    EXPECT_EQ(51, window->cellCount_);
    EXPECT_EQ(kRootCell, window->cells_[0]);
    EXPECT_NE(nullptr, window->FindControlById(kCellScrollBackId));
    EXPECT_NE(nullptr, window->FindControlById(kCellScrollForwardId));
    EXPECT_NE(nullptr, window->FindControlById(kMenuCellsId));
    EXPECT_LT(window->cellsShown_, 51);
    EXPECT_EQ(20, window->firstCell_);
    // Columns count from the first visible cell, so column 0 has to map to cell 20 and not to cell
    // 0.
    EXPECT_EQ(window->cells_[20], window->CellAtColumn(0));
    // Every shown cell has its drop area (the space after them may add one).
    EXPECT_GE(CellDropAreas(*window), window->cellsShown_);
    EXPECT_LE(CellDropAreas(*window), window->cellsShown_ + 1);
    // Saved at the end: the first cell stays.
    window->SaveToConfig();
    Text section("MainMenuWindow"), key("FirstCell");
    const RcString* saved = FindConfigValue(section, key);
    ASSERT_NE(nullptr, saved);
    EXPECT_EQ("20", Str(*saved));
}

// A folder cell takes one file, a directory or entries, but not several
// files: those go to the root or up cell or to the space after the cells,
// where they make a folder of their own.
TEST_F(MainMenuWindowTest, SeveralFilesAreTakenBesideTheFolderCellsNotOnThem) {
    AddEntries(1);
    MainMenuWindow* window = Make(kMainMenuFloating | kMainMenuNoDriveButtons, 400, -1, -1);
    // The root cell, the command and the folder, and room after them.
    ASSERT_EQ(3, window->cellsShown_);
    // Probes the middle of a column, just below the top of the cells. Columns past the last cell
    // are allowed: with three cells shown, column 3 hits the space after them. Where there is no
    // area the result is 0.
    auto kindsAt = [window](int32_t column) {
        const int32_t x = window->cellsLeft_ + column * window->cellWidth_ + window->cellWidth_ / 2;
        const HitArea* area = window->DropAreas().FindAt(x, window->cellsTop_ + 2);
        return area ? area->GetDropKinds() : 0u;
    };
    constexpr uint32_t kOneOfAKind = kDropFile | kDropDirectory | kDropCommands;
    const struct {
        const char* name;
        int32_t column;
        uint32_t taken, refused;
    } cases[] = {
        {"root cell", 0, kOneOfAKind | kDropFileList, 0},
        {"folder cell", 2, kOneOfAKind, kDropFileList},
        {"after the cells", 3, kOneOfAKind | kDropFileList, 0},
    };
    for (const auto& c : cases) {
        // The first check needs all the expected kinds to be present, the second needs the refused
        // ones to be absent. Kinds named in neither mask are left open.
        EXPECT_EQ(c.taken, kindsAt(c.column) & c.taken) << c.name;
        EXPECT_EQ(0u, kindsAt(c.column) & c.refused) << c.name;
    }
}

TEST_F(MainMenuWindowTest, DriveButtonsOnlyHasNoCellsAndNoCellDropAreas) {
    AddEntries(3);
    MainMenuWindow* window = Make(kMainMenuFloating | kMainMenuDrivesOnly, 400, -1, -1);
    EXPECT_EQ(0, window->cellsShown_);
    EXPECT_EQ(nullptr, window->FindControlById(kMenuCellsId));
    EXPECT_EQ(0, CellDropAreas(*window));
    // The number of drives depends on the machine, so the control is expected exactly when there
    // is at least one button.
    EXPECT_EQ(window->DriveButtonCount() > 0, window->FindControlById(kDriveCellsId) != nullptr);
}

TEST_F(MainMenuWindowTest, TheSavedFolderIsTakenOnlyWhileItIsStillAFolder) {
    AddEntries(3);
    // Entry 4 is the folder, entry 2 a command.
    struct Case {
        int32_t saved;
        int32_t current;
        int32_t firstCellKind;
    };
    // Inside a folder the first cell leads up. Index 2 names a command and 99 lies past the six
    // nodes, so both fall back to the root, index 0.
    const Case cases[] = {{4, 4, kUpCell}, {2, 0, kRootCell}, {99, 0, kRootCell}};
    for (const Case& c : cases) {
        MainMenuWindow* window = Make(kMainMenuFloating, 500, c.saved, 0);
        EXPECT_EQ(c.current, window->currentFolder_) << c.saved;
        EXPECT_EQ(c.firstCellKind, window->cells_[0]) << c.saved;
        window->Delete(1);
        Settle();
    }
}

// The section read at start: the product default without one, the error
// box of text 1668 and the defaults for a damaged value, the default
// position for a rectangle that no longer meets the screen.
std::vector<int> g_Boxes;
// Takes the place of the error box, so nothing waits for a user, and keeps the text id for the
// comparison.
void RecordBox(int textId, int) { g_Boxes.push_back(textId); }

TEST_F(MainMenuWindowTest, TheStartReadsTheSectionOrTakesTheDefaults) {
    g_Upcalls.showErrorBox1 = RecordBox;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> values;
        uint32_t options;
        bool box;
        bool atOrigin;
    };
    // The stored options are decimal. 16 is 0x10, the floating bit, and 208 is 0x10 | 0x40 | 0x80,
    // of which the lowest bit stays. In the damaged case X is readable, yet the window must still
    // open at the default position: one bad value discards the whole section.
    const Case cases[] = {
        {"no section: the product default", {}, kMainMenuDefaultOptions, false, true},
        {"floating where it was", {{"X", "200"}, {"Y", "150"}, {"Width", "400"}, {"Options", "16"}},
         kMainMenuFloating, false, false},
        {"a damaged value", {{"X", "200"}, {"Options", "lots"}}, kMainMenuDefaultOptions, true, true},
        {"saved on a larger screen", {{"X", "3000"}, {"Y", "2000"}, {"Width", "400"}, {"Options", "16"}},
         kMainMenuFloating, false, true},
        {"two placements by hand", {{"Options", "208"}}, kMainMenuFloating, false, true},
    };
    for (const Case& c : cases) {
        g_Boxes.clear();
        Text section("MainMenuWindow");
        DeleteConfigSection(section);
        // A case without values leaves the section absent, which is different from having an empty
        // one.
        if (!c.values.empty()) CreateConfigSection(section);
        for (const auto& value : c.values) {
            Text key(value.first), text(value.second);
            SetConfigPair(FindConfigSection(section), key, text);
        }
        CreateMainMenuWindow();
        Settle();
        MainMenuWindow* window = g_MainMenuWindow;
        ASSERT_NE(nullptr, window) << c.name;
        EXPECT_EQ(c.options, window->options_) << c.name;
        // Compares the whole list, so a damaged section must give exactly one box, and with this
        // text.
        EXPECT_EQ(c.box, g_Boxes == std::vector<int>{1668}) << c.name;
        RECT frame;
        window->GetFrameRect(&frame);
        EXPECT_EQ(c.atOrigin, frame.left <= 0 && frame.top <= 0) << c.name << " " << frame.left << "," << frame.top;
        window->Delete(1);
        Settle();
    }
}

}  // namespace
