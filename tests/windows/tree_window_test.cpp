// Tree windows on a real host tree: the factory builds them as type 3 and
// lists them, the window cycle, placement and the container release find
// them, and their menu commands, keys, clicks, caption band, drops and
// saved state do what the tree window does; what leaves the window is
// recorded through its services.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_texts.h"
#include "fs/file_system.h"
#include "fs/listing/in_use_marking.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/file_window_environment.h"
#include "ui/controls/key_control.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/window/window_list.h"
#include "windows/description/window_description.h"
#include "windows/drops/file_window_drops.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/items/item_commands.h"
#include "windows/placement/placement_records.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/tree_install.h"
#include "windows/tree/window/tree_window.h"
#include "windows/tree/window/tree_window_list.h"
#include "windows/tree/window/tree_window_services.h"

namespace {

// What left the window through its services.
struct Asked {
    std::string what;
    std::string path;
    // The meaning of the two numbers depends on the recorder: kind and line count for a command, x
    // and y for an opened window, type for a replaced one, key and path mode for an item key.
    // Fields a recorder has no use for are set to 0 or an empty text.
    int32_t number = 0;
    int32_t other = 0;
};
// The recorders are free functions without access to the fixture, so they share this list. SetUp
// empties it, and the tests empty it again before an action so that index 0 is the first request
// of that action.
std::vector<Asked> g_Asked;

// The command is handed over, so the recorder deletes it after copying what the tests compare. A
// command without text lines counts as 0 lines.
void RecordCommand(Command* command) {
    g_Asked.push_back({"command", Str(command->path), command->kind, command->lines ? command->lines->Count() : 0});
    delete command;
}
// The description arrives with ownership and is deleted here. The path is kept in two parts that
// have to be joined before it can be compared with a host path, and AutoString releases the joined
// string.
void RecordOpen(WindowDescription* description) {
    g_Asked.push_back({"open", Str(AutoString(ConcatStr(description->rootPart, description->innerPath))),
                       description->x, description->y});
    delete description;
}
// Keeps the window type instead of the position, because the type is what tells the menu's four
// switch commands apart when the path stays the same.
void RecordReplace(WindowDescription* description, WindowSerialId) {
    g_Asked.push_back({"replace", Str(AutoString(ConcatStr(description->rootPart, description->innerPath))),
                       description->type, 0});
    delete description;
}
void RecordItemMenu(const RcString& path, int32_t mode, WindowSerialId) {
    g_Asked.push_back({"item menu", Str(path), mode, 0});
}
void RecordRootMenu(const RcString& path, int isDirectory, int, int, int32_t) {
    g_Asked.push_back({"root menu", Str(path), isDirectory, 0});
}
void RecordDrivePopup(const RcString& path, int32_t kindMask) { g_Asked.push_back({"drive popup", Str(path), kindMask, 0}); }
void RecordViewChoice(const RcString& path) { g_Asked.push_back({"view choice", Str(path), 0, 0}); }
// Takes the place of the clipboard, which would own the memory block from here on, so the block is
// freed here.
void RecordClipboard(const CountedList* lines, bool oem, void* block) {
    std::string blockPath;
    if (block) {
        const char* bytes = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(block)));
        // The DROPFILES header takes 20 bytes and the first path follows it. Assigning to a
        // std::string stops at the first zero byte and copies the path before the memory is
        // unlocked and freed. Without a block the path stays empty, which the archive test relies
        // on.
        blockPath = bytes + 20;
        GlobalUnlock(static_cast<HGLOBAL>(block));
        GlobalFree(static_cast<HGLOBAL>(block));
    }
    g_Asked.push_back({"clipboard", blockPath, lines->Count(), oem ? 1 : 0});
}
// Records the path mode beside the key, so a test can see that the item was passed on as a
// directory and not just by its path.
int RecordItemKey(WindowSerialId, int32_t key, const ItemRef& item) {
    g_Asked.push_back({"item key", Str(item.path), key, item.mode});
    return 1;
}
void RecordInformation(int32_t type, bool incomplete, FileSystem*, const RcString& inner) {
    g_Asked.push_back({"information", Str(inner), type, incomplete ? 1 : 0});
}
// The item is not deleted, unlike the commands and descriptions above: the drop test passes one
// that lives on its own stack.
void RecordCopy(DragItem* item, const RcString& target) { g_Asked.push_back({"copy", Str(target), item->kind, 0}); }
int NothingUnwatched(const RcString&) { return 0; }

