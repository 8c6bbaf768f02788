// Things dropped on the taskbar's icons, and the drags that a right press
// held on a drive or a Taskbar menu entry becomes, on a clock the test
// steps.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/dragdrop/commands/drop_commands.h"
#include "app/dragdrop/commands/taskbar_drops.h"
#include "app/tray/taskbar_actions.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "menus/context/taskbar_menu.h"
#include "menus/trees/menu_node.h"
#include "tests/app/action_lines.h"
#include "tests/app/command_defaults_support.h"
#include "tests/foundation/tasks/task_system_fixture.h"
#include "tests/support/string_helpers.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/ui_upcalls.h"

// A static data member needs one definition outside its class, and this is it. Nothing in these
// tests waits on real time: a hold becomes long enough only because a test adds to this counter.
uint32_t FakeClock::now = 0;

namespace {

// Log of what the stubs were asked to do, in the order it happened. Tests compare the whole
// vector, so an extra, missing or swapped entry fails them. Both fixtures write to it and clear it
// in SetUp.
std::vector<std::string> g_Events;

// Gives "kind path|mode|arguments", with " lines N" added only if the command carries text lines.
// An Editor command on a file thus shows as "5 C:\DOC\A.TXT|-3|", where nothing after the last bar
// means empty arguments.
std::string Shown(const Command& command) {
    return std::to_string(command.kind) + " " + Str(command.path) + "|" + std::to_string(command.mode) + "|" +
           Str(command.arguments) + (command.lines ? " lines " + std::to_string(command.lines->Count()) : "");
}

void RecordRun(Command* command) {
    g_Events.push_back("run " + Shown(*command));
    delete command;
}

// Path and arguments start empty and the mode unset, so whatever a test later sees in them was put
// there by the drop code.
Command* NewCommand(int32_t kind) {
    return new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode}, CommandArguments{SharedEmptyText()});
}

// The Taskbar menu's entry at node 1 holds a Command of this kind; node 2
// is a folder.
int32_t g_EntryKind = kCommandEditor;
// Owned by the tests, which delete it before each case and in TearDown. The drop code sees it only
// as const, and must run a separate Command: RecordRun deletes what it is given, so running this
// one would delete it twice.
Command* g_Entry = nullptr;
// Null is the answer for the folder at node 2, and also for node 1 while no entry is set.
const Command* EntryCommand(int32_t nodeIndex) { return nodeIndex == 1 ? g_Entry : nullptr; }

// The choice ends in a backslash, yet the copy is expected to go to "E:", so the drop code has to
// cut it. A test that changes this global must put it back, because SetUp does not.
const char* g_OtherDriveChoice = "E:\\";
// Logging the question lets a test check that the drive is asked for before the copy runs, and
// that it is asked for even when no copy follows.
RcString ChooseOtherDrive() {
    g_Events.push_back("choose a drive");
    RcString choice;
    choice.InitCStr(g_OtherDriveChoice);
    return choice;
}

// Inserting at Count() appends, so the list keeps the order of the arguments. The caller owns the
// list and its strings.
CountedList* Strings(std::initializer_list<const char*> texts) {
    CountedList* list = NewCountedList();
    for (const char* text : texts) list->InsertAt(NewStringFromCStr(text), list->Count());
    return list;
}

// Menu entries as a drag carries them: commands at depth 0.
CountedList* CommandNodes(std::initializer_list<int32_t> kinds) {
    CountedList* nodes = NewCountedList();
    for (int32_t kind : kinds) nodes->InsertAt(NewCommandNode(nullptr, NewCommand(kind)), nodes->Count());
    return nodes;
}

// The kind alone tells what type the data pointer has, so kind and data must be set together. The
// default branch takes the remaining kinds as lists of menu nodes. Only the data is freed here,
// since some items live on the stack; a heap item is deleted by its holder afterwards.
void FreeItemData(DragItem& item) {
    switch (item.kind) {
    case kDragFile:
    case kDragDirectory: DeleteString(static_cast<RcString*>(item.data)); break;
    case kDragFileList: DeleteStringList(static_cast<CountedList*>(item.data)); break;
    case kDragTextLines: DeleteListingText(static_cast<ListingText*>(item.data)); break;
    default: DeleteMenuNodeList(static_cast<CountedList*>(item.data)); break;
    }
}

class TaskbarDropsTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        LoadPlainCommandDefaults();
        // The two service tables are the only way out of the drop code that the tests replace:
        // running a command, looking up an entry and asking for a drive end in the log instead of
        // in real work.
        g_DropCommandServices.runCommand = RecordRun;
        g_TaskbarDropServices = {EntryCommand, ChooseOtherDrive};
        g_Events.clear();
    }
    void TearDown() override {
        delete g_Entry;
        // The pointer is cleared because the next test's loop begins by deleting it again.
        g_Entry = nullptr;
        ResetTaskbarDropServices();
        ResetDropCommandServices();
        FreeCommandDefaults();
        TaskSystemTest::TearDown();
    }
};

// Each row is one drop: the item's kind and mode, the icon it lands on, and the command kind held
// by the entry, where 0 means no entry command. An empty event list means the drop must do
// nothing. Copies show as kind 3, with the source as path and the drive as arguments.
TEST_F(TaskbarDropsTest, DropsOnIconsCopyRunOrPointTheEntry) {
    // The second argument picks between a drive's two icons, the drive itself and its letter. Both
    // are dropped on, to show that they lead to the same copy.
    const int32_t kDriveC = DriveTaskbarIcon('C', false), kLetterC = DriveTaskbarIcon('C', true);
    const int32_t kEntry = kEntryTaskbarIconBase + 1, kFolderEntry = kEntryTaskbarIconBase + 2;
    const struct {
        const char* name;
        int32_t icon;
        int32_t kind;
        int32_t mode;
        int32_t entryKind;
        std::vector<std::string> events;
    } cases[] = {
        {"a file on a drive", kDriveC, kDragFile, kPathIsFile, 0, {"run 3 C:\\DOC\\A.TXT|-3|C:"}},
        {"a directory on a drive's letter", kLetterC, kDragDirectory, kPathIsDirectory, 0, {"run 3 C:\\DOC|-1|C:"}},
        {"several files on a drive", kDriveC, kDragFileList, kPathIsFileList, 0,
         {"run 3 C:\\DOC\\A.TXT|C:\\DOC\\B.TXT|-4|C:"}},
        {"a directory on the other drives", kOtherDrivesTaskbarIcon, kDragDirectory, kPathIsDirectory, 0,
         {"choose a drive", "run 3 C:\\DOC|-1|E:"}},
        {"text on a drive", kDriveC, kDragTextLines, kNoMode, 0, {}},
        {"one command on a drive", kDriveC, kDragOneCommand, 7, 0, {"run 3 C:|-2|"}},
        {"one command of a folder's drag on a drive", kDriveC, kDragCommands, 7, 0, {"run 3 C:|-2|"}},
        {"two commands on a drive", kDriveC, kDragCommands, 7, 0, {}},
        {"a file on an Editor entry", kEntry, kDragFile, kPathIsFile, kCommandEditor,
         {"run 5 C:\\DOC\\A.TXT|-3|"}},
        {"a directory on a Viewer entry", kEntry, kDragDirectory, kPathIsDirectory, kCommandViewer,
         {"run 7 C:\\DOC|-1|"}},
        {"text on an Editor entry", kEntry, kDragTextLines, kNoMode, kCommandEditor, {"run 31 |-1| lines 2"}},
        {"text on a Copy entry", kEntry, kDragTextLines, kNoMode, kCommandCopy, {}},
        {"a file on a Settings entry", kEntry, kDragFile, kPathIsFile, kCommandSettings, {}},
        {"several files on an Editor entry", kEntry, kDragFileList, kPathIsFileList, kCommandEditor, {}},
        {"a file on a folder entry", kFolderEntry, kDragFile, kPathIsFile, kCommandEditor, {}},
        {"a file on a desktop icon", kFirstDesktopTaskbarIcon + 1, kDragFile, kPathIsFile, 0, {}},
        {"a file on the main icon", kMainTaskbarIcon, kDragFile, kPathIsFile, 0, {}},
    };
    for (const auto& c : cases) {
        g_Events.clear();
        delete g_Entry;
        g_Entry = c.entryKind ? NewCommand(c.entryKind) : nullptr;
        // The icon goes in as the item's target, which is where DropOnTaskbarIcon finds out what
        // was hit. The data stays null until the switch below makes the type that fits the kind.
        DragItem item = {nullptr, 10, 10, c.kind, c.icon, c.mode};
        switch (c.kind) {
        case kDragFile: item.data = NewStringFromCStr("C:\\DOC\\A.TXT"); break;
        case kDragDirectory: item.data = NewStringFromCStr("C:\\DOC"); break;
        case kDragFileList: item.data = Strings({"C:\\DOC\\A.TXT", "C:\\DOC\\B.TXT"}); break;
        case kDragTextLines: item.data = NewListingText(Strings({"one", "two"}), kNoListingColumn, -1, -1, 0, 0); break;
        default:
            // The row's name decides the data here: a name containing "two" gives two commands,
            // other names give one. Renaming a row of a command kind can therefore change what it
            // tests.
            item.data = std::string(c.name).find("two") != std::string::npos
                            ? CommandNodes({kCommandCopy, kCommandCopy})
                            : CommandNodes({kCommandCopy});
            break;
        }
        DropOnTaskbarIcon(&item);
        EXPECT_EQ(c.events, g_Events) << c.name;
        // The item stays the caller's; lines a Command took are no longer in it.
        ASSERT_NE(nullptr, item.data) << c.name;
        if (c.kind == kDragTextLines) {
            const bool taken = !c.events.empty();
            EXPECT_EQ(taken ? 0 : 2, static_cast<ListingText*>(item.data)->LineCount()) << c.name;
        }
        FreeItemData(item);
        YieldTask();  // lines let go are freed by a task
    }
    // No drive chosen: nothing is copied.
    g_Events.clear();
    g_OtherDriveChoice = "";
    DragItem item = {NewStringFromCStr("C:\\DOC"), 0, 0, kDragDirectory, kOtherDrivesTaskbarIcon, kPathIsDirectory};
    DropOnTaskbarIcon(&item);
    EXPECT_EQ(std::vector<std::string>({"choose a drive"}), g_Events);
    FreeItemData(item);
    g_OtherDriveChoice = "E:\\";
}

