// The tree-with-directory window: the decisions it takes without a window
// (paths against the tree's root, the routing of listing events, the
// splitter's clamp, its menu codes and keys), and real windows on a host
// folder: the build along the pane's path, the pane following the tree,
// the splitter, the saved state and the loaded options.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/config/config_values.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "foundation/paths/paths.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/file_window_environment.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/lists/list_box.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"
#include "windows/drops/file_window_drops.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_metrics.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/tree/directory/tree_directory_install.h"
#include "windows/tree/directory/tree_directory_rules.h"
#include "windows/tree/directory/tree_directory_window.h"
#include "windows/tree/list/tree_list_control.h"

namespace {

// --- Without a window -------------------------------------------------------

TEST(TreeDirectoryPaths, LieInTheTreeByWholeComponents) {
    // The root itself lies in the tree but not strictly below it. Comparison ignores case and
    // stops at component borders, so T:\AB is not in T:\A although the characters match. The
    // component is the first one after the root, spelled as in the path, and an archive's colon
    // stays with its name only where a backslash does not follow as a separator: A.ZIP, not
    // A.ZIP:.
    struct Case {
        const char* root;
        const char* path;
        bool in;
        bool below;
        const char* component;
    } const cases[] = {
        {"T:", "T:", true, false, ""},
        {"T:", "T:\\A", true, true, "A"},
        {"T:", "t:\\a\\b", true, true, "a"},
        {"T:\\A", "T:\\AB", false, false, ""},
        {"T:\\A", "T:\\A\\B\\C", true, true, "B"},
        {"T:\\A", "U:\\A", false, false, ""},
        {"T:", "T:\\A.ZIP:\\X", true, true, "A.ZIP"},
        {"T:\\A.ZIP:", "T:\\A.ZIP:\\X", true, true, "X"},
        {"T:\\A\\B", "T:\\A", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " / " + c.path);
        EXPECT_EQ(c.in, LiesInTree(c.root, c.path));
        EXPECT_EQ(c.below, LiesStrictlyBelow(c.root, c.path));
        int32_t length = 0;
        const int32_t start = ComponentAfter(c.root, c.path, &length);
        // A negative start means there is no component after the root; the length is then not
        // used.
        EXPECT_EQ(c.component, start < 0 ? std::string() : std::string(c.path + start, size_t(length)));
    }
    // The walk along a path, one component at a time.
    const char* path = "T:\\A.ZIP:\\X\\Y";
    std::vector<int32_t> ends;
    // The walk starts behind the drive, at 2, and each end is the offset just past a component.
    // The first step gives 9 because A.ZIP: keeps its colon, the next ones 11 after X and 13 after
    // Y, which is the path's length and stops the loop.
    for (int32_t end = 2; end < 13; end = NextComponentEnd(path, end)) ends.push_back(NextComponentEnd(path, end));
    EXPECT_EQ((std::vector<int32_t>{9, 11, 13}), ends);
    EXPECT_TRUE(SameDrive("t:\\x", "T:"));
    EXPECT_FALSE(SameDrive("T:\\x", "U:\\x"));
}

// The flag fromHolder tells the pane's listing from a node's, and currentOpen tells whether the
// tree's current node is open. An entry change in the pane's listing reaches the tree as well only
// while that node is open, since the tree then shows the same directory's children. Update
// brackets, a vanished directory and release requests go to routes of their own rather than to one
// half.
TEST(TreeDirectoryEvents, ReachTheHalvesByTheirListing) {
    struct Case {
        int32_t code;
        bool fromHolder;
        bool currentOpen;
        uint32_t route;
    } const cases[] = {
        {kEventRemoved, false, false, kRouteTree},
        {kEventAdded, true, true, kRouteTree | kRoutePane},
        {kEventChanged, true, false, kRoutePane},
        {kEventRedraw, true, true, kRouteTree | kRoutePane},
        {kEventUpdateBegun, true, false, kRouteWindowLock},
        {kEventUpdateEnded, false, false, kRouteWindowLock},
        {kEventMayUpdate, false, true, kRouteWindowLock},
        {kEventDirectoryGone, true, true, kRouteDirectoryGone},
        {kEventDirectoryGone, false, false, kRouteDirectoryGone},
        {kEventMarksChanged, true, false, kRoutePane},
        {kEventMarksChanged, false, true, kRouteNone},
        {kEventInUseChanged, true, true, kRoutePane},
        {kEventMarksRunEnded, false, false, kRouteNone},
        {kEventReleaseRequest, false, false, kRouteSerial},
        {kEventRenamed, true, true, kRouteRenamed},
        {kEventSubdirStateChanged, false, false, kRouteTree},
        {kEventSubdirStateChanged, true, false, kRouteNone},
        {kEventSubdirStateChanged, true, true, kRouteTree},
    };
    // The three subdirectory-state rows show why both flags are needed: a node's listing goes to
    // the tree, while the pane's listing goes there only if the current node is open and otherwise
    // nowhere.
    for (const Case& c : cases) {
        EXPECT_EQ(c.route, RouteListingEvent(c.code, c.fromHolder, c.currentOpen))
            << "event " << c.code << (c.fromHolder ? " of the pane's listing" : " of a node's listing")
            << (c.currentOpen ? ", current node open" : "");
    }
}

// The right limit is the width less 4 and the frame: 600 - 4 - 2 = 594. The left limit is frame
// plus inset plus 4: 6 without an inset and 26 with an inset of 20. In a window 10 wide the right
// limit would be 4, below the left one, and the left limit wins.
TEST(TreeDirectorySplitter, StaysBetweenTheFrameAndTheRightEdge) {
    struct Case {
        const char* what;
        int32_t treeWidth;
        int32_t width;
        int32_t frame;
        int32_t inset;
        int32_t kept;
    } const cases[] = {
        {"inside", 150, 600, 2, 0, 150},
        {"past the right edge", 900, 600, 2, 0, 594},
        {"past the left edge", -30, 600, 2, 0, 6},
        {"left edge with a drive bar inset", 3, 600, 2, 20, 26},
        {"a window narrower than both", 50, 10, 2, 20, 26},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kept, ClampTreeWidth(c.treeWidth, c.width, c.frame, c.inset)) << c.what;
}

// Path menu codes carry their menu's number in the hundreds, so 401 gives 4. Tree commands are
// folded to a smaller value, 20202 to 202, but 10102 belongs to the pane, so being above 10000
// does not make a code the tree's. Actions without a value must leave it 0.
TEST(TreeDirectoryCommands, MenuCodesAndKeysGoToTheirHalf) {
    using A = TreeDirectoryAction;
    struct MenuCase {
        int32_t code;
        A action;
        int32_t value;
    } const menus[] = {
        {101, A::kPathMenu, 1},         {401, A::kPathMenu, 4},         {10202, A::kTreeCommand, 102},
        {20202, A::kTreeCommand, 202},  {30202, A::kTreeCommand, 302},  {10102, A::kPaneCommand, 0},
        {502, A::kPaneCommand, 0},      {104, A::kPaneCommand, 0},      {203, A::kInformation, 0},
        {303, A::kUpdateTree, 0},       {103, A::kPaneViewCommand, 0},  {403, A::kPaneViewCommand, 0},
        {5, A::kParent, 0},
    };
    for (const MenuCase& c : menus) {
        const TreeDirectoryMenuCommand command = ClassifyTreeDirectoryMenuCode(c.code);
        EXPECT_EQ(int(c.action), int(command.action)) << c.code;
        EXPECT_EQ(c.value, command.value) << c.code;
    }
    using K = TreeDirectoryKeyAction;
    // The same key can mean different things in the two halves: 8 goes to the parent only from the
    // tree, and 27 closes the view only from the pane. The forwarded keys run through 495, with
    // 496 as the first one past them, and from the pane they need no forwarding.
    struct KeyCase {
        int32_t key;
        bool inTree;
        K action;
    } const keys[] = {
        {'/', true, K::kForwardToPane}, {'/', false, K::kNone},         {371, true, K::kForwardToPane},
        {490, true, K::kForwardToPane}, {495, true, K::kForwardToPane}, {496, true, K::kNone},
        {490, false, K::kNone},         {8, true, K::kParent},          {8, false, K::kNone},
        {27, false, K::kCloseView},     {27, true, K::kNone},           {281, true, K::kShowLikeThis},
        {281, false, K::kShowLikeThis}, {509, false, K::kBrowse},       {392, true, K::kBrowse},
    };
    for (const KeyCase& c : keys)
        EXPECT_EQ(int(c.action), int(ClassifyTreeDirectoryKey(c.key, c.inTree)))
            << c.key << (c.inTree ? " in the tree" : " in the pane");
}

// --- Real windows -------------------------------------------------------------

std::string Scratch() { return "W:\\tdtest-" + std::to_string(GetCurrentProcessId()); }

// A null node becomes "(none)", so a missing current node shows up as a failed comparison instead
// of a crash.
std::string PathOf(const TreeNode* node) { return node ? Str(AutoString(node->GetPath())) : std::string("(none)"); }

// Gives each test a fresh folder tree on the host and a running file window environment. The
// helpers open windows, run operations on them under a lock and read back what the pane and the
// tree show.
class TreeDirectoryWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartFileWindowEnvironment();
        ResetFileWindowWork();
        InstallTreeDirectoryWindows();
        scratch = Scratch();
        // The folder name depends only on the process id, so all tests of one run share it.
        // Anything left there has to go first, because CreateDirectoryA fails on a folder that
        // already exists.
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        // Parents stand before their children in this list, since CreateDirectoryA makes only the
        // last component of a path.
        for (const char* folder : {"\\A", "\\A\\B", "\\A\\C", "\\A\\C\\G", "\\A\\B\\D", "\\E"})
            ASSERT_TRUE(CreateDirectoryA((scratch + folder).c_str(), nullptr)) << folder;
        WriteHostFile(scratch + "\\A\\B\\F1.TXT", "one");
        WriteHostFile(scratch + "\\A\\B\\F2.TXT", "two");
    }
    void TearDown() override {
        // Pending work is run before the windows are deleted and again after, so nothing queued is
        // left to meet a deleted window or a stopped environment. The host folder goes only when
        // no window is open on it.
        Settle();
        while (FileWindowCount() > 0) FileWindowAt(0)->Delete(1);
        Settle();
        ResetFileWindowWork();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        WindowTest::TearDown();
    }

    // Opens a tree with directory through the factory; the window, or null.
    TreeDirectoryWindow* Open(const std::string& pane, const std::string& treeRoot, int32_t* result = nullptr) {
        auto* description =
            new WindowDescription(kTreeDirectoryWindow, Text(pane), kNoWindowPosition, kNoWindowPosition, 1);
        // The second path gives the tree its root, while the description's main path is the
        // pane's. An empty second path roots the tree at the pane's drive.
        description->secondPath.Assign(Text(treeRoot));
        description->settingsSource = kSettingsAlreadyLoaded;
        int32_t done = 0;
        // The flag is a local of this function, so the opening has to be finished by the time
        // Settle returns; only then is it read. A caller that passes no result pointer gets no
        // report beyond the window returned.
        description->doneFlag = &done;
        OpenFileWindow(description, kCreateNever);
        Settle();
        if (result) *result = done;
        return Newest();
    }
    // Falls back to the last window in the list when the newest serial finds none, and returns
    // null when no window is open. The cast is unchecked, so the tests may keep only
    // tree-with-directory windows open.
    static TreeDirectoryWindow* Newest() {
        FileWindow* window = FindFileWindowBySerial(g_NewestFileWindow);
        if (!window && FileWindowCount() > 0) window = FileWindowAt(FileWindowCount() - 1);
        return static_cast<TreeDirectoryWindow*>(window);
    }
    // Runs an operation as the input loop would: with the window locked.
    template <typename Operation>
    static void Locked(TreeDirectoryWindow* window, Operation operation) {
        // The id is taken first because the operation may replace or delete the window, after
        // which the pointer must not be followed.
        const WindowSerialId id = window->GetId();
        // A failed assertion leaves only this helper: the operation is skipped, but the calling
        // test goes on.
        ASSERT_EQ(window, LockWindowBySerial(id));
        operation();
        // Unlocks only when the serial still leads to the same window. The pointer is merely
        // compared here, so this also holds when the window is gone. Settling follows the unlock,
        // so that deferred work finds the window free.
        if (FindWindowBySerial(id) == window) UnlockWindowBySerial(id);
        Settle();
    }
    static std::string PanePath(const TreeDirectoryWindow* window) { return Str(AutoString(window->GetFullPath())); }
    // An index without an entry, as in an empty directory, gives an empty name.
    static std::string CurrentEntry(const TreeDirectoryWindow* window) {
        const DirEntry* entry = window->GetEntryAt(window->GetCurrentIndex());
        return entry ? Str(entry->name) : std::string();
    }
    // Null means that the path is no node at the moment, which also happens to existing folders
    // whose parent is not open in the tree. The tests use this to tell a closed directory from an
    // open one.
    static TreeNode* Node(TreeDirectoryWindow* window, const std::string& path) {
        return window->Tree().FindNodeByPath(Text(path).s);
    }

    std::string scratch;
};