constexpr int32_t kLeftClickCode = kActionClick;
// A right button action is the left button's value shifted by kRightActionShift, so one code field
// can carry either button.
constexpr int32_t kRightClickCode = kActionClick << kRightActionShift;
constexpr int32_t kRightDoubleClickCode = kActionDoubleClick << kRightActionShift;

class TreeWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartFileWindowEnvironment();
        ResetFileWindowWork();
        InstallTreeWindows();
        CreateTreeWindowList();
        g_Asked.clear();
        // The recorders go in after InstallTreeWindows(), so whatever the installation puts into
        // these services cannot replace them.
        g_TreeWindowServices.runCommand = RecordCommand;
        g_TreeWindowServices.openWindow = RecordOpen;
        g_TreeWindowServices.replaceWindow = RecordReplace;
        g_TreeWindowServices.showItemContextMenu = RecordItemMenu;
        g_TreeWindowServices.showFileContextMenu = RecordRootMenu;
        g_TreeWindowServices.showDrivePopup = RecordDrivePopup;
        g_TreeWindowServices.openWithViewChoice = RecordViewChoice;
        g_TreeWindowServices.writeClipboard = RecordClipboard;
        g_TreeWindowServices.dispatchItemCommand = RecordItemKey;
        g_TreeWindowServices.showInformation = RecordInformation;
        g_FileWindowDropServices.runCommand = RecordCommand;
        g_FileWindowDropServices.replaceWindow = RecordReplace;
        g_FileWindowDropServices.runCopyForDrop = RecordCopy;
        g_FileWindowDropServices.isUnwatchedDriveRoot = NothingUnwatched;
        // The process id keeps two test runs at the same time out of each other's directory.
        // Removing the tree first clears what an aborted run with the same id may have left, since
        // CreateDirectoryA fails on an existing directory.
        scratch = "W:\\twtest-" + std::to_string(GetCurrentProcessId());
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        // Parents come before their children because CreateDirectoryA creates one level at a time.
        for (const char* dir : {"\\A", "\\A\\B", "\\A\\B\\C", "\\D"})
            ASSERT_TRUE(CreateDirectoryA((scratch + dir).c_str(), nullptr));
        // The file must not show up as a row: the expected rows below name directories only. The
        // drop test uses it as a dragged file.
        WriteHostFile(scratch + "\\A\\F.TXT", "x");
    }
    void TearDown() override {
        // Waiting work runs before the windows are deleted. The loop takes index 0 each time, so
        // it ends only because Delete() takes the window out of the list.
        Settle();
        while (TreeWindowCount() > 0) TreeWindowAt(0)->Delete(1);
        Settle();
        // The services are global, so the recorders have to be taken out again before another
        // fixture runs. The list itself is destroyed after the last window has left it.
        ResetTreeWindowServices();
        ResetFileWindowDropServices();
        DestroyTreeWindowList();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        WindowTest::TearDown();
    }

    // Opens a tree window through the factory and waits until its
    // background task has opened and checked every node.
    TreeWindow* OpenTree(const std::string& path) {
        auto* description = new WindowDescription(kTreeWindow, Text(path), 40, 40, 1);
        int32_t result = 0;
        // The flag is a local variable, so the opening has to be finished before this function
        // returns. Settle() runs the waiting work, and the check for 1 shows that the flag was
        // set.
        description->doneFlag = &result;
        OpenFileWindow(description, 0);
        Settle();
        EXPECT_EQ(1, result);
        // Returns null unless exactly one tree window is listed, so callers must test the result
        // with ASSERT before using it.
        if (TreeWindowCount() != 1) return nullptr;
        TreeWindow* window = TreeWindowAt(0);
        // Both counters must reach 0. While nodes are still being opened or checked, rows can be
        // added, and a row number taken by a test would soon point at another directory.
        EXPECT_TRUE(WaitFor([&] { return window->Tree().pendingCount == 0 && window->Tree().undeterminedCount == 0; }));
        return window;
    }

    template <typename Condition>
    static bool WaitFor(Condition condition) {
        // Gives up after 20 seconds. The unsigned subtraction stays right when the tick counter
        // wraps around to 0. The condition is tested before the time, so one that already holds
        // returns at once.
        const DWORD start = GetTickCount();
        while (!condition()) {
            if (GetTickCount() - start > 20000) return false;
            // Runs waiting work between two tests of the condition; without it, results that
            // arrive through this thread could not change the tree.
            Settle();
        }
        return true;
    }

    // An event as the input loop hands it over: with the window locked.
    static void Send(TreeWindow* window, const ControlEvent& event) {
        // The id is taken while the window surely exists. The event may delete the window, as Esc
        // does, so afterwards it is looked up by id and the old pointer is compared but not
        // followed. Only a window that is still there is unlocked.
        const WindowSerialId id = window->GetId();
        ASSERT_EQ(window, LockWindowBySerial(id));
        window->OnEvent(event);
        if (FindWindowBySerial(id) == window) UnlockWindowBySerial(id);
    }
    // A key reaches the window as an event of the list control, with kKeyEventCode added to the
    // key in the code field.
    static void SendKey(TreeWindow* window, int32_t key) {
        Send(window, ControlEvent{0, 0, kTreeListId, kKeyEventCode + key});
    }

    // Lists the visible rows from top to bottom, a directory's children directly below it.
    // Children of a closed node are not among them.
    static std::vector<std::string> RowPaths(TreeWindow* window) {
        std::vector<std::string> paths;
        for (int32_t i = 0; i < window->Tree().NodeCount(); ++i)
            paths.push_back(Str(AutoString(window->Tree().NodeAt(i)->GetPath())));
        return paths;
    }
    // Returns -1 for a path without a row. The number holds only until a node opens or closes: D
    // is row 4 while A and B are open and row 2 once A is closed.
    static int32_t RowOf(TreeWindow* window, const std::string& path) {
        const std::vector<std::string> paths = RowPaths(window);
        for (size_t i = 0; i < paths.size(); ++i)
            if (paths[i] == path) return int32_t(i);
        return -1;
    }

    std::string scratch;
};

