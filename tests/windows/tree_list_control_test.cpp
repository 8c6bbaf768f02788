// The tree list of the tree windows: the boxes its rows show, the text of
// its caption band, and the list in a window over real listings: its
// connector walk, collapsing the root, "expand all" beside archives, the
// one report after a run of arrow keys, Tab, and one release of the input
// loop on every key and action.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/scripted_input.h"
#include "tests/windows/file_window_environment.h"
#include "ui/controls/key_control.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/lists/list_keys.h"
#include "ui/lists/tree_list.h"
#include "windows/entrylist/column_header_button.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/holder/directory_holder.h"
#include "windows/holder/drive_keys.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/list/tree_row_box.h"
#include "windows/tree/model/tree_part.h"
#include "windows/tree/tree_install.h"
#include "windows/tree/window/tree_window.h"
#include "windows/tree/window/tree_window_list.h"

namespace {

// One row of the table for TreeRowBoxKind: the facts go in by position, box is the expected
// result, and what is printed on failure, since the generated test name carries just an index.
struct BoxCase {
    const char* what;
    TreeRowFacts facts;
    int32_t box;
};

// The root's rows share kSubdirsNone, so its box cannot come from the subdirectory state: with 1
// and 0 as the counts it gets no box, with 3 and 2 it is expanded. An open node with a fourth fact
// of 0 shows no box even under kSubdirsPresent. For the closed nodes listed the state decides, and
// unknown gives the same kind as none.
const BoxCase kBoxCases[] = {
    {"a tree of its root alone", {true, true, 1, 0, kSubdirsNone}, kTreeNoChildren},
    {"the root with rows below it", {true, true, 4, 3, kSubdirsNone}, kTreeExpanded},
    {"the root of a collapsed tree", {true, true, 3, 2, kSubdirsNone}, kTreeExpanded},
    {"an open node with children", {false, true, 5, 2, kSubdirsPresent}, kTreeExpanded},
    {"an open node without children", {false, true, 5, 0, kSubdirsPresent}, kTreeNoChildren},
    {"a closed node with subdirectories", {false, false, 5, 0, kSubdirsPresent}, kTreeCollapsed},
    {"a closed node without subdirectories", {false, false, 5, 0, kSubdirsNone}, kTreeNoChildren},
    {"a closed node not yet checked", {false, false, 5, 0, kSubdirsUnknown}, kTreeNoChildren},
    {"a container that could not be opened", {false, false, 5, 0, kSubdirsFailed}, kTreeUnknown},
};

class TreeRowBoxes : public testing::TestWithParam<BoxCase> {};

TEST_P(TreeRowBoxes, FollowTheNodeAndItsSubdirectoryState) {
    const BoxCase& c = GetParam();
    EXPECT_EQ(TreeRowBoxKind(c.facts), c.box) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rows, TreeRowBoxes, testing::ValuesIn(kBoxCases));

class CaptionBandText : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the text table stands before the test body
    // fetches the label with GetText.
    static void SetUpTestSuite() { BuildTextTable(); }
};

TEST_F(CaptionBandText, ShowsTheLabelOnlyWhenThereIsRoom) {
    const std::string label = Str(GetText(kTextTreeFreeSpaceLabel));
    // With an empty label the rows for "both" and "one pixel too narrow" would expect the same
    // text, and the limit between them would go untested.
    ASSERT_FALSE(label.empty());
    const Text freeSpace("1,234,567 KB");
    // The joined text is measured with the fonts in use instead of a fixed pixel count, so the
    // limit below holds whatever the font.
    const int32_t both = TextWidth(AutoString(ConcatStr(GetText(kTextTreeFreeSpaceLabel), freeSpace.s)));
    // The limit is the joined width plus 6. If both measures 150, a width of 156 shows label and
    // number while 155 drops the label. The number itself is not cut, not even at a width of 10.
    struct {
        const char* what;
        const char* freeSpace;
        int32_t width;
        std::string text;
    } const cases[] = {
        {"no free-space text", "", 400, ""},
        {"room for both", "1,234,567 KB", both + 6, label + "1,234,567 KB"},
        {"one pixel too narrow for both", "1,234,567 KB", both + 5, "1,234,567 KB"},
        {"far too narrow", "1,234,567 KB", 10, "1,234,567 KB"},
    };
    for (const auto& c : cases) {
        AutoString text(TreeListControl::CaptionText(Text(c.freeSpace), c.width));
        EXPECT_EQ(Str(text), c.text) << c.what;
    }
}

// --- The list in a window ---------------------------------------------

const char kFixtureFolder[] = "W:\\tests\\windows\\file-window-fixtures\\";

// One OpenPath call as the host received it; the call's third argument is not kept.
struct OpenReport {
    std::string path;
    int32_t mode;
};

// A window with a tree and its list, as the tree windows lay them out: it
// records what the list asks of it. Type 5 stands for the tree half of a
// tree with directory whose pane holds no listing yet.
class TreeListHost : public WindowBase, public PathNavigator, public TreeHost {
public:
    TreeListHost(const std::string& root, int32_t type)
        : WindowBase(40, 40, 360, 420, nullptr, 0, kIconDialog, kNoHelpContext, -1),
          holder_(this, this),
          tree_(this, Describe(root)),
          type_(type) {
        FinishConstruction();
        // The tests step the background work themselves through RunBackgroundStep. A task started
        // by the tree could open nodes between two checks and change the expected rows.
        tree_.startsBackgroundTask = 0;
        // The tree half of a tree with directory shares the window's
        // listener, which its window sets.
        holder_.listener.callback = TreePart::OnListingEvent;
        holder_.listener.context = reinterpret_cast<uintptr_t>(&tree_);
        // Loading, layout and focus happen under one hold of the window lock. The order matters:
        // Layout is what creates tree_.list, so the focus can be set on it only after Relayout.
        Lock().Lock();
        WindowDescription description = Describe(root);
        // A constructor cannot return the result, so it is kept for Open to check.
        loaded = tree_.LoadTree(description);
        Relayout();
        SetFocusControl(tree_.list);
        Lock().Unlock();
    }
    // The destructor body runs before the members are destroyed, so the tree lets go of what it
    // holds while holder_ and the window base still exist.
    ~TreeListHost() override { tree_.ReleaseAll(); }

