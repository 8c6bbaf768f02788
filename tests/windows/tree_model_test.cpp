// The directory tree's model on real listings (a host folder, a ZIP archive
// and a FAT12 image): the order of its nodes, loading at a root and below
// one, opening and closing, the listing events it follows, and its
// background steps with what each of them opened or asked, among them the
// rule that ends walks through directory links.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "fs/listing/walk_identity.h"
#include "tests/fs/support/host_files.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/file_window_environment.h"
#include "tests/windows/stand_in_identities.h"
#include "ui/boxes/info_window.h"
#include "windows/holder/directory_holder.h"
#include "windows/tree/model/tree_part.h"

namespace {

// The containers the fixture step made with zip, mkfs.fat and mmd.
const char kFixtureFolder[] = "W:\\tests\\windows\\tree-model-fixtures\\";

std::string Scratch() { return "W:\\tmtest-" + std::to_string(GetCurrentProcessId()); }

// A window with a tree and nothing else: what the tree asks of its window
// is recorded.
class TreeTestWindow : public WindowBase, public PathNavigator, public TreeHost {
public:
    TreeTestWindow(const WindowDescription& description, bool withTask)
        : WindowBase(40, 40, 320, 240, nullptr, 0, kIconDialog, kNoHelpContext, -1),
          holder_(this, this),
          tree_(this, description) {
        tree_.startsBackgroundTask = withTask ? 1 : 0;
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
    void GoToPath(const RcString&) override {}
    void RebuildMenus() override { ++menuBuilds; }

    WindowBase& HostWindow() override { return *this; }
    DirectoryHolder& HostHolder() override { return holder_; }
    int32_t HostWindowType() const override { return kTreeOnlyType; }
    void OpenPath(const RcString&, int32_t, const RcString&) override {}
    int CloseView() override {
        ++viewsClosed;
        tree_.ReleaseAll();
        return 1;
    }
    void OnPathGone(const RcString&) override {}
    int AfterNestedDialog(intptr_t) override { return 0; }
    void RetitleTree() override { ++retitles; }

    TreePart& Tree() { return tree_; }

    int menuBuilds = 0;
    int viewsClosed = 0;
    int retitles = 0;

private:
    DirectoryHolder holder_;
    TreePart tree_;
};

// A row as "level name", with "+" after an open node's name.
std::vector<std::string> Rows(const TreePart& tree) {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < tree.NodeCount(); ++i) {
        const TreeNode* node = tree.NodeAt(i);
        std::string row = std::to_string(node->level) + " " + Str(AutoString(node->GetName()));
        if (node->IsOpen()) row += "+";
        rows.push_back(row);
    }
    return rows;
}

// What the counts must be, counted from the nodes.
int32_t CountUndetermined(const TreePart& tree) {
    int32_t count = 0;
    for (int32_t i = 0; i < tree.NodeCount(); ++i) {
        const TreeNode* node = tree.NodeAt(i);
        count += node->entry && node->entry->subdirState == kSubdirsUnknown;
    }
    return count;
}
int32_t CountPending(const TreePart& tree) {
    int32_t count = 0;
    for (int32_t i = 0; i < tree.NodeCount(); ++i) count += tree.NodeAt(i)->expandPending && !tree.NodeAt(i)->IsOpen();
    return count;
}
void ExpectCountsInStep(const TreePart& tree) {
    EXPECT_EQ(CountUndetermined(tree), tree.undeterminedCount);
    EXPECT_EQ(CountPending(tree), tree.pendingCount);
}

// A listing event as the file-system layer sends it.
void Apply(DirListingCache* listing, int32_t code, DirEntry* oldEntry, DirEntry* newEntry) {
    listing->BeginUpdate(nullptr);
    ListingEvent event = {code, oldEntry, newEntry, listing};
    listing->ApplyEvent(&event, nullptr);
    listing->EndUpdate(nullptr);
}

// Runs background steps until both counts are 0; false when they never
// are. Every expansion step reads one listing at most.
bool RunUntilSettled(TreePart& tree, int limit = 2000) {
    for (int step = 0; step < limit; ++step) {
        if (tree.pendingCount == 0 && tree.undeterminedCount == 0) return true;
        tree.RunBackgroundStep();
        EXPECT_LE(tree.lastStep.listingsRead, 1);
    }
    return false;
}

// The same, counting the directories left closed as loops.
int StepUntilSettledCountingLoops(TreePart& tree) {
    int refused = 0;
    for (int step = 0; step < 200 && (tree.pendingCount || tree.undeterminedCount); ++step) {
        tree.RunBackgroundStep();
        refused += tree.lastStep.loopsRefused;
    }
    return refused;
}

struct PlaceCase {
    const char* label;
    const char* fixture;  // null: a host folder built like the containers
};
const PlaceCase kPlaces[] = {{"host folder", nullptr}, {"ZIP", "TREE.ZIP"}, {"FAT12 image", "TREE.VEL"}};

class TreeModelTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartFileWindowEnvironment();
        scratch = Scratch();
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        Questions().Reset();
    }
    void TearDown() override {
        CloseWindows();
        SetWalkIdentitySourceForTesting(nullptr);
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        WindowTest::TearDown();
    }

    void CloseWindows() {
        for (TreeTestWindow* window : windows_)
            if (FindWindowBySerial(id_[window]) == window) window->Delete(1);
        windows_.clear();
        Settle();
    }

    // A tree window on the path, loaded; null when the load failed.
    // The tests run the background steps themselves unless withTask.
    TreeTestWindow* OpenTree(const std::string& path, bool withTask = false) {
        WindowDescription description(kTreeOnlyType, Text(path), kNoWindowPosition, kNoWindowPosition, 0);
        auto* window = new TreeTestWindow(description, withTask);
        windows_.push_back(window);
        id_[window] = window->GetId();
        // As in a window's constructor: the window is locked meanwhile.
        window->Lock().Lock();
        const bool loaded = window->Tree().LoadTree(description);
        window->Lock().Unlock();
        return loaded ? window : nullptr;
    }

    // The tree of the containers' fixture in a new folder of the scratch
    // folder (one no listing has seen yet): a copy of the container, or
    // host directories and files of the same shape.
    std::string MakePlace(const PlaceCase& place) {
        const std::string base = scratch + "\\P" + std::to_string(places_++);
        EXPECT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
        if (place.fixture) {
            const std::string to = base + "\\" + place.fixture;
            EXPECT_TRUE(CopyFileA((std::string(kFixtureFolder) + place.fixture).c_str(), to.c_str(), FALSE))
                << "fixture missing: " << place.fixture;
            return to + ":";
        }
        const std::string root = base + "\\HOST";
        for (const char* directory : {"", "\\A", "\\A\\B", "\\A\\B\\C", "\\A\\D", "\\E"})
            EXPECT_TRUE(CreateDirectoryA((root + directory).c_str(), nullptr)) << directory;
        WriteHostFile(root + "\\A\\B\\F.TXT", "in b\n");
        WriteHostFile(root + "\\G.TXT", "at the top\n");
        return root;
    }

    // Waits for a condition the tasks bring about; a generous limit only
    // catches a hang.
    template <typename Condition>
    static bool WaitFor(Condition condition) {
        const DWORD start = GetTickCount();
        while (!condition()) {
            if (GetTickCount() - start > 20000) return false;
            Settle();
        }
        return true;
    }

    std::string scratch;