// The drags out of the taskbar: what reached the drag, and the actions.
std::vector<std::string> g_Drags;
// Chooses the answer of RecordDrag. True means the drag took the item over and has freed it; false
// leaves the item with the code that started the drag.
bool g_DragTakesItem = false;

// Writes " depth:kind" for each node in list order, so nesting shows without following links. A
// folder with one Copy command inside gives " 0:folder Tools 1:command 3".
std::string NodesShown(const CountedList* nodes) {
    std::string shown;
    for (int32_t i = 0; i < nodes->Count(); ++i) {
        const MenuNode* node = MenuNodeAt(nodes, i);
        shown += " " + std::to_string(node->depth) + ":" +
                 (node->IsFolder() ? "folder " + Str(*node->name) : "command " + std::to_string(node->command->kind));
    }
    return shown;
}

bool RecordDrag(DragItem* item, CountedList* pathList, bool noShellObject, int32_t* effectOut, bool local,
                bool rightButton) {
    // A directory item holds a string; any other kind is read as a node list. Only drive and entry
    // drags may come through here, as a file list or text item would be cast to the wrong type.
    std::string data = item->kind == kDragDirectory ? " " + Str(*static_cast<RcString*>(item->data))
                                                    : NodesShown(static_cast<CountedList*>(item->data));
    // The optional arguments add a word only when they are set. An expected line without " paths",
    // " no shell object" or " effect" therefore also checks that these were null or false.
    g_Drags.push_back("drag kind " + std::to_string(item->kind) + data + " mode " + std::to_string(item->mode) +
                      " target " + std::to_string(item->target) + (pathList ? " paths" : "") +
                      (noShellObject ? " no shell object" : "") + (effectOut ? " effect" : "") +
                      (local ? " local" : " through the taskbar") + (rightButton ? " right" : " left"));
    if (!g_DragTakesItem) return false;
    // The data goes first, because FreeItemData still reads the item's kind and pointer.
    FreeItemData(*item);
    delete item;
    return true;
}

// Drag codes run as the tasks they are; every other action is recorded.
void StartAction(int32_t* code) {
    // Drive drags have one code per letter, while entry drags take every code from
    // kActionDragEntry upward. The code is a heap block whose ownership comes with the call: a
    // drag passes it on to its task, the other path frees it below.
    if ((*code >= kActionDragDrive && *code < kActionDragDrive + kDriveLetterCount) || *code >= kActionDragEntry) {
        CreateTask(TaskbarActionTask, code, kTaskOrdinary);
        return;
    }
    g_Events.push_back(ActionLine(*code));
    MemFree(code);
}
void RecordCommand(int32_t kind, const RcString& path, int32_t mode, const RcString& arguments) {
    g_Events.push_back(CommandLine(kind, path, mode, arguments));
}
// Replaces the shell's notification call and reports success, so the icons count as added without
// one appearing on the desktop.
BOOL AcceptNotify(DWORD, NOTIFYICONDATAA*) { return TRUE; }