// Both windows show the same pane and differ only in how far up the tree begins. Rooted at W:, the
// build has to open the scratch folder on its way to \A\B as well.
TEST_F(TreeDirectoryWindowTest, OpensTheNodesAlongThePanesPathAndShowsTheDeepest) {
    struct Case {
        const char* what;
        std::string treeRoot;  // the second path
        std::string wantedRoot;
    } const cases[] = {
        {"rooted at the second path", scratch, scratch},
        {"rooted at the drive without one", "", "W:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t result = 0;
        TreeDirectoryWindow* window = Open(scratch + "\\A\\B", c.treeRoot, &result);
        ASSERT_EQ(1, result);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(c.wantedRoot, Str(AutoString(window->Tree().RootPath())));
        for (const char* open : {"\\A", "\\A\\B"}) {
            TreeNode* node = Node(window, scratch + open);
            ASSERT_NE(nullptr, node) << open;
            EXPECT_TRUE(node->IsOpen()) << open;
        }
        // These folders must be nodes, because their parents are open, but stay closed themselves:
        // the build opens only what lies on the pane's path.
        for (const char* closed : {"\\A\\C", "\\A\\B\\D", "\\E"}) {
            TreeNode* node = Node(window, scratch + closed);
            ASSERT_NE(nullptr, node) << closed;
            EXPECT_FALSE(node->IsOpen()) << closed;
        }
        EXPECT_EQ(scratch + "\\A\\B", PanePath(window));
        EXPECT_EQ(scratch + "\\A\\B", PathOf(window->Tree().CurrentNode()));
        EXPECT_TRUE(window->PaneHasDirectory());
        // Pane and current node hold the very same listing object, not two listings of one
        // directory.
        EXPECT_EQ(window->GetListing(), Node(window, scratch + "\\A\\B")->listing);
        // One listener for both halves, registered once on the shared listing.
        EXPECT_TRUE(window->GetListing()->HasListener(window->GetListingListener()));
        // Each case deletes its window, so that the next one starts with none open and Newest
        // cannot pick up an old one.
        window->Delete(1);
        Settle();
    }
}

// Every case starts on \A\B in a tree rooted at the scratch folder. Going to the node already
// shown must not reload the pane, only move to the named entry. A move to another node reloads it,
// and a closed target becomes current without being opened. A path above the root cannot be shown
// in this tree, so a new window takes over.
TEST_F(TreeDirectoryWindowTest, ThePaneFollowsTheTree) {
    struct Case {
        const char* what;
        std::string first;     // where the pane goes before, or empty
        std::string path;
        const char* name;
        std::string pane;      // afterwards; empty: the window was replaced
        std::string current;   // the tree's current node
        const char* entry;     // the pane's current entry
        bool reloaded;
        bool openAfter;        // the target node's state afterwards
    } const cases[] = {
        {"the same node: only the name", "", scratch + "\\A\\B", "F2.TXT", scratch + "\\A\\B", scratch + "\\A\\B",
         "F2.TXT", false, true},
        {"the parent: the child one came from is current", "", scratch + "\\A", "", scratch + "\\A", scratch + "\\A",
         "B", true, true},
        {"a closed node opens for the pane", "", scratch + "\\A\\C", "", scratch + "\\A\\C", scratch + "\\A\\C", "",
         true, false},
        {"a child of the pane's closed directory", scratch + "\\A\\C", scratch + "\\A\\C\\G", "",
         scratch + "\\A\\C\\G", scratch + "\\A\\C\\G", "", true, false},
        {"outside the root: replaced", "", "W:", "", "", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeDirectoryWindow* window = Open(scratch + "\\A\\B", scratch);
        ASSERT_NE(nullptr, window);
        const WindowSerialId id = window->GetId();
        const int32_t reloads = window->PaneReloadCount();
        if (!c.first.empty()) {
            // Moving the pane to \A\C leaves that node closed, so \A\C\G is missing from the tree
            // until the second OpenPath has to bring it in.
            Locked(window, [&] { window->OpenPath(Text(c.first).s, kOpenHere, SharedEmptyText()); });
            // The pane's directory is closed in the tree: its child is no node yet.
            EXPECT_EQ(nullptr, Node(window, c.path));
        }
        Locked(window, [&] { window->OpenPath(Text(c.path).s, kOpenHere, Text(c.name).s); });
        // The old window is looked up by its id alone, as its pointer is no longer valid. Exactly
        // one window must remain, rooted at the drive.
        if (c.pane.empty()) {
            EXPECT_EQ(nullptr, FindWindowBySerial(id));
            ASSERT_EQ(1, FileWindowCount());
            TreeDirectoryWindow* replacing = Newest();
            EXPECT_EQ(std::string("W:"), PanePath(replacing).substr(0, 2));
            EXPECT_EQ("W:", Str(AutoString(replacing->Tree().RootPath())));
            replacing->Delete(1);
            Settle();
            // The checks below use the original window, which no longer exists in this case.
            continue;
        }
        ASSERT_EQ(window, FindWindowBySerial(id));
        EXPECT_EQ(c.pane, PanePath(window));
        EXPECT_EQ(c.current, PathOf(window->Tree().CurrentNode()));
        // An empty entry name means the case makes no claim about the current row.
        if (*c.entry) EXPECT_EQ(c.entry, CurrentEntry(window));
        EXPECT_EQ(c.reloaded, window->PaneReloadCount() > reloads);
        TreeNode* target = Node(window, c.path);
        ASSERT_NE(nullptr, target);
        EXPECT_EQ(c.openAfter, target->IsOpen());
        EXPECT_TRUE(window->GetListing()->HasListener(window->GetListingListener()));
        window->Delete(1);
        Settle();
    }
}

// One listener for both halves: a directory made in the pane's directory
// shows in the pane, and as a node while that directory is open in the
// tree; the pane's directory removed moves the pane to the nearest open
// ancestor.
TEST_F(TreeDirectoryWindowTest, ListingEventsReachTheirHalves) {
    // With \A\B the pane's directory is open in the tree, so the new folder N shows as a row and
    // as a node. With \A\C it is closed and N shows only as a row. Removing \E from under the pane
    // leaves the scratch folder as the nearest open ancestor, whose rows include A.
    struct Case {
        const char* what;
        std::string first;  // where the pane goes before, or empty
        bool make;          // made, else removed
        std::string path;
        std::string pane;   // afterwards
        bool node;          // the path is a node afterwards
        const char* row;    // a row of the pane afterwards, or empty
    } const cases[] = {
        {"made in the open pane's directory", "", true, scratch + "\\A\\B\\N", scratch + "\\A\\B", true, "N"},
        {"made in the closed pane's directory", scratch + "\\A\\C", true, scratch + "\\A\\C\\N",
         scratch + "\\A\\C", false, "N"},
        {"the closed pane's directory removed", scratch + "\\E", false, scratch + "\\E", scratch, false, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeDirectoryWindow* window = Open(scratch + "\\A\\B", scratch);
        ASSERT_NE(nullptr, window);
        if (!c.first.empty()) Locked(window, [&] { window->OpenPath(Text(c.first).s, kOpenHere, SharedEmptyText()); });
        ASSERT_EQ(c.first.empty() ? scratch + "\\A\\B" : c.first, PanePath(window));
        // The change goes through the file system behind the tree's root node, not straight to
        // Win32, because its notifying calls are what send the listing events under test.
        FileSystem* fileSystem = window->Tree().NodeAt(0)->listingFileSystem;
        FileNameString inner;
        inner.Init(AutoString(GetInnerPart(Text(c.path).s)), fileSystem->GetCaseMode());
        // The lock spans just the one change and is released before Settle, which lets the windows
        // react.
        fileSystem->Lock();
        if (c.make)
            EXPECT_EQ(1, fileSystem->CreateDirectoryAndNotify(inner, 0));
        else
            EXPECT_EQ(1, fileSystem->RemoveDirectoryAndNotify(inner, nullptr));
        fileSystem->Unlock();
        inner.Release();
        Settle();
        EXPECT_EQ(c.pane, PanePath(window));
        EXPECT_TRUE(window->PaneHasDirectory());
        EXPECT_EQ(c.node, Node(window, c.path) != nullptr);
        std::vector<std::string> rows;
        for (int32_t i = 0; i < window->GetEntryCount(); ++i) rows.push_back(Str(window->GetEntryAt(i)->name));
        EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), std::string(c.row))) << c.row;
        // Pane and tree must agree afterwards too: when the pane moves up to an ancestor, that
        // ancestor becomes the current node.
        EXPECT_EQ(c.pane, PathOf(window->Tree().CurrentNode()));
        window->Delete(1);
        Settle();
        // A folder that was made is taken away again for the tests' shared layout. The removed \E
        // is not restored, which works because that case comes last and SetUp builds the folders
        // anew.
        if (c.make) RemoveDirectoryA(c.path.c_str());
    }
}