private:
    int places_ = 0;
    std::vector<TreeTestWindow*> windows_;
    std::map<TreeTestWindow*, WindowSerialId> id_;
};

// Directories come before container files of the same listing, then the
// names; across listings the full path decides, so that every node
// follows its parent and comes before its parent's later siblings.
TEST_F(TreeModelTest, NodesFollowTheirParentsDirectoriesBeforeContainers) {
    for (const char* directory : {"\\ORDER", "\\ORDER\\b", "\\ORDER\\A", "\\ORDER\\A\\Z", "\\ORDER\\A-B",
                                  "\\ORDER\\ZZ"})
        ASSERT_TRUE(CreateDirectoryA((scratch + directory).c_str(), nullptr));
    for (const char* container : {"\\ORDER\\AA.ZIP", "\\ORDER\\A\\IN.ZIP"})
        ASSERT_TRUE(CopyFileA((std::string(kFixtureFolder) + "TREE.ZIP").c_str(), (scratch + container).c_str(),
                              FALSE));
    WriteHostFile(scratch + "\\ORDER\\PLAIN.TXT", "no node");
    TreeTestWindow* window = OpenTree(scratch + "\\ORDER");
    ASSERT_NE(nullptr, window);
    TreePart& tree = window->Tree();
    ASSERT_TRUE(RunUntilSettled(tree));
    const std::vector<std::string> expected = {"0 +", "1 A+", "2 Z+", "2 IN.ZIP:", "1 A-B+", "1 b+", "1 ZZ+",
                                               "1 AA.ZIP:"};
    EXPECT_EQ(expected, Rows(tree));
    for (int32_t i = 1; i < tree.NodeCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(CompareTreeNodesByPath(tree.NodeAt(i - 1), tree.NodeAt(i), 0), 0);
        EXPECT_EQ(0, CompareTreeNodeEntryKey(tree.NodeAt(i), tree.NodeAt(i)->entry));
        EXPECT_EQ(tree.NodeAt(i), tree.FindNodeByPath(AutoString(tree.NodeAt(i)->GetPath())));
    }
    EXPECT_LT(CompareTreeNodeEntryKey(tree.NodeAt(0), tree.NodeAt(1)->entry), 0) << "the root lies before";
}