TEST_F(TreeWindowTest, OpensAsTypeThreeAndIsListedUntilItsDriveGoes) {
    TreeWindow* window = OpenTree(scratch);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(kTreeWindow, window->HostWindowType());
    EXPECT_EQ(scratch, Str(window->GetTitle()));
    const std::vector<std::string> expected = {scratch, scratch + "\\A", scratch + "\\A\\B", scratch + "\\A\\B\\C",
                                               scratch + "\\D"};
    EXPECT_EQ(expected, RowPaths(window));

    // Tab's cycle: the tree's id among the others, in serial order.
    SortedVector ids;
    // The vector holds serial numbers disguised as pointers, so it must not own its elements;
    // freeing them would treat a number as an address.
    ids.Init(kVectorNotOwning);
    // A higher id is put in first, so a collector that merely appended would leave it in front.
    // With window id 7 the list starts as 107 and must end as 7, 107.
    ids.Append(reinterpret_cast<void*>(intptr_t(window->GetId() + 100)));
    CollectTreeWindowIds(&ids);
    ASSERT_EQ(2, ids.Count());
    EXPECT_EQ(window->GetId(), WindowSerialId(intptr_t(ids.GetAt(0))));
    ids.FreeArray();

    SortedVector placements;
    InitPlacementList(&placements, kCompareByPlace);
    CollectTreeWindowPlacements(&placements);
    ASSERT_EQ(1, placements.Count());
    // The record belongs to the list, so it is read before ClearPlacementList() releases it.
    const auto* record = static_cast<const PlacementRecord*>(placements.GetAt(0));
    EXPECT_EQ(window->GetId(), record->serial);
    EXPECT_EQ(window->GetClientWidth(), record->width);
    ClearPlacementList(&placements);

    // A directory inside the tree going away closes its node; the drive
    // going away closes the window.
    NotifyTreeWindowsPathGone(Text(scratch + "\\A"));
    // A itself stays as a closed row, while B and C below it disappear: five rows become three.
    const std::vector<std::string> closed = {scratch, scratch + "\\A", scratch + "\\D"};
    EXPECT_EQ(closed, RowPaths(window));
    // The call goes through the hook and not to the tree code directly, so the test also shows
    // that the hook has been connected. The window goes while the waiting work runs, and from then
    // on the pointer must not be used.
    g_ContainerReleaseHooks.releasePathInTreeWindows(Text("W:"));
    Settle();
    EXPECT_EQ(0, TreeWindowCount());
}

