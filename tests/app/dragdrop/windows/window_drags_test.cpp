// The drags the windows start, played to the input loop on real directory
// windows and handed to the drag entries as the windows do: each hold hands
// the drag start the item its Part names (kind, mode, data, the paths other
// programs get, the button), a short click hands it nothing, and the held
// width grip shows the fixed sizing cursor kind until it is let go.
#include <windows.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/dragdrop/windows/window_drags.h"
#include "app/dragdrop/windows/window_drags_install.h"
#include "app/palette/command_palette.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/config/numeric_settings.h"
#include "fs/file_system_factory.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/main_menu/commands/main_menu_command_neighbours.h"
#include "menus/settings/drive_lists/drive_lists.h"
#include "menus/trees/menu_node.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/scripted_input.h"
#include "tests/windows/file_window_environment.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/lists/list_box.h"
#include "ui/lists/multi_select_list.h"
#include "windows/description/window_description.h"
#include "windows/entrylist/entry_list_box.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/keys/keys_install.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_part.h"
#include "windows/tree/tree_install.h"
#include "windows/tree/window/tree_window.h"
#include "windows/tree/window/tree_window_list.h"

namespace {

constexpr int32_t kWindowOpened = 1;
// The settings word that holds the explorer-marking bit.
constexpr int32_t kMarkingSettingsWord = 8;

// What one drag start was handed.
struct Started {
    int32_t kind;
    int32_t mode;
    std::string data;  // the path, or the number of lines or entries
    std::vector<std::string> otherPaths;
    bool right;
    bool local;  // doDragOperation's local flag; true for startDrag
    bool operator==(const Started& o) const {
        return kind == o.kind && mode == o.mode && data == o.data && otherPaths == o.otherPaths &&
               right == o.right && local == o.local;
    }
};

std::ostream& operator<<(std::ostream& out, const Started& s) {
    out << "{kind " << s.kind << ", mode " << s.mode << ", " << s.data << ", paths";
    for (const std::string& path : s.otherPaths) out << " " << path;
    return out << (s.right ? ", right" : ", left") << (s.local ? "}" : ", through the taskbar}");
}

std::vector<Started> g_Started;
std::vector<int32_t> g_CursorKinds;
bool g_LandOnProgram = false;

std::string DataOf(const DragItem& item) {
    switch (item.kind) {
    case kDragFile:
    case kDragDirectory: return Str(*static_cast<const RcString*>(item.data));
    case kDragTextLines: return "lines " + std::to_string(static_cast<const ListingText*>(item.data)->LineCount());
    default: return "entries " + std::to_string(static_cast<const CountedList*>(item.data)->Count());
    }
}

void RecordStart(DragItem* item, CountedList* pathList, bool, int32_t*, bool right) {
    Started started = {item->kind, item->mode, DataOf(*item), {}, right, true};
    for (int32_t i = 0; pathList && i < pathList->Count(); ++i)
        started.otherPaths.push_back(Str(*static_cast<const RcString*>(pathList->GetAt(i))));
    g_Started.push_back(started);
    DeleteLineListIfAny(pathList);
    if (item->kind == kDragTextLines) {
        DeleteListingText(static_cast<ListingText*>(item->data));
        item->data = nullptr;
    }
    if (item->kind == kDragOneCommand) {
        DeleteMenuNodeList(static_cast<CountedList*>(item->data));
        item->data = nullptr;
    }
    FreeDragItem(item);
}

bool RecordOperation(DragItem* item, CountedList* pathList, bool, int32_t*, bool local, bool right) {
    g_Started.push_back({item->kind, item->mode, "no data yet", {}, right, local});
    DeleteLineListIfAny(pathList);
    return g_LandOnProgram;
}

void RecordCursorKind(int32_t kind) { g_CursorKinds.push_back(kind); }
std::vector<POINT> g_CursorPoints;
void RecordCursorPoint(int32_t x, int32_t y) { g_CursorPoints.push_back({x, y}); }

const char kFixtureFolder[] = "W:\\tests\\windows\\file-window-fixtures\\";

std::string Scratch() { return "W:\\wdtest-" + std::to_string(GetCurrentProcessId()); }

class WindowDragsTest : public ScriptedLoopTest {
protected:
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        StartFileWindowEnvironment();
        InstallWindowKeys();
        InstallWindowDrags();
        g_UiUpcalls.startDrag = RecordStart;
        g_UiUpcalls.doDragOperation = RecordOperation;
        g_UiUpcalls.setDragCursorKind = RecordCursorKind;
        g_UiUpcalls.updateDragCursor = RecordCursorPoint;
        g_CursorPoints.clear();
        g_Started.clear();
        g_CursorKinds.clear();
        g_LandOnProgram = false;
        scratch = Scratch();
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
    }
    void TearDown() override {
        RunUntilQuiet();
        while (FileWindowCount() > 0) FileWindowAt(0)->Delete(1);
        Settle();
        ResetFileWindowWork();
        ResetDriveBarServices();
        ResetRecentListServices();
        ResetPaletteNeighbours();
        ResetMenuEditorNeighbours();
        ResetMainMenuCommandNeighbours();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        g_HeldButton = kHeldNone;
        ScriptedLoopTest::TearDown();
    }