    // Layout builds a new list each time, so the current row, top row and offset are saved from
    // the old one here and handed to the new one's constructor. On the first layout there is no
    // list yet and the saved values stay as the tree set them.
    void BeforeLayout() override {
        if (!tree_.list) return;
        tree_.savedCurrent = tree_.list->GetCurrent();
        tree_.savedTop = tree_.list->GetTopItem();
        tree_.savedOffset = tree_.list->GetOffset();
    }
    void Layout(int32_t width, int32_t height) override {
        // The list starts one caption band below the 4 pixel margin: with a line height of 16 the
        // band is 20 and the list's top 24.
        const int32_t band = g_FontMetrics.lineHeight + 4;
        tree_.list = new TreeListControl(4, 4 + band, width - 5, height - 40, &tree_, kTreeListId,
                                         tree_.savedCurrent, tree_.savedTop, tree_.savedOffset, kNoHelpContext);
        tree_.list->RebuildCaptionBand();
        // A second control the focus can move to.
        button = new PushButton(4, height - 30, 80, 24, this, kButtonId, GetText(kTextOk), kActionClick,
                                kNoHelpContext);
    }
    int OnEvent(const ControlEvent&) override { return 0; }

    void GoToPath(const RcString&) override {}
    WindowBase& HostWindow() override { return *this; }
    DirectoryHolder& HostHolder() override { return holder_; }
    int32_t HostWindowType() const override { return type_; }
    // The report is recorded before the hook runs, so duringOpen sees it in opens and can change
    // the list while the list is still inside its report.
    void OpenPath(const RcString& path, int32_t mode, const RcString&) override {
        opens.push_back({Str(path), mode});
        if (duringOpen) duringOpen();
    }
    int CloseView() override { return 0; }
    void OnPathGone(const RcString&) override {}
    int AfterNestedDialog(intptr_t) override { return 0; }

    TreePart& Tree() { return tree_; }
    TreeListControl& List() { return *tree_.list; }

    static constexpr int32_t kButtonId = 40;
    static constexpr int kTextOk = 1;
    bool loaded = false;
    PushButton* button = nullptr;
    // Grows with each OpenPath and is not emptied by the host; a test clears it before the part it
    // wants to count.
    std::vector<OpenReport> opens;
    // Empty unless a test sets it. What its lambda captures by reference has to outlive the calls.
    std::function<void()> duringOpen;

private:
    // The description names kTreeOnlyType whatever type the host was given; the two kinds of
    // window differ here just in what HostWindowType answers.
    static WindowDescription Describe(const std::string& root) {
        return WindowDescription(kTreeOnlyType, Text(root), kNoWindowPosition, kNoWindowPosition, 0);
    }

    // Declared before tree_, so it is built first and destroyed last; the tree can reach it
    // through HostHolder.
    DirectoryHolder holder_;
    TreePart tree_;
    int32_t type_;
};

// A row as the tests compare it: its level, its name (the root's path for
// row 0) and whether it is open.
std::string RowText(TreeListHost& host, int32_t row) {
    const TreeNode* node = host.Tree().NodeAt(row);
    AutoString name(row == 0 ? node->GetPath() : node->GetName());
    // An open D1 on the first level gives "1 D1 open", a closed one "1 D1". "Open" tells the
    // node's state, not that it has children.
    return std::to_string(node->level) + " " + Str(name) + (node->IsOpen() ? " open" : "");
}

// Input placed beside the input loop: each event waits until the loop or
// the running key task took it. Afterwards the clock moves past the wait
// of a run of arrow keys.
struct InputRun {
    std::vector<InputEvent> events;
    const std::vector<OpenReport>* opens;  // or null
    // Taken before the clock is moved, so a report that waits for the end of an arrow run is not
    // in it.
    size_t reportsWhileRunning;
    bool done;
};

// Body of the task Play creates. g_PendingInput holds a single event and kind 0 means the place is
// free, so the task yields before writing, so as not to overwrite an event, and again afterwards
// until the event was taken.
void DriveInput(void* record) {
    auto* run = static_cast<InputRun*>(record);
    for (const InputEvent& event : run->events) {
        while (g_PendingInput.kind != 0) YieldTask();
        g_PendingInput = event;
        // The events are written with a time of 0 and get their time when they are placed. The
        // clock does not move between them here, so a run of keys carries equal times.
        g_PendingInput.time = Unit();
        while (g_PendingInput.kind != 0) YieldTask();
    }
    run->reportsWhileRunning = run->opens ? run->opens->size() : 0;
    // Until here the test clock stood still for the run. Moving it by the full wait lets a key
    // task that is still collecting arrows finish and report.
    g_TestTicks += kArrowRunUnits * kInputTimeUnitMs;
    // Set last: Play leaves its loop on it and the record lives on Play's stack, so the task must
    // not touch the record after this.
    run->done = true;
}