// What drops outside the lists do: several files are copied into the
// pane's directory, a directory re-roots the window on it, the pane's own
// directory is read again.
struct DropRecord {
    // One line per service called, in call order. Comparing the whole list also shows that no
    // second service ran for the same drop.
    std::vector<std::string> done;
};
// Global because the recorders are plain functions put into the service table and have no other
// place to write to.
DropRecord g_Drops;

// The recorder stands in for the real service and therefore has to delete the command it is
// handed; the replacement recorder does the same with its description. The copy recorder only
// reads its arguments.
void RecordCommand(Command* command) {
    g_Drops.done.push_back("command " + std::to_string(command->kind) + " " + Str(command->path));
    delete command;
}
void RecordCopy(DragItem*, const RcString& target) { g_Drops.done.push_back("copy " + Str(target)); }
void RecordReplace(WindowDescription* description, WindowSerialId) {
    g_Drops.done.push_back("replace " + Str(AutoString(ConcatStr(description->rootPart, description->innerPath))) +
                           " root " + Str(description->secondPath));
    delete description;
}

TEST_F(TreeDirectoryWindowTest, DropsElsewhereCopyRerootOrUpdate) {
    TreeDirectoryWindow* window = Open(scratch + "\\A\\B", scratch);
    ASSERT_NE(nullptr, window);
    // The services are swapped after the window has opened, so only the drops themselves meet the
    // recorders.
    g_FileWindowDropServices.runCommand = RecordCommand;
    g_FileWindowDropServices.runCopyForDrop = RecordCopy;
    g_FileWindowDropServices.replaceWindow = RecordReplace;
    const Text other(scratch + "\\E");
    const Text pane(scratch + "\\A\\B");
    CountedList* files = NewCountedList();
    files->InsertAt(NewStringCopy(Text(scratch + "\\E\\X.TXT").s), 0);
    // The other directory appears twice in its expected line, as the new pane path and as the new
    // tree root, which is what re-rooting means here. The pane's own directory gives a command on
    // the same path instead of a new window.
    struct Case {
        const char* what;
        DragItem item;
        std::string done;
    } const cases[] = {
        {"several files", {files, 5, 5, kDragFileList, 1, kPathIsFileList}, "copy " + scratch + "\\A\\B"},
        {"another directory", {const_cast<RcString*>(&other.s), 5, 5, kDragDirectory, 1, kPathIsDirectory},
         "replace " + scratch + "\\E root " + scratch + "\\E"},
        {"the pane's directory", {const_cast<RcString*>(&pane.s), 5, 5, kDragDirectory, 1, kPathIsDirectory},
         "command 6 " + scratch + "\\A\\B"},
    };
    for (const Case& c : cases) {
        g_Drops = DropRecord{};
        // OnDrop takes a pointer to a modifiable item, so each case hands over a copy and the
        // constant table stays as it is.
        DragItem item = c.item;
        Locked(window, [&] { window->OnDrop(&item); });
        EXPECT_EQ(std::vector<std::string>{c.done}, g_Drops.done) << c.what;
    }
    // The list of names stays with the test, which frees it after the last drop. The real services
    // are then put back, since the table is global.
    DeleteStringList(files);
    ResetFileWindowDropServices();
}