    // A window on a folder of a directory and three files: rows SUB,
    // A.TXT, B.TXT, C.TXT.
    FileWindow* OpenFolder() {
        CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr);
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) WriteHostFile(scratch + "\\" + name, name);
        auto* description =
            new WindowDescription(kDirectoryWindow, Text(scratch), kNoWindowPosition, kNoWindowPosition, 1);
        int32_t result = 0;
        description->doneFlag = &result;
        OpenFileWindow(description, kCreateNever);
        Settle();
        EXPECT_EQ(kWindowOpened, result);
        FileWindow* window = FindFileWindowBySerial(g_NewestFileWindow);
        if (window) UseWindow(window);
        return window;
    }

    static int32_t RowOf(const FileWindow& window, const char* name) {
        for (int32_t i = 0; i < window.GetEntryCount(); ++i)
            if (Str(window.GetEntryAt(i)->name) == name) return i;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }

    // Client points: the middle of a row (or the given row below the
    // last), the middle of a control.
    static POINT RowPoint(const FileWindow& window, int32_t row) {
        ListBox* list = window.GetEntryList();
        return {list->GetLeft() + 30, list->GetTop() + row * list->GetPitch() + list->GetPitch() / 2};
    }
    static POINT ControlPoint(const FileWindow& window, int32_t id) {
        const Control* control = window.FindControlById(id);
        return {(control->GetLeft() + control->GetRight()) / 2, (control->GetTop() + control->GetBottom()) / 2};
    }

    // A press held well past the click time, then let go.
    void Hold(WindowBase* window, POINT at, bool right) {
        const uint32_t press = right ? kRP : kLP, release = right ? kRR : kLR;
        PlayTo(window, {{0, press, at.x, at.y}, {g_ClickTime * 3, release, at.x, at.y}}, g_ClickTime * 3 + 4);
    }
    // Marks the rows from one point to another as the user does, by a left
    // press dragged over them (the marks the list makes, not the window).
    void MarkByLeftDrag(FileWindow* window, POINT from, POINT to) {
        const int32_t settings = g_NumericSettings[kMarkingSettingsWord];
        g_NumericSettings[kMarkingSettingsWord] = settings & ~kExplorerMarkingBit;
        PlayTo(window, {{0, kLP, from.x, from.y}, {1, kLM, to.x, to.y}, {2, kLR, to.x, to.y}}, g_ClickTime * 3);
        g_NumericSettings[kMarkingSettingsWord] = settings;
        CountedList* marked = window->GetEntryPaths(0);
        EXPECT_EQ(2, marked->Count()) << "the drag marked two rows";
        DeleteStringList(marked);
    }
    void Click(WindowBase* window, POINT at) {
        PlayTo(window, {{0, kLP, at.x, at.y}, {1, kLR, at.x, at.y}}, g_ClickTime * 3);
    }

    std::string scratch;
};

// Holds on a tree's rows, as the input loop hands them to the window: the
// row's path as a directory, and the root of a tree on an archive as the
// archive file.
TEST_F(WindowDragsTest, HoldsOnTreeRowsDragTheRowsPathAndAContainerAsItsFile) {
    InstallTreeWindows();
    CreateTreeWindowList();
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\D").c_str(), nullptr));
    const std::string archive = scratch + "\\A.ZIP";
    ASSERT_TRUE(CopyFileA((std::string(kFixtureFolder) + "A.ZIP").c_str(), archive.c_str(), FALSE))
        << "fixture missing";
    const auto openTree = [&](const std::string& path) -> TreeWindow* {
        auto* description = new WindowDescription(kTreeWindow, Text(path), 40, 40, 1);
        int32_t result = 0;
        description->doneFlag = &result;
        OpenFileWindow(description, 0);
        Settle();
        EXPECT_EQ(kWindowOpened, result) << path;
        if (TreeWindowCount() != 1) return nullptr;
        TreeWindow* window = TreeWindowAt(0);
        EXPECT_TRUE(SettleUntil([&] { return window->Tree().pendingCount == 0; }));
        return window;
    };
    const auto hold = [](TreeWindow* window, int32_t row, int32_t code) {
        const WindowSerialId id = window->GetId();
        ASSERT_EQ(window, LockWindowBySerial(id));
        window->OnEvent(ControlEvent{20, row - window->Tree().list->GetTopItem(), kTreeListId, code});
        if (FindWindowBySerial(id) == window) UnlockWindowBySerial(id);
    };
    constexpr int32_t kLeftHoldCode = kActionDrag;
    constexpr int32_t kRightHoldCode = kActionDrag << kRightActionShift;

    TreeWindow* tree = openTree(scratch);
    ASSERT_NE(nullptr, tree);
    int32_t rowD = -1;
    for (int32_t i = 0; i < tree->Tree().NodeCount(); ++i)
        if (Str(AutoString(tree->Tree().NodeAt(i)->GetPath())) == scratch + "\\D") rowD = i;
    ASSERT_GE(rowD, 0);
    hold(tree, rowD, kLeftHoldCode);
    hold(tree, 0, kRightHoldCode);
    hold(tree, tree->Tree().NodeCount() + 3, kRightHoldCode);
    const std::vector<Started> wanted = {
        {kDragDirectory, kPathIsDirectory, scratch + "\\D", {}, false, true},
        {kDragDirectory, kPathIsDirectory, scratch, {}, true, true},
    };
    EXPECT_EQ(wanted, g_Started) << "a hold below the last row drags nothing";
    tree->Delete(1);
    Settle();

    g_Started.clear();
    tree = openTree(archive + ":");
    ASSERT_NE(nullptr, tree);
    hold(tree, 0, kRightHoldCode);
    EXPECT_EQ((std::vector<Started>{{kDragFile, kPathIsFile, archive, {}, true, true}}), g_Started);
    tree->Delete(1);
    Settle();
    DestroyTreeWindowList();
}