class TreeListWindowTest : public ScriptedLoopTest {
protected:
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        StartFileWindowEnvironment();
        // The process id keeps two test runs at the same time apart. A tree left under the same
        // name is removed first, because CreateDirectoryA fails on an existing directory.
        scratch = "W:\\tltest-" + std::to_string(GetCurrentProcessId());
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        g_InputTaskFaults = 0;
    }
    // Goes back from the inside out: the windows are deleted and their remaining work runs while
    // the environment still exists, and the directories go after the windows that listed them.
    void TearDown() override {
        for (TreeListHost* host : hosts) host->Delete(1);
        hosts.clear();
        RunUntilQuiet();
        SetTickSourceForTesting(nullptr);
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        ScriptedLoopTest::TearDown();
    }

    // CreateDirectoryA makes just the last part of a path, so parents must come before their
    // children in the list: "D1", then "D1\\S1".
    void MakeDirectories(const std::vector<std::string>& paths) {
        for (const std::string& path : paths)
            ASSERT_TRUE(CreateDirectoryA((scratch + "\\" + path).c_str(), nullptr)) << path;
    }
    // The target is relative to the scratch directory and its folder must exist already, so
    // MakeDirectories comes first. FALSE lets the copy replace an existing file.
    void CopyArchive(const std::string& target) {
        const std::string from = std::string(kFixtureFolder) + "A.ZIP";
        ASSERT_TRUE(CopyFileA(from.c_str(), (scratch + "\\" + target).c_str(), FALSE)) << "fixture missing: " << from;
    }

    // The host goes into hosts, and TearDown deletes it; a test must not. The load is checked with
    // EXPECT because ASSERT needs a function that returns void.
    TreeListHost* Open(int32_t type) {
        auto* host = new TreeListHost(scratch, type);
        hosts.push_back(host);
        EXPECT_TRUE(host->loaded);
        UseWindow(host);
        return host;
    }

    // A tree showing its first level only, every subdirectory state known.
    TreeListHost* OpenFirstLevel(int32_t type, const std::vector<std::string>& directories) {
        // The first background run opens the tree, the collapse of the root cuts it back to the
        // first level, and the second run finds the subdirectory state of the closed rows. Reports
        // made on the way are cleared, so a test counts its own from zero.
        MakeDirectories(directories);
        TreeListHost* host = Open(type);
        RunBackgroundUntilIdle(host);
        Locked(host, [&] {
            host->List().SetCurrent(0, false);
            host->List().Collapse();
        });
        RunBackgroundUntilIdle(host);
        host->opens.clear();
        return host;
    }

    // The client point of a row's text or of its box.
    static POINT RowPoint(TreeListHost* host, int32_t row, bool onBox) {
        // The box lies 11 pixels left of the row's indent, and the text is hit 30 pixels right of
        // it. With a pitch of 18 and the list at its top, row 2 is hit at 2 * 18 + 9 = 45 below
        // the pane's top, the middle of the row.
        TreeListControl& list = host->List();
        const SubWindow* pane = host->GetSubWindow(list.GetPane());
        const int32_t itemX = kTreeIndent * list.GetLevel(row);
        const int32_t x = onBox ? itemX - 11 : itemX + 30;
        return POINT{pane->x + x, pane->y + (row - list.GetTopItem()) * list.GetPitch() + list.GetPitch() / 2};
    }
    // Not static like Key: the client point is shifted by the fixture's origin.
    InputEvent Mouse(TreeListHost* host, uint32_t kind, POINT point) const {
        return InputEvent{0, kind, originX + point.x, originY + point.y, host->GetId()};
    }

    // The background task's steps, one at a time, until nothing is marked
    // or undetermined.
    static void RunBackgroundUntilIdle(TreeListHost* host) {
        // Both counts must reach zero, since opening a marked node can bring in children whose
        // state is not known yet. The limit of 500 steps turns an endless loop into a failure, and
        // RunUntilQuiet lets the work a step started finish before the counts are read again.
        TreePart& tree = host->Tree();
        for (int step = 0; tree.pendingCount > 0 || tree.undeterminedCount > 0; ++step) {
            ASSERT_LT(step, 500) << "the background task does not settle";
            tree.RunBackgroundStep();
            RunUntilQuiet();
        }
    }

    static std::vector<std::string> Rows(TreeListHost* host) {
        std::vector<std::string> rows;
        // Checked on each call, so a test that compares rows also finds a list whose count has
        // drifted from the tree's.
        EXPECT_EQ(host->List().GetCount(), host->Tree().NodeCount()) << "the list counts every node";
        for (int32_t row = 0; row < host->Tree().NodeCount(); ++row) rows.push_back(RowText(*host, row));
        return rows;
    }

    // The list acts with the window locked, as from the input loop.
    template <class Action>
    static void Locked(TreeListHost* host, Action action) {
        // The lock is given back before RunUntilQuiet, so that tasks which need the window can
        // take it; what the action started has run when this returns.
        host->Lock().Lock();
        action();
        host->Lock().Unlock();
        RunUntilQuiet();
    }

    std::string Path(const std::string& below) const { return scratch + "\\" + below; }

    static InputEvent Key(TreeListHost* host, int32_t key) {
        // The leading 0 is the time, which DriveInput fills in when it places the event.
        return InputEvent{0, kInputKey, key, 0, host->GetId()};
    }
    // Plays the events to the loop; the number of reports the host had
    // when the last one was taken.
    static size_t Play(TreeListHost* host, const std::vector<InputEvent>& events) {
        // Passes the address of opens, so the count is read when the last event was taken and not
        // when the play begins.
        return Play(events, &host->opens);
    }
    // Each round gives the input loop one step and then yields, so the driver task can place its
    // next event or see that the last one was taken. The result can be smaller than the size of
    // opens afterwards: ten Down keys return 0, while the one report arrives once the clock has
    // moved.
    static size_t Play(const std::vector<InputEvent>& events, const std::vector<OpenReport>* opens) {
        InputRun run = {events, opens, 0, false};
        CreateTask(DriveInput, &run, kTaskOrdinary);
        for (int round = 0; !run.done; ++round) {
            EXPECT_LT(round, 5000) << "the input was not taken";
            if (round >= 5000) break;
            MainInputLoopStep();
            YieldTask();
        }
        // Lets the key task finish after the clock was moved; the report of an arrow run is in
        // opens once this returns.
        RunUntilQuiet();
        return run.reportsWhileRunning;
    }

    std::string scratch;
    std::vector<TreeListHost*> hosts;
};