TEST_F(TreeWindowTest, MenuCommandsActOnTheTreeAndItsRoot) {
    TreeWindow* window = OpenTree(scratch);
    ASSERT_NE(nullptr, window);
    // Counted once for all cases, which works because the recorders carry nothing out: a replace
    // is only noted and the tree keeps its rows. The five directories give 5 + 1 = 6 text lines.
    const int32_t rows = window->Tree().NodeCount();
    struct Case {
        const char* what;
        int32_t code;
        Asked asked;
    } const cases[] = {
        // The text lines end with one empty line; the drop block holds the
        // current node's path.
        {"tree to the clipboard", 102, {"clipboard", scratch, rows + 1, 1}},
        {"tree to the editor", 202, {"command", "", kCommandEditLines, rows + 1}},
        {"tree to the printer", 302, {"command", "", kCommandPrintLines, rows + 1}},
        {"information", 203, {"information", Str(window->Tree().description.innerPath), kTreeWindow, 0}},
        {"update directory", 303, {"command", scratch, kCommandUpdateDirectory, 0}},
        {"tree with directory", 104, {"replace", scratch, kTreeDirectoryWindow, 0}},
        {"multi-directory window", 204, {"replace", scratch, kMultiDirectoryWindow, 0}},
        {"directory window", 304, {"replace", scratch, kDirectoryWindow, 0}},
        {"tree window", 404, {"replace", scratch, kTreeWindow, 0}},
        {"the path menu's first level above", 101, {"replace", "W:", kTreeWindow, 0}},
    };
    for (const Case& c : cases) {
        g_Asked.clear();
        // For a menu command the event's first field carries the menu code and not a position.
        Send(window, ControlEvent{c.code, 0, kEventMenuCommand, 0});
        ASSERT_EQ(1u, g_Asked.size()) << c.what;
        // ASSERT stops the test here when nothing was recorded, so the reads of g_Asked[0] below
        // stay inside the list. It also catches a command that asks for two things.
        EXPECT_EQ(c.asked.what, g_Asked[0].what) << c.what;
        EXPECT_EQ(c.asked.path, g_Asked[0].path) << c.what;
        EXPECT_EQ(c.asked.number, g_Asked[0].number) << c.what;
        EXPECT_EQ(c.asked.other, g_Asked[0].other) << c.what;
    }
}