// The table of the entry list's and the status lines' holds.
TEST_F(WindowDragsTest, HoldsOnTheListAndTheStatusLinesHandTheirItemToTheDragStart) {
    FileWindow* window = OpenFolder();
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(4, window->GetEntryCount());
    const int32_t serial = window->GetId();
    const int32_t sub = RowOf(*window, "SUB"), a = RowOf(*window, "A.TXT"), b = RowOf(*window, "B.TXT");
    const std::string rows = std::to_string(window->GetEntryCount() + 2);
    struct HoldCase {
        const char* what;
        POINT at;
        bool right;
        bool markTwo;
        // The list leaves a left hold to the window only when it marks as
        // the system's file views do; else the hold marks a range.
        bool explorerMarking;
        std::vector<Started> wanted;
    };
    const HoldCase cases[] = {
        {"left hold on a file", RowPoint(*window, a), false, false, true,
         {{kDragFile, kPathIsFile, scratch + "\\A.TXT", {}, false, true}}},
        {"left hold marking a range", RowPoint(*window, a), false, false, false, {}},
        {"right hold on a directory", RowPoint(*window, sub), true, false, false,
         {{kDragDirectory, kPathIsDirectory, scratch + "\\SUB", {}, true, true}}},
        {"hold on one of two marked rows: the selection", RowPoint(*window, b), true, true, false,
         {{kDragDirectory, serial, scratch, {scratch + "\\A.TXT", scratch + "\\B.TXT"}, true, true}}},
        {"left hold on one of two marked rows", RowPoint(*window, a), false, true, true,
         {{kDragDirectory, serial, scratch, {scratch + "\\A.TXT", scratch + "\\B.TXT"}, false, true}}},
        {"hold on an unmarked row beside two marked ones: that row", RowPoint(*window, sub), true, true, false,
         {{kDragDirectory, kPathIsDirectory, scratch + "\\SUB", {}, true, true}}},
        {"hold below the last row", RowPoint(*window, window->GetEntryCount() + 1), true, false, false, {}},
        {"right hold on the first status line: every entry's listing", ControlPoint(*window, kStatusLineId), true,
         false, false, {{kDragTextLines, serial, "lines " + rows, {}, true, true}}},
        {"right hold on the second status line: the marked entries'", ControlPoint(*window, kMarkedStatusLineId),
         true, true, false, {{kDragTextLines, serial, "lines 4", {}, true, true}}},
        {"left hold on a status line", ControlPoint(*window, kStatusLineId), false, false, true, {}},
    };
    const int32_t settings = g_NumericSettings[kMarkingSettingsWord];
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_NumericSettings[kMarkingSettingsWord] =
            c.explorerMarking ? settings | kExplorerMarkingBit : settings & ~kExplorerMarkingBit;
        window->MarkAll(0);
        if (c.markTwo) MarkByLeftDrag(window, RowPoint(*window, a), RowPoint(*window, b));
        g_Started.clear();
        Hold(window, c.at, c.right);
        EXPECT_EQ(c.wanted, g_Started);
    }
    g_NumericSettings[kMarkingSettingsWord] = settings;
}