// Runs the real press handling and drag tasks against stubs. A task count of 1 is the resting
// state, in which no press or drag task is left, and the tests wait for it before they compare the
// logs.
class TaskbarDragsTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        FakeClock::Install(100000);
        LoadPlainCommandDefaults();
        // The Taskbar menu: an Editor entry, a folder holding a Copy entry.
        g_TaskbarMenu = NewRootNodeList();
        MenuNode* root = MenuNodeAt(g_TaskbarMenu, 0);
        // The tree is a flat list, parents before children: root 0, Editor entry 1, folder 2, the
        // folder's Copy entry 3. Entry icons are numbered kEntryTaskbarIconBase plus this index,
        // so the tests' + 1 and + 2 depend on these positions.
        g_TaskbarMenu->InsertAt(NewCommandNode(root, NewCommand(kCommandEditor)), 1);
        Text folderName("Tools");
        MenuNode* folder = NewFolderNode(root, folderName.s, kNoNodeIcon);
        g_TaskbarMenu->InsertAt(folder, 2);
        MenuNode* inner = NewCommandNode(folder, NewCommand(kCommandCopy));
        // The last-child links are set by hand here and for the root below, because inserting into
        // the list only places a node.
        folder->lastChild = inner;
        g_TaskbarMenu->InsertAt(inner, 3);
        root->lastChild = folder;
        InstallTaskbarMenu();
        // Has to be in place before the icons are added on the next line, or the call would go to
        // the real shell.
        g_TaskbarIconServices.notify = AcceptNotify;
        AddTaskbarMenuIcons();
        g_TaskbarActionServices.startActionTask = StartAction;
        g_TaskbarActionServices.runNewCommand = RecordCommand;
        g_TaskbarActionServices.showDrivePopup = [](const RcString& drive) {
            g_Events.push_back("popup " + Str(drive));
        };
        // This is the program's own function and not a stub, so the nodes seen by RecordDrag are
        // the ones really built from the menu above.
        g_TaskbarActionServices.entryDragNodes = TaskbarEntryDragNodes;
        // Bit 0 is A:, so bit 2 shows drive C: alone.
        g_Taskbar.shownDriveMask = 1u << 2;
        g_UiUpcalls.doDragOperation = RecordDrag;
        g_UiUpcalls.freeDroppedCommands = DeleteMenuNodeList;
        // The press state outlives a test, so it is reset before the first press. The logs are
        // cleared last, which drops anything the steps above wrote.
        ResetTaskbarPress();
        g_Events.clear();
        g_Drags.clear();
        g_DragTakesItem = false;
    }
    void TearDown() override {
        // Whatever still waits for a hold ends with its drag.
        PassTheThreshold();
        // The tasks must finish while the stubs and the menu still exist, because a late drag
        // calls RecordDrag and reads the menu's nodes.
        RunUntil([] { return TaskCount() == 1; });
        // Removing the icons goes through the notify stub too, so it comes before the icon
        // services are reset.
        RemoveTaskbarMenuIcons();
        FreeTaskbarMenuNodes();
        g_Taskbar.shownDriveMask = 0;
        ResetTaskbarActionServices();
        ResetTaskbarIconServices();
        ResetUiUpcalls();
        FreeCommandDefaults();
        TaskSystemTest::TearDown();
    }
    static constexpr int32_t kDriveC = 4;
    static constexpr uint32_t kTick = 64;
    // Lets the waiting task look at the clock a few times.
    void LetItWait() { RunUntil([] { return false; }, 5); }
    // The threshold counts ticks of 64 milliseconds, and one more is added to be clearly past it.
    // With a threshold of 8, for example, the clock would move 9 * 64 = 576.
    void PassTheThreshold() { FakeClock::now += (TaskbarHoldThreshold() + 1) * kTick; }
};

TEST_F(TaskbarDragsTest, ARightClickReleasedEarlyShowsThePopupAndDragsNothing) {
    OnTaskbarIconMouse(kDriveC, WM_RBUTTONDOWN);
    LetItWait();
    FakeClock::now += kTick;
    OnTaskbarIconMouse(kDriveC, WM_RBUTTONUP);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    // Time passing afterwards starts no drag either.
    PassTheThreshold();
    LetItWait();
    // Only the request for the popup is seen, as action 54: StartAction records a code that is not
    // a drag instead of running it, so the popup stub is not reached.
    EXPECT_EQ(std::vector<std::string>({"action 54"}), g_Events);
    EXPECT_TRUE(g_Drags.empty());
}