// At the root of a drive or container the tree shows the first level and
// marks nothing; below a root its start is marked and the background
// steps open the whole subtree, one directory each, containers closed.
TEST_F(TreeModelTest, LoadingAtARootShowsTheFirstLevelAndBelowItOpensTheSubtree) {
    for (const PlaceCase& place : kPlaces) {
        SCOPED_TRACE(place.label);
        const std::string root = MakePlace(place);
        if (place.fixture) {
            TreeTestWindow* atRoot = OpenTree(root);
            ASSERT_NE(nullptr, atRoot);
            EXPECT_EQ((std::vector<std::string>{"0 +", "1 A", "1 E"}), Rows(atRoot->Tree()));
            EXPECT_EQ(0, atRoot->Tree().pendingCount);
            EXPECT_FALSE(atRoot->Tree().StartsBelowRoot());
        }
        TreeTestWindow* below = OpenTree(root + "\\A");
        ASSERT_NE(nullptr, below);
        TreePart& tree = below->Tree();
        EXPECT_TRUE(tree.StartsBelowRoot());
        EXPECT_EQ((std::vector<std::string>{"0 +", "1 B", "1 D"}), Rows(tree));
        EXPECT_EQ(2, tree.pendingCount);
        ASSERT_TRUE(RunUntilSettled(tree));
        EXPECT_EQ((std::vector<std::string>{"0 +", "1 B+", "2 C+", "1 D+"}), Rows(tree));
        ExpectCountsInStep(tree);
        CloseWindows();
    }
    // On the drive itself: its first level only.
    TreeTestWindow* drive = OpenTree("W:");
    ASSERT_NE(nullptr, drive);
    EXPECT_EQ(0, drive->Tree().pendingCount);
    for (int32_t i = 0; i < drive->Tree().NodeCount(); ++i) EXPECT_LE(drive->Tree().NodeAt(i)->level, 1);
}

// The window's own task does the same steps, and ends with its window.
TEST_F(TreeModelTest, TheBackgroundTaskOpensTheSubtreeAndEndsWithItsWindow) {
    const int tasksBefore = TaskCount();
    TreeTestWindow* window = OpenTree(MakePlace(kPlaces[0]) + "\\A", true);
    ASSERT_NE(nullptr, window);
    TreePart& tree = window->Tree();
    EXPECT_NE(nullptr, tree.runFlag);
    ASSERT_TRUE(WaitFor([&] { return tree.pendingCount == 0 && tree.undeterminedCount == 0; }));
    EXPECT_EQ((std::vector<std::string>{"0 +", "1 B+", "2 C+", "1 D+"}), Rows(tree));
    EXPECT_GE(window->menuBuilds, 1);
    CloseWindows();
    EXPECT_TRUE(WaitFor([&] { return TaskCount() == tasksBefore; }));
}