TEST_F(WindowDragsTest, AShortClickOnARowStartsNoDrag) {
    FileWindow* window = OpenFolder();
    ASSERT_NE(nullptr, window);
    Click(window, RowPoint(*window, RowOf(*window, "A.TXT")));
    EXPECT_TRUE(g_Started.empty());
    // The same row held does drag: the click above was heard.
    Hold(window, RowPoint(*window, RowOf(*window, "A.TXT")), true);
    EXPECT_EQ(1u, g_Started.size());
}

// The tracked hold of a width grip shows the fixed sizing cursor kind from
// its start, and none from its release.
TEST_F(WindowDragsTest, AHeldWidthGripShowsTheSizingCursorKindUntilItIsLetGo) {
    FileWindow* window = OpenFolder();
    ASSERT_NE(nullptr, window);
    ASSERT_NE(nullptr, window->FindControlById(kNameGripId));
    Hold(window, ControlPoint(*window, kNameGripId), false);
    EXPECT_EQ((std::vector<int32_t>{7, 0}), g_CursorKinds);
    EXPECT_TRUE(g_Started.empty()) << "a grip drags no item";
}

// The window procedure follows the cursor of a held button: each move while
// a button is held asks for the cursor at its screen point, none without a
// held button or in the context-help mode.
TEST_F(WindowDragsTest, HeldMovesAskForTheDragCursorAtTheirScreenPoint) {
    auto* window = new DesktopWindow(60, 0, 0);
    Settle();
    const HWND handle = window->GetHandle();
    POINT screen = {5, 6};
    ClientToScreen(handle, &screen);
    SendMessageA(handle, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    EXPECT_TRUE(g_CursorPoints.empty()) << "no button held";
    SendMessageA(handle, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 1));
    SendMessageA(handle, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(5, 6));
    ASSERT_EQ(1u, g_CursorPoints.size());
    EXPECT_EQ(screen.x, g_CursorPoints[0].x);
    EXPECT_EQ(screen.y, g_CursorPoints[0].y);
    g_ContextHelpMode = true;
    SendMessageA(handle, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(7, 8));
    g_ContextHelpMode = false;
    EXPECT_EQ(1u, g_CursorPoints.size()) << "the context-help mode asks for none";
    SendMessageA(handle, WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
    g_PendingInput = InputEvent{};
}

// The entries of the drive bar (which the dialogs' rows and the command-line
// window's directory use too), the options dialog's remembered
// directories, the palette and the main menu window: each drag ends with
// the button still held from its hold.
TEST_F(WindowDragsTest, TheDragEntriesMakeTheItemTheirWindowDrags) {
    g_HeldButton = kHeldRight;
    g_DriveBarServices.startDrag(Text("C:\\ARC.ZIP"), kDragFile, kPathIsFile);
    g_HeldButton = kHeldLeft;
    g_DriveBarServices.startDrag(Text("D:"), kDragDirectory, kPathIsDriveRoot);
    g_RecentListServices.startDrag(Text("C:\\DOCS"));
    g_HeldButton = kHeldRight;
    g_MainMenuCommandNeighbours.startDriveDrag(Text("E:"), nullptr);
    g_PaletteNeighbours.dragCommand(
        new Command(kCommandEditor, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                    CommandArguments{SharedEmptyText()}),
        77);
    const std::vector<Started> wanted = {
        {kDragFile, kPathIsFile, "C:\\ARC.ZIP", {}, true, true},
        {kDragDirectory, kPathIsDriveRoot, "D:", {}, false, true},
        {kDragDirectory, kPathIsDirectory, "C:\\DOCS", {}, false, true},
        {kDragDirectory, kPathIsDriveRoot, "E:", {}, true, true},
        {kDragOneCommand, 77, "entries 1", {}, true, true},
    };
    EXPECT_EQ(wanted, g_Started);
}

// The menu editor's rows and the main menu window's cells run the drag
// here and deliver it themselves: the entries answer whether it landed.
TEST_F(WindowDragsTest, EntryDragsRunLocallyAndAnswerWhetherTheyLanded) {
    for (const bool landed : {false, true}) {
        SCOPED_TRACE(landed);
        g_LandOnProgram = landed;
        g_Started.clear();
        g_HeldButton = kHeldRight;
        DragItem folder = {nullptr, 0, 0, kDragCommands, kNoDropIcon, 12};
        EXPECT_EQ(landed, g_MenuEditorNeighbours.runRowDrag(&folder, nullptr));
        g_HeldButton = kHeldLeft;
        DragItem command = {nullptr, 0, 0, kDragOneCommand, kNoDropIcon, 13};
        EXPECT_EQ(landed, g_MainMenuCommandNeighbours.dragEntry(&command, nullptr));
        const std::vector<Started> wanted = {
            {kDragCommands, 12, "no data yet", {}, true, true},
            {kDragOneCommand, 13, "no data yet", {}, false, true},
        };
        EXPECT_EQ(wanted, g_Started);
    }
}

}  // namespace