TEST_F(TaskbarDragsTest, ARightPressHeldOnADriveDragsItsRoot) {
    OnTaskbarIconMouse(kDriveC, WM_RBUTTONDOWN);
    LetItWait();
    EXPECT_TRUE(g_Drags.empty());
    PassTheThreshold();
    ASSERT_TRUE(RunUntil([] { return !g_Drags.empty(); }));
    // The item is the drive's root written without a backslash, and no path list or shell object
    // comes with it.
    EXPECT_EQ(std::vector<std::string>({"drag kind 1 C: mode -2 target -1 through the taskbar right"}), g_Drags);
    // The release after the drag began asks for nothing more.
    OnTaskbarIconMouse(kDriveC, WM_RBUTTONUP);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    EXPECT_TRUE(g_Events.empty());
}

// The folder is dragged twice, once with the drag taking the item and once refusing it, so that
// both ways of giving up its nodes are run.
TEST_F(TaskbarDragsTest, ARightPressHeldOnAnEntryDragsItsCommandOrItsFolder) {
    const struct {
        int32_t icon;
        bool dragTakesItem;
        const char* drag;
    } cases[] = {
        {kEntryTaskbarIconBase + 1, false, "drag kind 4 0:command 5 mode -1 target -1 through the taskbar right"},
        {kEntryTaskbarIconBase + 2, true,
         "drag kind 3 0:folder Tools 1:command 3 mode -1 target -1 through the taskbar right"},
        {kEntryTaskbarIconBase + 2, false,
         "drag kind 3 0:folder Tools 1:command 3 mode -1 target -1 through the taskbar right"},
    };
    for (const auto& c : cases) {
        g_Drags.clear();
        g_DragTakesItem = c.dragTakesItem;
        OnTaskbarIconMouse(c.icon, WM_RBUTTONDOWN);
        // The clock jumps before the new task has run even once and then stands still. The drag
        // can only start if the hold is measured from the press itself, not from the task's first
        // look at the clock.
        PassTheThreshold();
        ASSERT_TRUE(RunUntil([] { return !g_Drags.empty(); })) << c.icon;
        OnTaskbarIconMouse(c.icon, WM_RBUTTONUP);
        ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; })) << c.icon;
        EXPECT_EQ(std::vector<std::string>({c.drag}), g_Drags) << c.icon;
    }
    // Released early, the entry opens the menu editor on the Taskbar menu.
    g_Drags.clear();
    OnTaskbarIconMouse(kEntryTaskbarIconBase + 1, WM_RBUTTONDOWN);
    LetItWait();
    OnTaskbarIconMouse(kEntryTaskbarIconBase + 1, WM_RBUTTONUP);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    PassTheThreshold();
    LetItWait();
    EXPECT_TRUE(g_Drags.empty());
    // The log was not cleared in the loop above, so this also shows that the three held presses
    // asked for nothing beyond their drags.
    EXPECT_EQ(std::vector<std::string>({"command 18 [Taskbar] -1 []"}), g_Events);
}

TEST_F(TaskbarDragsTest, APressReleasedEarlyDragsNothingWhenANewerPressComesBeforeItsTaskRan) {
    // The first press's task waits for a hold that the early release ended;
    // the second press must not make it drag as well as the second's own.
    for (const bool firstTaskWaited : {false, true}) {
        g_Events.clear();
        g_Drags.clear();
        OnTaskbarIconMouse(kDriveC, WM_RBUTTONDOWN);
        // Decides whether the first task has already looked at the press or is still unstarted
        // when the release and the second press arrive. Both orders must end the same way.
        if (firstTaskWaited) LetItWait();
        OnTaskbarIconMouse(kDriveC, WM_RBUTTONUP);
        OnTaskbarIconMouse(kDriveC, WM_RBUTTONDOWN);
        LetItWait();
        EXPECT_TRUE(g_Drags.empty()) << firstTaskWaited;
        PassTheThreshold();
        ASSERT_TRUE(RunUntil([] { return !g_Drags.empty(); })) << firstTaskWaited;
        OnTaskbarIconMouse(kDriveC, WM_RBUTTONUP);
        // Waiting for the resting state before comparing gives a wrongly surviving first task the
        // time to add its own drag, which the comparison would then catch.
        ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; })) << firstTaskWaited;
        EXPECT_EQ(std::vector<std::string>({"drag kind 1 C: mode -2 target -1 through the taskbar right"}), g_Drags)
            << firstTaskWaited;
        // The one action belongs to the first, early release. The second release ends a press that
        // had already become a drag and adds nothing.
        EXPECT_EQ(std::vector<std::string>({"action 54"}), g_Events) << firstTaskWaited;
    }
}

}  // namespace