TEST_F(TreeListWindowTest, BoxesAndConnectorsFollowTheNodes) {
    MakeDirectories({"D1", "D1\\S1", "D1\\S1\\T1", "D1\\S2", "D2"});
    TreeListHost* host = Open(kTreeOnlyType);
    RunBackgroundUntilIdle(host);
    // D1 (S1 (T1), S2), D2: all open now, the empty ones without children.
    TreeListControl& list = host->List();
    // Puts the current row on the root, after the background run has opened the rest.
    Locked(host, [&] { list.SetCurrent(0, false); });
    const std::vector<std::string> expected = {"0 " + scratch + " open", "1 D1 open", "2 S1 open", "3 T1 open",
                                               "2 S2 open", "1 D2 open"};
    ASSERT_EQ(Rows(host), expected);
    // last tells whether no sibling follows. D1 has D2 after it and S1 has S2, so both are false;
    // T1, S2 and D2 end their parents' children. The root counts as last and has no parent, given
    // as -1.
    struct {
        int32_t row;
        int32_t box;
        bool last;
        int32_t parentRow;
    } const cases[] = {
        {0, kTreeExpanded, true, -1},  {1, kTreeExpanded, false, 0},  {2, kTreeExpanded, false, 1},
        {3, kTreeNoChildren, true, 2}, {4, kTreeNoChildren, true, 1}, {5, kTreeNoChildren, true, 0},
    };
    for (const auto& c : cases) {
        int32_t box = -1;
        // BeginAncestorWalk gives the row's box and a cursor. The first NextAncestor on that
        // cursor answers for the row itself: whether it is the last child, and its parent node as
        // an integer, 0 for the root.
        const intptr_t cursor = list.BeginAncestorWalk(c.row, &box);
        intptr_t parent = -1;
        const bool last = list.NextAncestor(cursor, &parent);
        EXPECT_EQ(box, c.box) << "row " << c.row;
        EXPECT_EQ(last, c.last) << "row " << c.row;
        const TreeNode* parentNode = c.parentRow < 0 ? nullptr : host->Tree().NodeAt(c.parentRow);
        EXPECT_EQ(parent, reinterpret_cast<intptr_t>(parentNode)) << "row " << c.row;
        EXPECT_EQ(list.GetLevel(c.row), host->Tree().NodeAt(c.row)->level) << "row " << c.row;
    }
}

TEST_F(TreeListWindowTest, ATreeOfItsRootAloneShowsNoBox) {
    TreeListHost* host = Open(kTreeOnlyType);
    RunBackgroundUntilIdle(host);
    // Nothing was created below the scratch directory, so the root is the single row. It is open
    // and still shows no box.
    ASSERT_EQ(host->List().GetCount(), 1);
    int32_t box = -1;
    host->List().BeginAncestorWalk(0, &box);
    EXPECT_EQ(box, kTreeNoChildren);
}

TEST_F(TreeListWindowTest, AnUndeterminedClosedDirectoryShowsNoBoxUntilChecked) {
    MakeDirectories({"D1", "D1\\S1", "D2"});
    TreeListHost* host = Open(kTreeOnlyType);
    TreePart& tree = host->Tree();
    // Nothing checked yet: the first level is closed and undetermined.
    ASSERT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1", "1 D2"}));
    for (int32_t row : {1, 2}) {
        // Makes sure the state is really unknown, so that the missing box below comes from that
        // and not from a finished check.
        ASSERT_EQ(tree.NodeAt(row)->entry->subdirState, kSubdirsUnknown) << row;
        int32_t box = -1;
        host->List().BeginAncestorWalk(row, &box);
        EXPECT_EQ(box, kTreeNoChildren) << row;
    }
    // Collapsing the root leaves nothing for the expansion, so only the
    // checks run: D1 has a subdirectory, D2 none.
    Locked(host, [&] { host->List().Collapse(); });
    RunBackgroundUntilIdle(host);
    ASSERT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1", "1 D2"}));
    // The casts give both pairs one type, which a braced list in a range for needs. D1 now shows a
    // plus box because of S1, while D2 looks as it did before the check.
    for (const auto& [row, kind] : {std::pair{1, int32_t(kTreeCollapsed)}, std::pair{2, int32_t(kTreeNoChildren)}}) {
        int32_t box = -1;
        host->List().BeginAncestorWalk(row, &box);
        EXPECT_EQ(box, kind) << row;
    }
}