TEST_F(TreeWindowTest, KeysMoveToTheParentAndOpenWindowsOnTheCurrentNode) {
    TreeWindow* window = OpenTree(scratch);
    ASSERT_NE(nullptr, window);
    TreeListControl* list = window->Tree().list;
    ASSERT_NE(nullptr, list);
    // With everything open C is row 3. The three Backspaces then go from 3 to 2, 1 and 0, each to
    // the parent's row.
    const int32_t rowC = RowOf(window, scratch + "\\A\\B\\C");
    list->SetCurrent(rowC, false);
    SendKey(window, '\b');
    EXPECT_EQ(RowOf(window, scratch + "\\A\\B"), list->GetCurrent());
    SendKey(window, '\b');
    SendKey(window, '\b');
    EXPECT_EQ(0, list->GetCurrent());

    // The keys are written as plain numbers, while the table tests use the names of the constants,
    // so here the values themselves are checked. The expected paths are all the root or its drive
    // because the steps above left row 0 current.
    struct Case {
        const char* what;
        int32_t key;
        Asked asked;
    } const cases[] = {
        {"space", ' ', {"item menu", scratch, kPathIsDirectory, 0}},
        {"Ctrl+Enter", 274, {"view choice", scratch, 0, 0}},
        {"Ctrl+-", 281, {"command", scratch, kCommandShowDirectory, 0}},
        {"Backspace on the root row", '\b', {"replace", "W:", kTreeWindow, 0}},
        {"an item key", 475, {"item key", scratch, 475, kPathIsDirectory}},
    };
    // The order matters little because no case moves the current row. Backspace on row 0 has no
    // parent row to go to, so it asks for a tree one level up, which is the drive.
    for (const Case& c : cases) {
        g_Asked.clear();
        SendKey(window, c.key);
        ASSERT_EQ(1u, g_Asked.size()) << c.what;
        EXPECT_EQ(c.asked.what, g_Asked[0].what) << c.what;
        EXPECT_EQ(c.asked.path, g_Asked[0].path) << c.what;
        EXPECT_EQ(c.asked.number, g_Asked[0].number) << c.what;
        EXPECT_EQ(c.asked.other, g_Asked[0].other) << c.what;
    }

    // Alt+F11 and a right double click open a second tree one cascade step
    // right of and below this one.
    RECT frame;
    window->GetFrameRect(&frame);
    // The same step is used across and down. With a frame of 4 and a caption of 19 pixels it is
    // 23, so a window at 40, 40 would open the next one at 63, 63. The expected position needs
    // room on the desktop, since the cascade stops at the edge of the work area.
    const int32_t step = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION);
    // D is made current and the double click falls on A, so the two recorded paths show that the
    // key uses the current row and the click uses the row under the mouse.
    list->SetCurrent(RowOf(window, scratch + "\\D"), false);
    g_Asked.clear();
    SendKey(window, 510);
    const int32_t rowA = RowOf(window, scratch + "\\A");
    // For the list the event's second field is a row counted from the first visible one, not a
    // pixel position, so the top item is subtracted.
    Send(window, ControlEvent{60, rowA - list->GetTopItem(), kTreeListId, kRightDoubleClickCode});
    ASSERT_EQ(2u, g_Asked.size());
    EXPECT_EQ("open", g_Asked[0].what);
    EXPECT_EQ(scratch + "\\D", g_Asked[0].path);
    EXPECT_EQ(scratch + "\\A", g_Asked[1].path);
    for (const Asked& asked : g_Asked) {
        EXPECT_EQ(frame.left + step, asked.number);
        EXPECT_EQ(frame.top + step, asked.other);
    }

    g_Asked.clear();
    // This deletes the window once the waiting work has run, so it has to be the last step that
    // uses the pointer.
    SendKey(window, 27);
    Settle();
    EXPECT_EQ(0, TreeWindowCount()) << "Esc closes the window";
}

TEST_F(TreeWindowTest, ClicksToggleInsideTheIndentationAndRightClicksShowMenus) {
    TreeWindow* window = OpenTree(scratch);
    ASSERT_NE(nullptr, window);
    TreeListControl* list = window->Tree().list;
    const int32_t rowA = RowOf(window, scratch + "\\A");
    // On the name of an open row: the list made it current first (as its
    // own click handling does), and the row stays open; a second click on
    // the row, current now, closes it; one more opens it again.
    list->SetCurrent(0, false);
    // When the click arrives, GetCurrent() already names this row. That it was not current before
    // can only be told from the move just made, which is why the test goes to row 0 first.
    list->SetCurrent(rowA, false);
    // At level 1 x = 60 lies beyond the indentation and so on the name.
    Send(window, ControlEvent{60, rowA - list->GetTopItem(), kTreeListId, kLeftClickCode});
    EXPECT_TRUE(window->Tree().NodeAt(rowA)->IsOpen()) << "an open row not current only becomes current";
    Send(window, ControlEvent{60, rowA - list->GetTopItem(), kTreeListId, kLeftClickCode});
    EXPECT_FALSE(window->Tree().NodeAt(rowA)->IsOpen()) << "a click on the current open row closes it";
    Send(window, ControlEvent{60, rowA - list->GetTopItem(), kTreeListId, kLeftClickCode});
    // Opening has to read the directory again, so the test waits for it, while closing is checked
    // straight after the click.
    ASSERT_TRUE(WaitFor([&] { return window->Tree().NodeAt(rowA)->IsOpen(); })) << "a closed row opens";
    // Inside the indentation of an open row: it closes.
    Send(window, ControlEvent{2, rowA - list->GetTopItem(), kTreeListId, kLeftClickCode});
    EXPECT_FALSE(window->Tree().NodeAt(rowA)->IsOpen());
    EXPECT_EQ(rowA, list->GetCurrent());
    // The root, A and D are left; closing A also hides C, although C is a child of B.
    EXPECT_EQ(3, window->Tree().NodeCount());

    g_Asked.clear();
    // Looked up again because closing A has moved D from row 4 to row 2.
    const int32_t rowD = RowOf(window, scratch + "\\D");
    // A right click makes the row current before the menu appears, so the menu belongs to the row
    // under the mouse and not to A, which was current until now.
    Send(window, ControlEvent{60, rowD - list->GetTopItem(), kTreeListId, kRightClickCode});
    EXPECT_EQ(rowD, list->GetCurrent());
    // On the caption band the left button asks for the menu of the root and the right button for
    // that of the drive. Neither depends on the current row, which is D at this point.
    Send(window, ControlEvent{5, 5, kTreeCaptionId, kLeftClickCode});
    Send(window, ControlEvent{5, 5, kTreeCaptionId, kRightClickCode});
    ASSERT_EQ(3u, g_Asked.size());
    EXPECT_EQ("item menu", g_Asked[0].what);
    EXPECT_EQ(scratch + "\\D", g_Asked[0].path);
    EXPECT_EQ("root menu", g_Asked[1].what);
    EXPECT_EQ(scratch, g_Asked[1].path);
    EXPECT_EQ(2, g_Asked[1].number) << "the root as a tree item";
    EXPECT_EQ("drive popup", g_Asked[2].what);
    EXPECT_EQ("W:", g_Asked[2].path);
}