// A start directory that is gone: the tree starts at the nearest parent
// that can be read, and the window takes the new title.
TEST_F(TreeModelTest, AVanishedStartDirectoryStartsAtTheNearestReadableParent) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\KEPT").c_str(), nullptr));
    TreeTestWindow* window = OpenTree(scratch + "\\KEPT\\GONE\\DEEPER");
    ASSERT_NE(nullptr, window);
    TreePart& tree = window->Tree();
    EXPECT_EQ(scratch + "\\KEPT", Str(AutoString(tree.RootPath())));
    EXPECT_EQ(1, window->retitles);
    EXPECT_EQ((std::vector<std::string>{"0 +"}), Rows(tree));

    TreeTestWindow* present = OpenTree(scratch + "\\KEPT");
    ASSERT_NE(nullptr, present);
    EXPECT_EQ(0, present->retitles);
}

// Listing events keep the nodes in step: a directory made, renamed and
// removed; subdirectory states with and without an old entry.
TEST_F(TreeModelTest, ListingEventsAddRenameAndRemoveNodes) {
    for (const char* directory : {"\\EV", "\\EV\\M"})
        ASSERT_TRUE(CreateDirectoryA((scratch + directory).c_str(), nullptr));
    TreeTestWindow* window = OpenTree(scratch + "\\EV");
    ASSERT_NE(nullptr, window);
    TreePart& tree = window->Tree();
    ASSERT_TRUE(RunUntilSettled(tree));
    FileSystem* fileSystem = tree.NodeAt(0)->listingFileSystem;
    const std::string inner = Str(AutoString(GetInnerPart(Text(scratch + "\\EV"))));
    auto path = [&](const char* name) {
        FileNameString p;
        p.InitCStr((inner + name).c_str(), fileSystem->GetCaseMode());
        return p;
    };
    fileSystem->Lock();
    FileNameString made = path("\\A");
    EXPECT_EQ(1, fileSystem->CreateDirectoryAndNotify(made, 0));
    made.Release();
    fileSystem->Unlock();
    EXPECT_EQ((std::vector<std::string>{"0 +", "1 A", "1 M+"}), Rows(tree));
    EXPECT_EQ(1, tree.pendingCount) << "a directory made below a marked node inherits the mark";
    ASSERT_TRUE(RunUntilSettled(tree));

    FileNameString directory = path("");
    FileNameString oldName, newName;
    oldName.InitCStr("A", fileSystem->GetCaseMode());
    newName.InitCStr("Z", fileSystem->GetCaseMode());
    EXPECT_EQ(1, fileSystem->RenameEntryAndNotify(directory, oldName, newName, 0, nullptr));
    oldName.Release();
    newName.Release();
    directory.Release();
    EXPECT_EQ((std::vector<std::string>{"0 +", "1 M+", "1 Z+"}), Rows(tree));

    fileSystem->Lock();
    FileNameString removed = path("\\M");
    EXPECT_EQ(1, fileSystem->RemoveDirectoryAndNotify(removed, nullptr));
    removed.Release();
    fileSystem->Unlock();
    Settle();
    EXPECT_EQ((std::vector<std::string>{"0 +", "1 Z+"}), Rows(tree));
    ExpectCountsInStep(tree);

    // Subdirectory states: without an old entry the state was undetermined.
    struct StateCase {
        int32_t before;
        int32_t after;
        bool withOldEntry;
    };
    const StateCase states[] = {{kSubdirsUnknown, kSubdirsPresent, false},
                                {kSubdirsUnknown, kSubdirsNone, false},
                                {kSubdirsPresent, kSubdirsUnknown, true},
                                {kSubdirsNone, kSubdirsPresent, true}};
    DirEntry* entry = tree.NodeAt(1)->entry;
    for (const StateCase& c : states) {
        SCOPED_TRACE(std::to_string(c.before) + " to " + std::to_string(c.after));
        entry->subdirState = c.before;
        tree.undeterminedCount = CountUndetermined(tree);
        entry->subdirState = c.after;
        Apply(entry->owner, kEventSubdirStateChanged, c.withOldEntry ? entry : nullptr, entry);
        EXPECT_EQ(CountUndetermined(tree), tree.undeterminedCount);
    }
}