TEST_F(TreeDirectoryWindowTest, TheSplitterDraggedPastTheEdgeStopsAtItsClamp) {
    TreeDirectoryWindow* window = Open(scratch + "\\A\\B", scratch);
    ASSERT_NE(nullptr, window);
    const int32_t width = window->GetClientWidth();
    const int32_t frame = CurrentDescriptionMetrics().frameWidth;
    struct Case {
        const char* what;
        int32_t move;
        // Here -1 asks for the old position plus the move, without any clamp, and -2 for the left
        // limit, which is worked out after the drag from the frame and the holder's inset.
        int32_t wanted;  // the tree width afterwards; -1: unchanged
    } const cases[] = {
        {"a small drag", 10, -1},
        {"past the right edge", 4 * width, width - 4 - frame},
        {"past the left edge", -4 * width, -2},
        {"not moved", 0, -1},
    };
    // Static, so the hook below can reach it without a capture; a lambda that captures could not
    // become a plain function pointer.
    static std::vector<int32_t> cursorKinds;
    g_UiUpcalls.setDragCursorKind = [](int32_t kind) { cursorKinds.push_back(kind); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases drag the same window, so each starts where the one before stopped. The last
        // begins at the left limit and must stay there.
        const int32_t before = window->SplitterPosition();
        cursorKinds.clear();
        Locked(window, [&] {
            // One drag is a start, a move and a release. The first event gives a point, the later
            // two a distance: a move of 10 shifts the splitter by 10, although the drag began at
            // 5.
            window->OnEvent(ControlEvent{5, 5, kSplitterId, 4});
            window->OnEvent(ControlEvent{c.move, 0, kSplitterId, 0x804});
            window->OnEvent(ControlEvent{c.move, 0, kSplitterId, 0x404});
        });
        if (c.wanted == -1)
            EXPECT_EQ(before + c.move, window->SplitterPosition());
        else if (c.wanted == -2)
            EXPECT_EQ(frame + window->GetHolder().leftInset + 4, window->SplitterPosition());
        else
            EXPECT_EQ(c.wanted, window->SplitterPosition());
        // The pane stands right of the tree.
        EXPECT_EQ(window->SplitterPosition() - 2 * window->GetHolder().leftInset, window->GetPaneInset());
        // The fixed sizing cursor kind from the hold's start, none from its release.
        EXPECT_EQ((std::vector<int32_t>{7, 0}), cursorKinds);
    }
}