TEST_F(TreeListWindowTest, CollapsingTheRootKeepsTheFirstLevelAsClosedRows) {
    MakeDirectories({"D1", "D1\\S1", "D1\\S1\\T1", "D2", "D2\\S2"});
    TreeListHost* host = Open(kTreeOnlyType);
    RunBackgroundUntilIdle(host);
    // The root, D1, S1, T1, D2 and S2: the whole tree is open before the collapse.
    ASSERT_EQ(host->Tree().NodeCount(), 6);
    Locked(host, [&] {
        host->List().SetCurrent(0, false);
        host->List().Collapse();
    });
    EXPECT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1", "1 D2"}));
    // A mark left behind would make the background task open the closed rows again, so neither the
    // count nor the root's own flag may survive the collapse.
    EXPECT_EQ(host->Tree().pendingCount, 0);
    EXPECT_EQ(host->Tree().NodeAt(0)->expandPending, 0);
    // Nothing opens again behind the user's back.
    RunBackgroundUntilIdle(host);
    EXPECT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1", "1 D2"}));

    // Below the root only the subtree goes; the current row stays on a node.
    Locked(host, [&] {
        host->List().SetCurrent(1, false);
        host->List().Expand();
    });
    // Expand opens a single level: S1 appears closed and T1 not at all.
    EXPECT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1 open", "2 S1", "1 D2"}));
    Locked(host, [&] { host->List().Collapse(); });
    EXPECT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1", "1 D2"}));
    EXPECT_EQ(host->List().GetCurrent(), 1);
}

TEST_F(TreeListWindowTest, ExpandAllOpensTheDirectoriesButNotTheArchives) {
    MakeDirectories({"D1", "D1\\S1", "D1\\S1\\T1", "D2"});
    CopyArchive("D1\\A.ZIP");
    CopyArchive("D1\\S1\\B.ZIP");
    TreeListHost* host = Open(kTreeOnlyType);
    RunBackgroundUntilIdle(host);
    // Cuts the tree back to its first level and then goes to D1, so the expansion starts at a
    // closed directory below the root.
    Locked(host, [&] {
        host->List().SetCurrent(0, false);
        host->List().Collapse();
        host->List().SetCurrent(1, false);
    });
    ASSERT_EQ(RowText(*host, 1), "1 D1");
    Play(host, {Key(host, '*')});
    EXPECT_EQ(g_InputTaskFaults, 0);
    EXPECT_GT(host->Tree().pendingCount, 0) << "only marked: the background task opens them";
    RunBackgroundUntilIdle(host);
    // Directories before container files within a listing.
    const std::vector<std::string> expected = {"0 " + scratch + " open", "1 D1 open", "2 S1 open", "3 T1 open",
                                               "3 B.ZIP:", "2 A.ZIP:", "1 D2"};
    EXPECT_EQ(Rows(host), expected);
}