// A directory that vanishes while open goes with its subtree; the root's
// going deletes the window, or empties it while a dialog is open.
TEST_F(TreeModelTest, VanishedDirectoriesTakeTheirSubtreeAndTheRootItsWindow) {
    for (const char* directory : {"\\GO", "\\GO\\X", "\\GO\\X\\Y", "\\GO\\X\\Y\\Z", "\\GO\\W"})
        ASSERT_TRUE(CreateDirectoryA((scratch + directory).c_str(), nullptr));
    TreeTestWindow* window = OpenTree(scratch + "\\GO");
    ASSERT_NE(nullptr, window);
    TreePart& tree = window->Tree();
    ASSERT_TRUE(RunUntilSettled(tree));
    ASSERT_EQ((std::vector<std::string>{"0 +", "1 W+", "1 X+", "2 Y+", "3 Z+"}), Rows(tree));
    DirListingCache* xListing = tree.NodeAt(2)->listing;
    DirListingCache* yListing = tree.NodeAt(3)->listing;
    Apply(xListing, kEventDirectoryGone, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"0 +", "1 W+"}), Rows(tree));
    EXPECT_FALSE(yListing->HasListener(&window->HostHolder().listener)) << "the subtree's listings are let go";
    EXPECT_EQ(1, tree.NodeAt(0)->children.Count());
    ExpectCountsInStep(tree);
    EXPECT_FALSE(window->Lock().IsHeld()) << "the update's hold is given back";

    for (bool withDialog : {true, false}) {
        SCOPED_TRACE(withDialog ? "with a modal dialog" : "without a dialog");
        TreeTestWindow* rooted = OpenTree(scratch + "\\GO\\W");
        ASSERT_NE(nullptr, rooted);
        const WindowSerialId id = rooted->GetId();
        InfoWindow* dialog = nullptr;
        if (withDialog) {
            ASSERT_EQ(rooted, LockWindowBySerial(id));
            dialog = new InfoWindow(Text("busy"), rooted, false);
        }
        Apply(rooted->Tree().NodeAt(0)->listing, kEventDirectoryGone, nullptr, nullptr);
        Settle();
        if (withDialog) {
            ASSERT_EQ(rooted, FindWindowBySerial(id));
            EXPECT_EQ(1, rooted->viewsClosed);
            EXPECT_EQ(1, rooted->Tree().closed);
            EXPECT_EQ(0, rooted->Tree().NodeCount());
            dialog->Delete(1);
        } else {
            EXPECT_EQ(nullptr, FindWindowBySerial(id));
        }
    }
}

// Closing a node removes its subtree, hands over a drop request for every
// open listing in it, and keeps the counts.
TEST_F(TreeModelTest, ClosingANodeCountsItsRowsAndListings) {
    for (const PlaceCase& place : kPlaces) {
        SCOPED_TRACE(place.label);
        TreeTestWindow* window = OpenTree(MakePlace(place) + "\\A");
        ASSERT_NE(nullptr, window);
        TreePart& tree = window->Tree();
        ASSERT_TRUE(RunUntilSettled(tree));
        ASSERT_EQ((std::vector<std::string>{"0 +", "1 B+", "2 C+", "1 D+"}), Rows(tree));
        CountedList* drops = NewCountedList();
        EXPECT_EQ(1, tree.CloseNode(tree.NodeAt(1), drops));
        EXPECT_EQ(2, drops->Count()) << "B and C were open";
        DropListingsTask(drops);
        EXPECT_EQ((std::vector<std::string>{"0 +", "1 B", "1 D+"}), Rows(tree));
        EXPECT_EQ(0, tree.NodeAt(1)->expandPending);
        EXPECT_EQ(0, tree.NodeAt(1)->children.Count());
        ExpectCountsInStep(tree);

        drops = NewCountedList();
        EXPECT_EQ(2, tree.CloseNode(tree.NodeAt(0), drops)) << "the root keeps no rows";
        EXPECT_EQ(2, drops->Count()) << "the root and D";
        DropListingsTask(drops);
        EXPECT_EQ(1, tree.NodeCount());
        CloseWindows();
    }
}