// A window at the right of the work area moves its left edge when it
// zooms and when it comes back; the tree has its old width again after.
TEST_F(TreeDirectoryWindowTest, ZoomingAtTheRightEdgeAndBackKeepsTheTreeWidth) {
    TreeDirectoryWindow* window = Open(scratch + "\\A\\B", scratch);
    ASSERT_NE(nullptr, window);
    RECT frame;
    window->GetFrameRect(&frame);
    const int32_t frameWidth = frame.right - frame.left;
    const int32_t frameHeight = frame.bottom - frame.top;
    Locked(window, [&] {
        // Puts the right edge of the window on the right edge of the work area, so that zooming
        // has to move the left edge.
        window->MoveTo(g_WorkArea.left + g_WorkArea.width - frameWidth, g_WorkArea.top, frameWidth, frameHeight);
    });
    // Read after the move, so the comparison at the end covers only the two zooms.
    const int32_t before = window->SplitterPosition();
    RECT normal;
    window->GetFrameRect(&normal);
    Locked(window, [&] { window->Zoom(); });
    ASSERT_TRUE(window->IsZoomed());
    RECT zoomed;
    window->GetFrameRect(&zoomed);
    Locked(window, [&] { window->Zoom(); });
    ASSERT_FALSE(window->IsZoomed());
    RECT back;
    window->GetFrameRect(&back);
    EXPECT_EQ(normal.left, back.left);
    // If the left edge had stayed in place, the width check below would pass without testing
    // anything, so that setup counts as a failure.
    if (zoomed.left == normal.left) GTEST_FAIL() << "the zoom did not move the left edge; the case is not shown";
    EXPECT_EQ(before, window->SplitterPosition());
}