TEST_F(TreeListWindowTest, ARunOfDownKeysReportsOnceAtTheLastRow) {
    std::vector<std::string> directories;
    // Gives D10 to D21. Two digits throughout keep the order by name equal to the order by number,
    // so row 1 is D10 and row n is D(9 + n).
    for (int i = 0; i < 12; ++i) directories.push_back("D" + std::to_string(10 + i));
    TreeListHost* host = OpenFirstLevel(kTreeWithDirectoryType, directories);
    // Ten keys while the clock stands still: within the wait of each other.
    const std::vector<InputEvent> downs(10, Key(host, kKeyDown));
    EXPECT_EQ(Play(host, downs), 0u) << "no report while the keys come";
    // Ten steps down from row 0 end at row 10, D19; the nine rows passed on the way make no
    // report.
    ASSERT_EQ(host->opens.size(), 1u);
    EXPECT_EQ(host->opens[0].path, Path("D19"));
    EXPECT_EQ(host->opens[0].mode, kOpenHere);
    EXPECT_EQ(host->List().GetCurrent(), 10);
    EXPECT_EQ(g_InputTaskFaults, 0);

    // A single arrow reports once its wait is over; at the edge nothing.
    host->opens.clear();
    // One step up from row 10 is row 9, D18.
    EXPECT_EQ(Play(host, {Key(host, kKeyUp)}), 0u);
    ASSERT_EQ(host->opens.size(), 1u);
    EXPECT_EQ(host->opens[0].path, Path("D18"));
    Locked(host, [&] { host->List().SetCurrent(0, false); });
    // Cleared after the move to the root, so that a report of that move is not taken for one of
    // the key.
    host->opens.clear();
    Play(host, {Key(host, kKeyUp)});
    EXPECT_TRUE(host->opens.empty()) << "the row did not change";
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(TreeListWindowTest, AnotherKeyEndsTheRunAndStaysPending) {
    TreeListHost* host = OpenFirstLevel(kTreeWithDirectoryType, {"D1", "D2", "D3"});
    // A release meanwhile is dropped; End ends the run and is then handled
    // as a key of its own.
    const InputEvent release = {0, kInputLeft | kInputRelease, 0, 0, host->GetId()};
    // With three directories the two reports differ: Down goes from the root to D1 in row 1, End
    // to D3 in row 3.
    Play(host, {Key(host, kKeyDown), release, Key(host, kKeyEnd)});
    ASSERT_EQ(host->opens.size(), 2u);
    EXPECT_EQ(host->opens[0].path, Path("D1")) << "the run's row first";
    EXPECT_EQ(host->opens[1].path, Path("D3")) << "then the key that ended it";
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(TreeListWindowTest, EveryKeyReleasesTheInputLoopOnce) {
    // Open, the tree has four rows: the root, D1, S1 and D2. The start rows 0, 1 and 3 thus cover
    // the root, a node with a child and the last row.
    MakeDirectories({"D1", "D1\\S1", "D2"});
    const int32_t keys[] = {kKeyUp,       kKeyDown,      kKeyTab,  kKeyShiftTab, kKeyEnter, '*',
                            '+',          '-',           kKeyLeft, kKeyRight,    kKeyHome,  kKeyEnd,
                            kKeyCtrlLeft, kKeyCtrlRight, 'd',      kFirstAltLetterKey + ('W' - 'A')};
    for (int32_t type : {kTreeOnlyType, kTreeWithDirectoryType}) {
        TreeListHost* host = Open(type);
        RunBackgroundUntilIdle(host);
        for (int32_t start : {0, 1, 3}) {
            for (int32_t key : keys) {
                // The tree is not opened again between keys, so after a collapse it can be shorter
                // than the start row. With three rows left, start 3 becomes row 2.
                Locked(host, [&] { host->List().SetCurrent(std::min(start, host->List().GetCount() - 1), false); });
                // Set back for each key, so a failure names the key that caused it and does not
                // spread to the next.
                g_InputTaskFaults = 0;
                Play(host, {Key(host, key)});
                EXPECT_EQ(g_InputTaskFaults, 0) << "type " << type << " row " << start << " key " << key;
            }
        }
    }
}

TEST_F(TreeListWindowTest, TabCyclesWindowsOnlyInATreeOfItsOwn) {
    for (int32_t type : {kTreeOnlyType, kTreeWithDirectoryType}) {
        TreeListHost* host = Open(type);
        for (int32_t key : {kKeyTab, kKeyShiftTab}) {
            // An earlier key may have moved the focus to the button, so each key starts from the
            // list again.
            Locked(host, [&] { host->SetFocusControl(&host->List()); });
            Play(host, {Key(host, key)});
            // A tree with directory moves the focus between its controls;
            // a tree window of its own keeps it and cycles the windows.
            Control* expected = type == kTreeOnlyType ? static_cast<Control*>(&host->List()) : host->button;
            EXPECT_EQ(host->GetFocusControl(), expected) << "type " << type << " key " << key;
            EXPECT_EQ(g_InputTaskFaults, 0);
        }
    }
}

TEST_F(TreeListWindowTest, TheCaptionBandShowsTheFreeSpace) {
    TreeListHost* host = Open(kTreeOnlyType);
    Locked(host, [&] {
        host->Tree().freeSpaceText.AssignCStr("12,345 KB");
        // Setting the text in the tree does not change the band; the new label appears with the
        // rebuild.
        host->List().RebuildCaptionBand();
    });
    auto* caption = static_cast<ColumnHeaderButton*>(host->FindControlById(kTreeCaptionId));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(Str(caption->Label()), Str(GetText(kTextTreeFreeSpaceLabel)) + "12,345 KB");
    // Rebuilt, not added: one caption control.
    Locked(host, [&] { host->List().RebuildCaptionBand(); });
    EXPECT_EQ(static_cast<ColumnHeaderButton*>(host->FindControlById(kTreeCaptionId))->Label().GetLength(),
              caption->Label().GetLength());
    Locked(host, [&] {
        host->Tree().freeSpaceText.AssignCStr("");
        host->List().RebuildCaptionBand();
    });
    // Looked up anew after the rebuild. With no free-space text the control is still there, but
    // its label is empty, without the words in front of the number.
    caption = static_cast<ColumnHeaderButton*>(host->FindControlById(kTreeCaptionId));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->Label().IsEmpty());
}

TEST_F(TreeListWindowTest, AClickOnARowOrItsBoxReleasesTheInputLoopOnce) {
    TreeListHost* host = OpenFirstLevel(kTreeOnlyType, {"D1", "D1\\S1", "D2"});
    g_InputTaskFaults = 0;
    // The tree shows the root, D1 and D2, so row 2 is D2. A click is played as a press and a
    // release at the same point.
    const POINT row2 = RowPoint(host, 2, false);
    Play(host, {Mouse(host, kLP, row2), Mouse(host, kLR, row2)});
    EXPECT_EQ(host->List().GetCurrent(), 2);
    ASSERT_EQ(host->opens.size(), 1u);
    EXPECT_EQ(host->opens[0].path, Path("D2"));
    EXPECT_EQ(g_InputTaskFaults, 0);
    // D1's plus box opens it.
    const POINT box = RowPoint(host, 1, true);
    Play(host, {Mouse(host, kLP, box), Mouse(host, kLR, box)});
    EXPECT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1 open", "2 S1", "1 D2"}));
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(TreeListWindowTest, ClosedNodesAreDrawnInTheFourthForegroundColour) {
    TreeListHost* host = OpenFirstLevel(kTreeOnlyType, {"D1", "D1\\S1", "D2"});
    Locked(host, [&] {
        host->List().SetCurrent(1, false);
        host->List().Expand();
        // Moves the current row to the root, which the table leaves out, so no checked row is the
        // current one.
        host->List().SetCurrent(0, false);
    });
    ASSERT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1 open", "2 S1", "1 D2"}));
    TreeListControl& list = host->List();
    const int32_t pitch = list.GetPitch();
    const std::pair<int32_t, int32_t> rows[] = {
        {1, kColourWindowText}, {2, kColourDisabledText}, {3, kColourDisabledText}};
    for (const auto& [row, colour] : rows) {
        int found = 0;
        DisplayList& records = host->GetDisplayList();
        for (DisplayRecord* r = records.First(); r != records.End(); r = r->next) {
            // The strip of one row in the pane, with the list at its top: for a pitch of 18, row 2
            // covers 36 to 53.
            const bool inRow = r->Meets(0, row * pitch, 2000, row * pitch + pitch - 1);
            if (r->pane != list.GetPane() || r->kind != kDisplayText || !inRow) continue;
            ++found;
            EXPECT_EQ(r->value1, colour) << "row " << row;
        }
        // Without this count a row with no text record would pass, since the colour check inside
        // the loop would not run.
        EXPECT_EQ(found, 1) << "row " << row;
    }
}

TEST_F(TreeListWindowTest, TheRootRowShowsItsPathAndSuffixShortenedToTheWidth) {
    TreeListHost* host = Open(kTreeOnlyType);
    host->Tree().rootSuffix.AssignCStr(" [LABEL]");
    ListItem item;
    host->List().GetItem(0, &item);
    AutoString text(item.text);
    EXPECT_EQ(Str(text), scratch + " [LABEL]");
    EXPECT_NE(item.icon, 0);
    // A list too narrow for it gets it shortened, never wider than the row.
    const int32_t wide = host->List().GetRight() - host->List().GetLeft();
    // The new size takes effect when the window is laid out again, so the loop below settles until
    // the list is narrower, for at most 200 rounds.
    MoveWindow(host->GetHandle(), 40, 40, 110, 300, TRUE);
    for (int round = 0; host->List().GetRight() - host->List().GetLeft() >= wide; ++round) {
        ASSERT_LT(round, 200) << "the window was not laid out again";
        Settle();
    }
    // The full text must really be too wide, or the shortening would not be tested. Left and right
    // are both part of the row, hence the + 1: from 4 to 103 is 100 pixels.
    ASSERT_GT(TextWidth(text), host->List().GetRight() - host->List().GetLeft() + 1);
    ListItem narrow;
    host->List().GetItem(0, &narrow);
    AutoString shortened(narrow.text);
    EXPECT_LT(shortened->GetLength(), text->GetLength());
    EXPECT_LE(TextWidth(shortened), host->List().GetRight() - host->List().GetLeft() + 1);
}

TEST_F(TreeListWindowTest, APathChangedDuringTheReportLeavesTaskErrorThreeThousand) {
    TreeListHost* host = OpenFirstLevel(kTreeWithDirectoryType, {"D1", "D2"});
    struct Case {
        const char* what;
        bool moves;
        int32_t error;
    } const cases[] = {{"the row stays", false, 0}, {"another row became current meanwhile", true, kErrCancelled}};
    for (const Case& c : cases) {
        // Runs inside the report. Raising suppressCurrentReport around the move changes the
        // current row to 2 without a second report, so the outer one comes back to find another
        // row current.
        host->duringOpen = [&] {
            if (!c.moves) return;
            ++host->List().suppressCurrentReport;
            host->List().SetCurrent(2, false);
            --host->List().suppressCurrentReport;
        };
        host->Lock().Lock();
        // Sets the row without relying on it to report; the next line makes the report directly.
        // It also puts row 1 back for each case.
        host->List().SetCurrentNoScroll(1);
        host->List().OnCurrentRowChanged();
        // Taken right after the call and with the window still locked, before RunUntilQuiet or
        // another task has had a turn.
        EXPECT_EQ(TakeTaskError(1), c.error) << c.what;
        host->Lock().Unlock();
    }
    // The lambda refers to locals of this test, so it is removed before they go; TearDown still
    // uses the host.
    host->duringOpen = nullptr;
}

TEST_F(TreeListWindowTest, TheDriveKeysOfPresentDrivesGoToTheWindow) {
    TreeListHost* host = Open(kTreeOnlyType);
    // One bit per drive, A being bit 0: W is bit 22, so V at bit 21 and A at bit 0 count as
    // absent.
    host->HostHolder().presentDriveMask = uint32_t(1) << ('W' - 'A');
    struct {
        const char* what;
        int32_t key;
        bool wanted;
    } const cases[] = {
        {"Alt+W", kFirstAltLetterKey + ('W' - 'A'), true},
        {"Alt+Shift+W", kFirstAltShiftLetterKey + ('W' - 'A'), true},
        {"Alt+V of an absent drive", kFirstAltLetterKey + ('V' - 'A'), false},
        {"Alt+Shift+A of an absent drive", kFirstAltShiftLetterKey, false},
        {"Enter toggles the row", kKeyEnter, true},
        {"Esc closes the window", kKeyEscape, true},
        {"a letter types ahead", 'w', false},
    };
    // The plain letter 'w' is not wanted although drive W is present: the mask matters to the Alt
    // keys alone.
    for (const auto& c : cases) EXPECT_EQ(host->List().WantsKey(c.key), c.wanted) << c.what;
}

TEST_F(TreeListWindowTest, ExpandingInATreeWithDirectoryTakesThePanesListing) {
    TreeListHost* host = OpenFirstLevel(kTreeWithDirectoryType, {"D1", "D1\\S1", "D1\\S2", "D2"});
    Locked(host, [&] { host->List().SetCurrent(1, false); });
    // The pane shows the current node: D1's listing, held by the holder.
    DirectoryHolder& holder = host->HostHolder();
    FileSystem* fileSystem = OpenFileSystem(Text("W:"), kCreateNever);
    ASSERT_NE(fileSystem, nullptr);
    fileSystem->Lock();
    FileNameString inner;
    // The name inside the file system has no drive: substr(2) cuts the "W:" and leaves the leading
    // backslash.
    inner.Init(Text(Path("D1").substr(2)), fileSystem->GetCaseMode());
    DirListingCache* listing = fileSystem->GetListing(inner, 0);
    inner.Release();
    fileSystem->Unlock();
    ASSERT_NE(listing, nullptr);
    holder.fileSystem = fileSystem;
    holder.listing = listing;
    // The listing's own lock is held while its listeners change, here and at the end of the test.
    listing->lock.Lock();
    listing->AddListener(&holder.listener);
    listing->lock.Unlock();
    // Read after the holder's listener was added, so that an extra reference taken by the
    // expansion would show as a difference.
    const int32_t references = listing->refCount;
    Locked(host, [&] { host->List().Expand(); });
    EXPECT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1 open", "2 S1", "2 S2", "1 D2"}));
    // The node points at the very listing the holder has, so the pane and the tree share one.
    EXPECT_EQ(host->Tree().NodeAt(1)->listing, listing) << "no listing read of its own";
    EXPECT_EQ(listing->refCount, references);
    Locked(host, [&] { host->List().Collapse(); });
    EXPECT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1", "1 D2"}));
    EXPECT_EQ(holder.listing, listing) << "the pane keeps its listing";
    listing->lock.Lock();
    // The listener is a member of the holder, so it is taken off the listing before TearDown
    // deletes the host and the holder with it.
    listing->RemoveListener(&holder.listener);
    listing->lock.Unlock();
}

TEST_F(TreeListWindowTest, AnArchiveOpensByPlusOrWhenExpandAllStartsAtIt) {
    MakeDirectories({"D1"});
    CopyArchive("D1\\A.ZIP");
    TreeListHost* host = Open(kTreeOnlyType);
    RunBackgroundUntilIdle(host);
    // The background run opened D1 but left the archive inside it closed.
    const std::vector<std::string> closed = {"0 " + scratch + " open", "1 D1 open", "2 A.ZIP:"};
    const std::vector<std::string> open = {"0 " + scratch + " open", "1 D1 open", "2 A.ZIP: open", "3 SUB"};
    ASSERT_EQ(Rows(host), closed);
    Locked(host, [&] { host->List().SetCurrent(2, false); });
    Play(host, {Key(host, '+')});
    // No background step ran since the key, so '+' itself read the archive. SUB comes in as a
    // closed row.
    EXPECT_EQ(Rows(host), open) << "read at once";
    Play(host, {Key(host, '-')});
    EXPECT_EQ(Rows(host), closed);
    // The current row is marked even when it is a container.
    Play(host, {Key(host, '*')});
    // The closed archive has no child nodes, so the mark is on the archive alone; SUB becomes a
    // node, and is opened in turn, once the background task has opened it.
    EXPECT_EQ(host->Tree().pendingCount, 1);
    RunBackgroundUntilIdle(host);
    EXPECT_EQ(Rows(host), (std::vector<std::string>{"0 " + scratch + " open", "1 D1 open", "2 A.ZIP: open",
                                                    "3 SUB open"}))
        << "opened with its subtree by the background task";
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// Real tree windows: Tab activates the next window of the cycle.
class TreeListInTreeWindowsTest : public TreeListWindowTest {
protected:
    // The base sets up the environment and the scratch directory first; the tree windows are
    // installed and their list created on top of that.
    void SetUp() override {
        TreeListWindowTest::SetUp();
        ResetFileWindowWork();
        InstallTreeWindows();
        CreateTreeWindowList();
    }
    // The reverse of SetUp: each Delete shortens the list, so index 0 is taken until none is left.
    // Settle then lets the closing finish before the list of windows is destroyed.
    void TearDown() override {
        Settle();
        while (TreeWindowCount() > 0) TreeWindowAt(0)->Delete(1);
        Settle();
        DestroyTreeWindowList();
        TreeListWindowTest::TearDown();
    }
    TreeWindow* OpenTreeWindow(int32_t x) {
        auto* description = new WindowDescription(kTreeOnlyType, Text(scratch), x, 40, 1);
        // The description points at this local, so the opening must be over before the function
        // returns; Settle sees to that and the check on 1 confirms it.
        int32_t result = 0;
        description->doneFlag = &result;
        OpenFileWindow(description, 0);
        Settle();
        EXPECT_EQ(result, 1);
        // The window just opened is taken to be the last one in the list.
        return TreeWindowAt(TreeWindowCount() - 1);
    }
};

TEST_F(TreeListInTreeWindowsTest, TabActivatesTheNextTreeWindow) {
    MakeDirectories({"D1"});
    TreeWindow* first = OpenTreeWindow(40);
    TreeWindow* second = OpenTreeWindow(420);
    ASSERT_NE(first, second);
    // With two windows the cycle wraps at once: Tab leads from the first to the second, Shift+Tab
    // from the second to the first. The casts give both tuples one type.
    for (const auto& [from, to, key] : {std::tuple{first, second, int32_t(kKeyTab)},
                                        std::tuple{second, first, int32_t(kKeyShiftTab)}}) {
        SetActiveWindow(from->GetHandle());
        Settle();
        // Without this check the wait below could end at once with the target already active, and
        // the key would have proved nothing.
        ASSERT_EQ(GetActiveWindow(), from->GetHandle());
        g_InputTaskFaults = 0;
        // Real tree windows keep no record of reports, so there is no list to count and null is
        // passed.
        Play({InputEvent{0, kInputKey, key, 0, from->GetId()}}, nullptr);
        // The change of the active window may need several turns of the loop, so it is awaited,
        // for at most 200 rounds.
        for (int round = 0; GetActiveWindow() != to->GetHandle(); ++round) {
            ASSERT_LT(round, 200) << "key " << key;
            Settle();
        }
        EXPECT_EQ(g_InputTaskFaults, 0);
    }
}

}  // namespace