// The check step asks a closed container's root: one that opens gets its
// state, one that fails gets state 3; opening a container costs 4.
TEST_F(TreeModelTest, ContainersAreAskedByOpeningThemAndAFailedOneGetsStateThree) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\BOX").c_str(), nullptr));
    WriteHostFile(scratch + "\\BOX\\JUNK.ZIP", std::string(300, 'x'));
    ASSERT_TRUE(CopyFileA((std::string(kFixtureFolder) + "TREE.ZIP").c_str(), (scratch + "\\BOX\\GOOD.ZIP").c_str(),
                          FALSE));
    TreeTestWindow* window = OpenTree(scratch + "\\BOX");
    ASSERT_NE(nullptr, window);
    TreePart& tree = window->Tree();
    std::vector<TreeStepCounts> containerSteps;
    for (int step = 0; step < 50 && (tree.pendingCount || tree.undeterminedCount); ++step) {
        tree.RunBackgroundStep();
        if (tree.lastStep.fileSystemsOpened && tree.lastStep.listingsRead == 0) containerSteps.push_back(tree.lastStep);
    }
    ASSERT_EQ((std::vector<std::string>{"0 +", "1 GOOD.ZIP:", "1 JUNK.ZIP:"}), Rows(tree));
    EXPECT_EQ(kSubdirsPresent, tree.NodeAt(1)->entry->subdirState);
    EXPECT_EQ(kSubdirsFailed, tree.NodeAt(2)->entry->subdirState);
    ASSERT_EQ(2u, containerSteps.size());
    for (const TreeStepCounts& counts : containerSteps) EXPECT_EQ(4, counts.cost);
    EXPECT_EQ(1, containerSteps[0].subdirQuestions + containerSteps[1].subdirQuestions) << "the junk one is not asked";
    ExpectCountsInStep(tree);
}

TreePart* g_TreeDuringSet = nullptr;
std::vector<TreeStepCounts> g_StepsDuringSet;

// Runs the tree's steps while the set that shows the message is built.
void StepWhileSetIsBuilt(WindowBase*, const RcString&) {
    EXPECT_GT(FileSetsUnderConstruction(), 0);
    for (int step = 0; step < 6; ++step) {
        g_TreeDuringSet->RunBackgroundStep();
        g_StepsDuringSet.push_back(g_TreeDuringSet->lastStep);
    }
}

// While a file set is being built no container is opened: the check steps
// pass over closed container nodes, and settle them afterwards.
TEST_F(TreeModelTest, CheckStepsLeaveContainersAloneWhileAFileSetIsBuilt) {
    for (const char* directory : {"\\SETS", "\\SETS\\D", "\\EMPTY"})
        ASSERT_TRUE(CreateDirectoryA((scratch + directory).c_str(), nullptr));
    ASSERT_TRUE(CopyFileA((std::string(kFixtureFolder) + "TREE.ZIP").c_str(), (scratch + "\\SETS\\IN.ZIP").c_str(),
                          FALSE));
    TreeTestWindow* window = OpenTree(scratch + "\\SETS");
    ASSERT_NE(nullptr, window);
    TreePart& tree = window->Tree();
    g_TreeDuringSet = &tree;
    g_StepsDuringSet.clear();
    g_FileSetWindowHooks.showMessage = StepWhileSetIsBuilt;
    FileSet set;
    EXPECT_EQ(0, set.InitFromSelection(Text(scratch + "\\EMPTY"), kSetModeRead, kOpFind, nullptr, nullptr, -1,
                                       kSetFlagContents));
    set.ReleaseAll();
    ResetFileSetWindowHooks();
    ASSERT_FALSE(g_StepsDuringSet.empty());
    for (const TreeStepCounts& counts : g_StepsDuringSet) EXPECT_EQ(0, counts.fileSystemsOpened - counts.listingsRead);
    ASSERT_EQ("1 IN.ZIP:", Rows(tree).back());
    EXPECT_EQ(kSubdirsUnknown, tree.NodeAt(tree.NodeCount() - 1)->entry->subdirState);
    ASSERT_TRUE(RunUntilSettled(tree));
    EXPECT_EQ(kSubdirsPresent, tree.NodeAt(tree.NodeCount() - 1)->entry->subdirState);
}