TEST_F(TreeDirectoryWindowTest, SavedStateNamesTypePaneAndTreeRootAndOptionsReachThePane) {
    TreeDirectoryWindow* window = Open(scratch + "\\A\\B", scratch);
    ASSERT_NE(nullptr, window);
    const Text section("Window 4711");
    Locked(window, [&] { EXPECT_EQ(1, window->SaveState(section.s)); });
    // The numbers are indexes into the text table, and GetText turns them into the names of the
    // settings. The pane's path and the tree's root are stored under separate keys, so both can be
    // restored.
    struct KeyCase {
        int key;
        std::string value;
    } const keys[] = {
        {76, "5"},
        {74, scratch + "\\A\\B"},
        {583, scratch},
    };
    for (const KeyCase& c : keys)
        EXPECT_EQ(c.value, Str(AutoString(ReadConfigString(section.s, GetText(c.key))))) << "key " << c.key;
    // Options of another width come back into the window and its pane.
    WriteConfigInt(section.s, GetText(487), 61);
    Locked(window, [&] { EXPECT_EQ(1, window->LoadOptions(section.s, 0)); });
    // The window and its pane keep separate descriptions. A loaded option has to reach both, while
    // each keeps its own type: copying the whole description across would turn the pane into a
    // tree with directory.
    EXPECT_EQ(61, window->OwnDescription().nameWidth);
    EXPECT_EQ(61, window->GetDescription().nameWidth);
    EXPECT_EQ(kTreeDirectoryWindow, window->OwnDescription().type);
    EXPECT_EQ(kDirectoryWindow, window->GetDescription().type);
    EXPECT_TRUE(window->PaneHasDirectory());
}

}  // namespace