TEST_F(TreeWindowTest, CaptionTextsShowTheFreeSpaceOfTheDrive) {
    TreeWindow* window = OpenTree(scratch);
    ASSERT_NE(nullptr, window);
    TreePart& tree = window->Tree();
    FileSystem* root = tree.NodeAt(0)->listingFileSystem;
    ASSERT_NE(nullptr, root);
    // The expected text is made directly before the update because the free space of a real drive
    // can change at any moment.
    AutoString expected(GetFreeSpaceText(AutoString(root->GetDisplayName()), 1));
    tree.UpdateCaptionTexts();
    // Without this check two empty texts would count as equal and the comparison below would prove
    // nothing.
    EXPECT_FALSE(expected->IsEmpty());
    EXPECT_EQ(Str(expected), Str(tree.freeSpaceText));
    EXPECT_EQ("", Str(tree.rootSuffix)) << "a tree below the root shows no label";
}

TEST_F(TreeWindowTest, DropsCopyIntoTheTreeOrReRootIt) {
    TreeWindow* window = OpenTree(scratch);
    ASSERT_NE(nullptr, window);
    // The drag items hold pointers into these texts, so both must live until the last drop has
    // been handled.
    Text own(scratch);
    Text other(scratch + "\\D");
    CountedList* files = NewCountedList();
    // The list owns the copy made here; DeleteStringList() at the end of the test releases the
    // copy together with the list.
    files->InsertAt(NewStringCopy(Text(scratch + "\\A\\F.TXT").s), 0);
    // The fifth value of an item is the area: 5 for the list, 1 for elsewhere. A drop at y = 5000
    // meets no row, so its target is the root. Another directory dropped elsewhere replaces the
    // tree, but for the tree's own root that would change nothing, so an update is asked for
    // instead.
    struct Case {
        const char* what;
        DragItem item;
        Asked asked;
    } const cases[] = {
        {"several files anywhere", {files, 0, 0, kDragFileList, 1, kPathIsFileList}, {"copy", scratch, kDragFileList, 0}},
        {"a directory below the rows of the list", {&other.s, 0, 5000, kDragDirectory, 5, kPathIsDirectory},
         {"copy", scratch, kDragDirectory, 0}},
        {"the tree's own directory elsewhere", {&own.s, 0, 0, kDragDirectory, 1, kPathIsDirectory},
         {"command", scratch, kCommandUpdateDirectory, 0}},
        {"another directory elsewhere", {&other.s, 0, 0, kDragDirectory, 1, kPathIsDirectory},
         {"replace", scratch + "\\D", kTreeWindow, 0}},
    };
    for (const Case& c : cases) {
        g_Asked.clear();
        // The table is const and OnDrop() takes a pointer it may write through, so it gets a copy.
        DragItem item = c.item;
        const WindowSerialId id = window->GetId();
        ASSERT_EQ(window, LockWindowBySerial(id));
        window->OnDrop(&item);
        // Unlocked without looking the window up again, unlike in Send(): the recorders only note
        // a replace, so the window outlives the drop.
        UnlockWindowBySerial(id);
        ASSERT_EQ(1u, g_Asked.size()) << c.what;
        EXPECT_EQ(c.asked.what, g_Asked[0].what) << c.what;
        EXPECT_EQ(c.asked.path, g_Asked[0].path) << c.what;
        EXPECT_EQ(c.asked.number, g_Asked[0].number) << c.what;
    }
    DeleteStringList(files);
}