// A drive directory has an identity of its own, the same however it is
// reached; inside a container there is none.
TEST_F(TreeModelTest, DirectoriesOnDrivesHaveIdentitiesAndContainersNone) {
    for (const char* directory : {"\\ID1", "\\ID2"})
        ASSERT_TRUE(CreateDirectoryA((scratch + directory).c_str(), nullptr));
    const WalkIdentity first = GetWalkIdentity(Text(scratch + "\\ID1"));
    ASSERT_TRUE(first.known);
    EXPECT_TRUE(SameWalkIdentity(first, GetWalkIdentity(Text(scratch + "\\ID2\\..\\ID1"))));
    EXPECT_FALSE(SameWalkIdentity(first, GetWalkIdentity(Text(scratch + "\\ID2"))));
    EXPECT_TRUE(GetWalkIdentity(Text("W:")).known) << "a drive's root";
    EXPECT_FALSE(GetWalkIdentity(Text(scratch + "\\MISSING")).known);
    const std::string zip = MakePlace(kPlaces[1]);
    EXPECT_FALSE(GetWalkIdentity(Text(zip + "\\A")).known);
    EXPECT_FALSE(SameWalkIdentity(UnknownWalkIdentity(), UnknownWalkIdentity()));
}

// The background expansion enters no directory that is one of its open
// ancestors; such a node stays closed with its mark gone, and the user
// may still open it.
TEST_F(TreeModelTest, ADirectoryLeadingBackToAnAncestorStaysClosed) {
    SetWalkIdentitySourceForTesting(LoopsToItsParent);
    for (const char* directory : {"\\LP", "\\LP\\A", "\\LP\\A\\LOOP", "\\LP\\A\\LOOP\\DEEP", "\\LP\\A\\B"})
        ASSERT_TRUE(CreateDirectoryA((scratch + directory).c_str(), nullptr));
    TreeTestWindow* window = OpenTree(scratch + "\\LP");
    ASSERT_NE(nullptr, window);
    TreePart& tree = window->Tree();
    const int refused = StepUntilSettledCountingLoops(tree);
    EXPECT_EQ(1, refused);
    EXPECT_EQ((std::vector<std::string>{"0 +", "1 A+", "2 B+", "2 LOOP"}), Rows(tree));
    EXPECT_EQ(0, tree.NodeAt(3)->expandPending);
    EXPECT_EQ(kSubdirsPresent, tree.NodeAt(3)->entry->subdirState) << "its box stays";
    ExpectCountsInStep(tree);

    // By hand it opens, one level.
    TreeNode* loop = tree.NodeAt(3);
    AutoString loopPath(loop->GetPath());
    FileSystem* fileSystem = loop->fileSystem;
    fileSystem->Lock();
    FileNameString inner;
    inner.Init(AutoString(GetInnerPart(loopPath)), fileSystem->GetCaseMode());
    DirListingCache* listing = fileSystem->GetListing(inner, 0);
    inner.Release();
    fileSystem->Unlock();
    ASSERT_NE(nullptr, listing);
    fileSystem->AddRef();
    EXPECT_EQ(1, tree.OpenNode(loop, fileSystem, listing, false));
    EXPECT_EQ((std::vector<std::string>{"0 +", "1 A+", "2 B+", "2 LOOP+", "3 DEEP"}), Rows(tree));
    EXPECT_EQ(0, tree.pendingCount);
}

// The system's identity answers during a walk, by path.
std::vector<std::pair<std::string, WalkIdentity>> g_SystemIdentityReads;
WalkIdentity RecordSystemIdentity(const RcString& path) {
    const WalkIdentity identity = ReadSystemWalkIdentity(path);
    g_SystemIdentityReads.emplace_back(Str(path), identity);
    return identity;
}

// Whether every read of a path ending in link was answered with the
// identity some read of the path ending in target got: the system reported
// the link as the directory it leads to. Otherwise says what it answered.
bool LinkReadAsItsTarget(const char* link, const char* target, std::string* answers) {
    auto endsWith = [](const std::string& path, const char* tail) {
        const size_t length = strlen(tail);
        return path.size() >= length && path.compare(path.size() - length, length, tail) == 0;
    };
    bool agree = true;
    for (const auto& linkRead : g_SystemIdentityReads) {
        if (!endsWith(linkRead.first, link)) continue;
        bool matched = false;
        for (const auto& targetRead : g_SystemIdentityReads)
            matched = matched || (endsWith(targetRead.first, target) && SameWalkIdentity(linkRead.second, targetRead.second));
        agree = agree && matched;
    }
    if (!agree) {
        for (const auto& read : g_SystemIdentityReads) {
            char line[96];
            snprintf(line, sizeof line, " = known %d serial %08X index %08X:%08X\n", read.second.known,
                     read.second.volumeSerial, read.second.indexHigh, read.second.indexLow);
            *answers += read.first + line;
        }
    }
    return agree;
}

// Real links under Wine (host symlinks, which Wine reports as directories
// with their target's file index): two links in one directory back up the
// tree stay closed, and the expansion ends. The system's answers are
// watched: a walk during which it reported a link with an identity its
// target never had (a passing fault of the host under load) proves nothing
// about the tree and is walked again.
TEST_F(TreeModelTest, HostLinksBackUpTheTreeStayClosed) {
    SetWalkIdentitySourceForTesting(RecordSystemIdentity);
    constexpr int kWalks = 3;
    for (int walk = 1; walk <= kWalks; ++walk) {
        g_SystemIdentityReads.clear();
        TreeTestWindow* window = OpenTree(std::string(kFixtureFolder) + "LOOP");
        ASSERT_NE(nullptr, window);
        TreePart& tree = window->Tree();
        const int refused = StepUntilSettledCountingLoops(tree);
        std::string answers;
        const bool linksAgree = LinkReadAsItsTarget("\\A\\UP", "\\LOOP", &answers) &&
                                LinkReadAsItsTarget("\\A\\SELF", "\\LOOP\\A", &answers);
        if (!linksAgree && walk < kWalks) {
            fprintf(stderr, "walk %d: the system answered a link apart from its target:\n%s", walk, answers.c_str());
            CloseWindows();
            continue;
        }
        ASSERT_TRUE(linksAgree) << "the system never answered the links as their targets:\n" << answers;
        EXPECT_EQ(0, tree.pendingCount);
        EXPECT_EQ(2, refused);
        EXPECT_EQ((std::vector<std::string>{"0 +", "1 A+", "2 B+", "2 SELF", "2 UP"}), Rows(tree));
        return;
    }
}

// A chain of 132 directories: "expand all" on its top opens it and the
// 128 levels below it, and leaves the next one closed, whether the node
// was marked through the model or by a bare mark.
TEST_F(TreeModelTest, ExpansionStopsAtTheWalkDepthLimit) {
    MemoryFileSystem* memory = MemoryFileSystem::Create("W:\\CHAIN.VEL:", 1, true);
    std::string chain;
    for (int level = 0; level < 132; ++level) chain += "\\D";
    ASSERT_TRUE(memory->AddDirectory(chain.c_str()));
    for (bool bareMark : {false, true}) {
        SCOPED_TRACE(bareMark ? "bare mark" : "marked through the model");
        TreeTestWindow* window = OpenTree("W:\\CHAIN.VEL:");
        ASSERT_NE(nullptr, window);
        TreePart& tree = window->Tree();
        ASSERT_EQ((std::vector<std::string>{"0 +", "1 D"}), Rows(tree));
        if (bareMark) {
            tree.NodeAt(1)->expandPending = 1;
            ++tree.pendingCount;
        } else {
            tree.MarkForExpansion(1);
        }
        EXPECT_EQ(1, tree.pendingCount);
        ASSERT_TRUE(RunUntilSettled(tree));
        const TreeNode* deepest = tree.NodeAt(tree.NodeCount() - 1);
        EXPECT_EQ(2 + kMaxSetWalkDepth, deepest->level);
        EXPECT_FALSE(deepest->IsOpen());
        EXPECT_TRUE(tree.NodeAt(tree.NodeCount() - 2)->IsOpen());
        EXPECT_EQ(0, deepest->expandPending);
        CloseWindows();
    }
    memory->Lock();
    memory->Release(1);
}

}  // namespace