// A close while a dialog of the window is open lets the tree go at once;
// the window goes when the dialog has ended.
TEST_F(TreeWindowTest, CloseDuringADialogWaitsForItsEnd) {
    TreeWindow* window = OpenTree(scratch);
    ASSERT_NE(nullptr, window);
    const WindowSerialId id = window->GetId();
    ASSERT_EQ(window, LockWindowBySerial(id));
    // The window is locked at this point, as it would be while it handles the event that opens a
    // dialog.
    auto* dialog = new DesktopWindow(400, 0, kCurrentDesktopIndex);
    dialog->SetModalOwner(window);
    Send(window, ControlEvent{0, 0, kEventCloseRequest, 0});
    EXPECT_EQ(1, TreeWindowCount()) << "the window stays while its dialog is open";
    // The close has two halves. The tree is emptied and marked closed at once, but the window
    // object has to stay because the dialog still refers to it as its owner.
    EXPECT_EQ(1, window->Tree().closed);
    EXPECT_EQ(0, window->Tree().NodeCount());
    // The dialog ends: its owner is locked again and hears of it.
    dialog->ReleaseModalOwner();
    // The mark set by the close request is what turns the end of the dialog into the end of the
    // window. After Settle() only the count is read, since the window is gone.
    EXPECT_EQ(1, window->AfterNestedDialog(0)) << "the tree was closed: the window goes";
    Settle();
    EXPECT_EQ(0, TreeWindowCount());
    // The test created the dialog, so it deletes it too, after the dialog has let go of its owner.
    dialog->Delete(1);
}

// Inside an archive the clipboard gets the tree's lines and no file-drop
// block: other programs cannot open what lies inside a container.
TEST_F(TreeWindowTest, CopyInsideAnArchivePutsOnlyTheLines) {
    const std::string archive = scratch + "\\A.ZIP";
    // The archive is copied into the scratch directory, so TearDown removes it with the rest. The
    // fixture is read from the same W: drive, which must therefore hold the test sources.
    ASSERT_TRUE(CopyFileA("W:\\tests\\windows\\file-window-fixtures\\A.ZIP", archive.c_str(), FALSE))
        << "the archive fixture is missing";
    // The colon after the archive name addresses the inside of the container, and the window title
    // keeps it.
    TreeWindow* window = OpenTree(archive + ":");
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(archive + ":", Str(window->GetTitle()));
    g_Asked.clear();
    // The same code on a host directory records the current node's path from the drop block, as
    // the menu test shows. Here just the lines may arrive.
    Send(window, ControlEvent{102, 0, kEventMenuCommand, 0});
    ASSERT_EQ(1u, g_Asked.size());
    EXPECT_EQ("clipboard", g_Asked[0].what);
    EXPECT_EQ("", g_Asked[0].path) << "no drop block";
    // Compared with the rows the window itself reports, plus the empty last line, so the test does
    // not depend on how many directories the archive holds.
    EXPECT_EQ(window->Tree().NodeCount() + 1, g_Asked[0].number);
}

TEST_F(TreeWindowTest, SaveStateWritesTypePlaceAndRoot) {
    TreeWindow* window = OpenTree(scratch);
    ASSERT_NE(nullptr, window);
    Text section("SavedTree");
    ASSERT_EQ(1, window->SaveState(section.s));
    // The default of 0 differs from the tree window's type 3, so an entry that was never written
    // fails the test. The entry names come from the text table, by the same numbers for reading
    // here as the saved section must use.
    EXPECT_EQ(kTreeWindow, ReadConfigInt(section.s, GetText(76), 0, 10));
    EXPECT_EQ(0, ReadConfigBool(section.s, GetText(73)));
    EXPECT_EQ(window->GetDesktop(), ReadConfigInt(section.s, GetText(567), -1, 10));
    // The root is saved as a full path with its drive, so it can be compared with the path the
    // tree was opened on.
    EXPECT_EQ(scratch, Str(AutoString(ReadConfigString(section.s, GetText(74)))));
}

}  // namespace
