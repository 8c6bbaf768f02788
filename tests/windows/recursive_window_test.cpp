// Multi-directory windows on real listings of a host tree, a ZIP archive
// and a FAT12 image: the rows and held listings of the walk, the listing
// events of every held listing (directories that appear with files below
// them, vanish or are renamed), marks that reach the other windows on a
// directory, the entry paths, the rule that ends a walk into a link back up
// the tree, and a walk cancelled through its notice.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/walk_identity.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/file_window_environment.h"
#include "tests/windows/stand_in_identities.h"
#include "ui/boxes/info_window.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/recursive/directory_walk_queue.h"
#include "windows/recursive/recursive_file_window.h"
#include "windows/recursive/recursive_install.h"

namespace {

const char kFixtureFolder[] = "W:\\tests\\windows\\file-window-fixtures\\";
constexpr int kTextPathNotOpened = 533;
constexpr int kTextFsError = 773;

std::string Scratch() { return "W:\\rwtest-" + std::to_string(GetCurrentProcessId()); }

// Paths compared as the file system stores them: without case.
std::string Upper(std::string text) {
    for (char& c : text) c = char(toupper(uint8_t(c)));
    return text;
}

std::vector<std::string> Sorted(std::vector<std::string> texts) {
    for (std::string& text : texts) text = Upper(text);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The text of a path below a start path ("" for the start itself).
std::string Below(const std::string& start, const std::string& path) {
    if (path.size() <= start.size()) return "";
    return path.substr(start.size() + 1);
}

// The rows as paths relative to the window's start directory, in row order.
std::vector<std::string> RowPaths(const FileWindow& window) {
    const std::string start = Str(AutoString(window.GetFullPath()));
    std::vector<std::string> paths;
    for (int32_t i = 0; i < window.GetEntryCount(); ++i)
        paths.push_back(Below(start, Str(AutoString(window.GetEntryAt(i)->GetFullPath(window.GetFileSystem())))));
    return paths;
}

// The held listings' paths relative to the first one, in their order.
std::vector<std::string> HeldPaths(const RecursiveFileWindow& window) {
    const SortedVector& held = window.HeldListings();
    std::vector<std::string> paths;
    if (held.Count() == 0) return paths;
    const std::string start = Str(static_cast<DirListingCache*>(held.GetAt(0))->GetPath());
    for (int32_t i = 0; i < held.Count(); ++i)
        paths.push_back(Below(start, Str(static_cast<DirListingCache*>(held.GetAt(i))->GetPath())));
    return paths;
}

DirListingCache* HeldListingOf(const RecursiveFileWindow& window, const std::string& relative) {
    const SortedVector& held = window.HeldListings();
    const std::vector<std::string> paths = HeldPaths(window);
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i] == relative) return static_cast<DirListingCache*>(held.GetAt(int32_t(i)));
    return nullptr;
}

// A listing event as the file-system layer sends it.
void Apply(DirListingCache* listing, int32_t code, DirEntry* oldEntry, DirEntry* newEntry) {
    listing->BeginUpdate(nullptr);
    ListingEvent event = {code, oldEntry, newEntry, listing};
    listing->ApplyEvent(&event, nullptr);
    listing->EndUpdate(nullptr);
}

DirEntry* NewDirectoryEntry(const DirListingCache* listing, const char* name) {
    FileNameString entryName;
    entryName.InitCStr(name, listing->path.caseMode);
    auto* entry = new DirEntry(entryName);
    entryName.Release();
    entry->size = 0;
    entry->attributes = kEntryAttrDirectory;
    entry->isDirectory = 1;
    return entry;
}

FileNameString Name(FileSystem* fileSystem, const std::string& text) {
    FileNameString name;
    name.InitCStr(text.c_str(), fileSystem->GetCaseMode());
    return name;
}

// What another listener of a listing hears.
std::vector<int32_t> g_Heard;
int Hear(uintptr_t, ListingEvent* event) {
    g_Heard.push_back(event->code);
    return 0;
}

class RecursiveWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartFileWindowEnvironment();
        ResetFileWindowWork();
        InstallRecursiveWindows();
        scratch = Scratch();
        tree = scratch + "\\T";
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        for (const char* folder : {"\\T", "\\T\\A", "\\T\\A\\B", "\\T\\A\\B\\C", "\\T\\E"})
            ASSERT_TRUE(CreateDirectoryA((scratch + folder).c_str(), nullptr)) << folder;
        for (const char* file : {"\\T\\ROOT.TXT", "\\T\\Z.TXT", "\\T\\A\\A1.TXT", "\\T\\A\\A2.TXT",
                                 "\\T\\A\\B\\B1.TXT", "\\T\\A\\B\\C\\C1.TXT"})
            WriteHostFile(scratch + file, file);
    }
    void TearDown() override {
        SetWalkIdentitySourceForTesting(nullptr);
        Settle();
        while (FileWindowCount() > 0) FileWindowAt(0)->Delete(1);
        Settle();
        ResetFileWindowWork();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        WindowTest::TearDown();
    }

    std::string CopyFixture(const char* name) {
        const std::string from = std::string(kFixtureFolder) + name;
        const std::string to = scratch + "\\" + name;
        EXPECT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << "fixture missing: " << from;
        return to;
    }

    static WindowDescription* Describe(int32_t type, const std::string& path) {
        auto* description = new WindowDescription(type, Text(path), kNoWindowPosition, kNoWindowPosition, 1);
        description->settingsSource = kSettingsAlreadyLoaded;
        return description;
    }

    // Opens through the factory; the result it reported.
    int32_t Open(int32_t type, const std::string& path) {
        WindowDescription* description = Describe(type, path);
        int32_t result = 0;
        description->doneFlag = &result;
        OpenFileWindow(description, kCreateNever);
        Settle();
        return result;
    }
    RecursiveFileWindow* OpenTree(const std::string& path) {
        if (Open(kMultiDirectoryWindow, path) != 1) return nullptr;
        return static_cast<RecursiveFileWindow*>(FindFileWindowBySerial(g_NewestFileWindow));
    }

    std::string scratch;
    std::string tree;
};

// Every file below the start shows once with its relative path; every
// directory's listing is held, the start's first, and counts as a directory
// but the start.
TEST_F(RecursiveWindowTest, TheWalkListsEveryFileBelowTheStart) {
    const std::string zip = CopyFixture("A.ZIP") + ":";
    const std::string image = CopyFixture("F.VEL") + ":";
    struct Case {
        std::string path;
        std::vector<std::string> rows;
        std::vector<std::string> held;
    };
    const std::vector<std::string> inContainers = {"README.TXT", "STORED.BIN", "SUB\\INNER.TXT"};
    const Case cases[] = {
        {tree,
         {"A\\A1.TXT", "A\\A2.TXT", "A\\B\\B1.TXT", "A\\B\\C\\C1.TXT", "ROOT.TXT", "Z.TXT"},
         {"", "A", "A\\B", "A\\B\\C", "E"}},
        {tree + "\\A\\B\\C", {"C1.TXT"}, {""}},
        {zip, inContainers, {"", "SUB"}},
        {image, inContainers, {"", "SUB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecursiveFileWindow* window = OpenTree(c.path);
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(window->IsListShown());
        EXPECT_EQ(c.rows, Sorted(RowPaths(*window)));
        EXPECT_EQ(c.held, HeldPaths(*window));
        EXPECT_EQ(int32_t(c.rows.size()), window->GetCounters().files);
        EXPECT_EQ(int32_t(c.held.size()) - 1, window->GetCounters().directories);
        EXPECT_EQ(int32_t(c.rows.size()), window->GetEntryList()->GetCount());
        EXPECT_EQ(0, window->SelectionMarkState()) << "nothing marked";
        window->Delete(1);
        Settle();
    }
}

// A start that cannot be read gives result 2 and no window; the user
// hears of it (after the file-system layer's own report) only when the
// opener asked for reports.
TEST_F(RecursiveWindowTest, AStartThatCannotBeReadLeavesNoWindow) {
    enum FsReport { kNoReport, kMissingDrive, kUnreadable };
    struct Case {
        const char* label;
        std::string path;
        int32_t report;
        FsReport fsReport;
        int expected533;
    };
    const Case cases[] = {
        {"missing directory, reported", tree + "\\MISSING", 1, kUnreadable, 1},
        {"missing directory, quiet", tree + "\\MISSING", 0, kNoReport, 0},
        {"missing drive, reported", "K:\\DIR", 1, kMissingDrive, 1},
        {"missing drive, quiet", "K:\\DIR", 0, kMissingDrive, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Questions().Reset();
        if (c.fsReport == kMissingDrive) Questions().Expect(QuestionKind::Message, -1, 1);
        if (c.fsReport == kUnreadable) Questions().Expect(QuestionKind::Retry, kTextFsError, IDCANCEL);
        for (int i = 0; i < c.expected533; ++i) Questions().Expect(QuestionKind::Message, kTextPathNotOpened, 1);
        WindowDescription* description = Describe(kMultiDirectoryWindow, c.path);
        description->reportMissing = c.report;
        int32_t result = 0;
        description->doneFlag = &result;
        OpenFileWindow(description, kCreateNever);
        Settle();
        EXPECT_EQ(kWindowOpenFailed, result);
        EXPECT_EQ(0, FileWindowCount());
        int seen533 = 0;
        for (const RecordedQuestion& q : Questions().Recorded()) seen533 += q.textId == kTextPathNotOpened;
        EXPECT_EQ(c.expected533, seen533);
        EXPECT_TRUE(Questions().Unconsumed().empty());
    }
}

// A directory named LOOP stands for a link to its parent: the walk lists
// it but never enters it, at the first fill and when it appears later.
TEST_F(RecursiveWindowTest, ALinkBackUpTheTreeIsNotEntered) {
    SetWalkIdentitySourceForTesting(LoopsToItsParent);
    ASSERT_TRUE(CreateDirectoryA((tree + "\\A\\LOOP").c_str(), nullptr));
    WriteHostFile(tree + "\\A\\LOOP\\L.TXT", "loop");
    RecursiveFileWindow* window = OpenTree(tree);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(1, window->LoopsRefused());
    const std::vector<std::string> rows = RowPaths(*window);
    EXPECT_EQ(rows.end(), std::find(rows.begin(), rows.end(), "A\\LOOP\\L.TXT"));

    ASSERT_TRUE(CreateDirectoryA((tree + "\\NEW").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((tree + "\\NEW\\LOOP").c_str(), nullptr));
    WriteHostFile(tree + "\\NEW\\N.TXT", "n");
    WriteHostFile(tree + "\\NEW\\LOOP\\L.TXT", "loop");
    DirListingCache* start = HeldListingOf(*window, "");
    Apply(start, kEventAdded, nullptr, NewDirectoryEntry(start, "NEW"));
    ASSERT_TRUE(SettleUntil([&] { return window->LoopsRefused() == 2; }));
    const std::vector<std::string> after = RowPaths(*window);
    EXPECT_NE(after.end(), std::find(after.begin(), after.end(), "NEW\\N.TXT"));
    EXPECT_EQ(after.end(), std::find(after.begin(), after.end(), "NEW\\LOOP\\L.TXT"));
}

// The queue's own rule: depth and levels.
TEST(DirectoryWalkQueueRule, LevelsCountTheComponentsBelowTheStart) {
    struct Case {
        const char* start;
        const char* path;
        int32_t levels;
    } const cases[] = {{"", "", 0}, {"", "\\A", 1}, {"\\A", "\\A\\B", 1}, {"\\A", "\\A\\B\\C", 2}};
    for (const Case& c : cases) EXPECT_EQ(c.levels, LevelsBelow(Text(c.start), Text(c.path))) << c.path;
}

FileNameString Inner(const char* text) {
    FileNameString name;
    name.InitCStr(text, kCaseInsensitive);
    return name;
}

// Walks a chain of directories each holding one named subdirectory, as
// far as the queue lets it: the number of directories entered.
int32_t WalkChain(DirectoryWalkQueue* queue, const char* below) {
    int32_t entered = 0;
    while (PendingDirectory* next = queue->TakeSmallest()) {
        if (const WalkedDirectory* walked = queue->Enter(*next)) {
            ++entered;
            FileNameString name = Inner(below);
            queue->AddBelow(*next, walked, name);
            name.Release();
        }
        DirectoryWalkQueue::DeletePending(next);
    }
    return entered;
}

// No walk goes deeper than the limit below its start, and a directory
// that appears later learns the identities above it: a link back up is
// refused there too.
TEST(DirectoryWalkQueueRule, TheDepthLimitAndTheLinksAboveEndEveryWalk) {
    SetWalkIdentitySourceForTesting(LoopsToItsParent);
    {
        DirectoryWalkQueue queue(Text("W:"));
        FileNameString start = Inner("\\S");
        queue.AddStart(start);
        start.Release();
        EXPECT_EQ(WalkDepthLimit() + 1, WalkChain(&queue, "D"));
        EXPECT_EQ(1, queue.Counts().tooDeep);
        EXPECT_EQ(0, queue.Counts().loopsRefused);
    }
    {
        DirectoryWalkQueue queue(Text("W:"));
        FileNameString start = Inner("\\S");
        FileNameString appeared = Inner("\\S\\A\\B\\LOOP");
        queue.AddAppeared(start, appeared);
        appeared.Release();
        start.Release();
        EXPECT_EQ(0, WalkChain(&queue, "D"));
        EXPECT_EQ(1, queue.Counts().loopsRefused);
    }
    SetWalkIdentitySourceForTesting(nullptr);
}

// A directory that appears with files and subdirectories below it shows
// all of them at once; the window holds their listings.
TEST_F(RecursiveWindowTest, AnAppearedDirectoryIsWalkedAtOnce) {
    RecursiveFileWindow* window = OpenTree(tree);
    ASSERT_NE(nullptr, window);
    for (const char* folder : {"\\NEW", "\\NEW\\DEEP", "\\NEW\\DEEP\\ER"})
        ASSERT_TRUE(CreateDirectoryA((tree + folder).c_str(), nullptr));
    WriteHostFile(tree + "\\NEW\\N1.TXT", "1");
    WriteHostFile(tree + "\\NEW\\DEEP\\ER\\N2.TXT", "2");
    const int32_t files = window->GetCounters().files;
    DirListingCache* start = HeldListingOf(*window, "");
    Apply(start, kEventAdded, nullptr, NewDirectoryEntry(start, "NEW"));
    ASSERT_TRUE(SettleUntil([&] { return window->GetCounters().files == files + 2; }));
    const std::vector<std::string> rows = RowPaths(*window);
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "NEW\\N1.TXT"));
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "NEW\\DEEP\\ER\\N2.TXT"));
    EXPECT_EQ(int32_t(rows.size()), window->GetEntryList()->GetCount());
    EXPECT_EQ(7, window->GetCounters().directories);
    EXPECT_EQ(int32_t(std::string("NEW\\DEEP\\ER").size()) + 1, window->GetPathTextWidth());

    // A file written into a held listing later arrives as its event.
    DirListingCache* deep = HeldListingOf(*window, "NEW\\DEEP");
    ASSERT_NE(nullptr, deep);
    FileNameString name = Name(window->GetFileSystem(), "LATE.TXT");
    auto* late = new DirEntry(name);
    name.Release();
    late->size = 4;
    Apply(deep, kEventAdded, nullptr, late);
    EXPECT_EQ(files + 3, window->GetCounters().files);
    Apply(deep, kEventRemoved, late, nullptr);
    EXPECT_EQ(files + 2, window->GetCounters().files);
}

// A directory made inside the archive through the file system is held at
// once; files added to it then show.
TEST_F(RecursiveWindowTest, ADirectoryMadeInAnArchiveIsHeldAtOnce) {
    const std::string zip = CopyFixture("A.ZIP") + ":";
    RecursiveFileWindow* window = OpenTree(zip);
    ASSERT_NE(nullptr, window);
    FileSystem* fileSystem = window->GetFileSystem();
    FileNameString path = Name(fileSystem, "\\MADE");
    fileSystem->Lock();
    ASSERT_EQ(1, fileSystem->CreateDirectoryAndNotify(path, 0));
    fileSystem->Unlock();
    path.Release();
    ASSERT_TRUE(SettleUntil([&] { return HeldListingOf(*window, "MADE") != nullptr; }));
    EXPECT_EQ(2, window->GetCounters().directories);
}

// A vanished subdirectory leaves the held listings; the start directory
// vanishing closes the window, or empties it while a dialog of it is open.
TEST_F(RecursiveWindowTest, VanishedListingsLeaveAndTheLastClosesTheWindow) {
    RecursiveFileWindow* window = OpenTree(tree);
    ASSERT_NE(nullptr, window);
    FileSystem* fileSystem = window->GetFileSystem();
    FileNameString empty = Name(fileSystem, Str(window->GetDescription().innerPath) + "\\E");
    fileSystem->Lock();
    EXPECT_EQ(1, fileSystem->RemoveDirectoryAndNotify(empty, nullptr));
    fileSystem->Unlock();
    empty.Release();
    Settle();
    EXPECT_EQ((std::vector<std::string>{"", "A", "A\\B", "A\\B\\C"}), HeldPaths(*window));
    EXPECT_EQ(3, window->GetCounters().directories);
    EXPECT_EQ(0, window->Lock().count) << "the lock of the update that took the listing is given back";
    window->Delete(1);
    Settle();

    for (bool withDialog : {false, true}) {
        SCOPED_TRACE(withDialog ? "with a modal child" : "without a modal child");
        RecursiveFileWindow* leaf = OpenTree(tree + "\\A\\B\\C");
        ASSERT_NE(nullptr, leaf);
        const WindowSerialId id = leaf->GetId();
        InfoWindow* dialog = nullptr;
        if (withDialog) {
            ASSERT_EQ(leaf, LockWindowBySerial(id));
            dialog = new InfoWindow(Text("busy"), leaf, false);
        }
        Apply(HeldListingOf(*leaf, ""), kEventDirectoryGone, nullptr, nullptr);
        Settle();
        if (withDialog) {
            ASSERT_EQ(leaf, FindFileWindowBySerial(id));
            EXPECT_TRUE(leaf->IsViewClosed());
            EXPECT_EQ(0, leaf->GetEntryCount());
            EXPECT_EQ(0, leaf->HeldListings().Count());
            dialog->Delete(1);
            EXPECT_EQ(1, leaf->AfterNestedDialog(0));
        }
        EXPECT_EQ(nullptr, FindFileWindowBySerial(id));
    }
}

// A renamed directory of the tree moves the rows' paths; a renamed start
// directory moves the window's path.
TEST_F(RecursiveWindowTest, RenamesMoveThePaths) {
    RecursiveFileWindow* window = OpenTree(tree);
    ASSERT_NE(nullptr, window);
    FileSystem* fileSystem = window->GetFileSystem();
    const std::string inner = Str(window->GetDescription().innerPath);
    struct Case {
        std::string directory, oldName, newName;
    } const cases[] = {{inner, "A", "R"}, {Str(AutoString(GetDirPart(Text(inner)))), "T", "T2"}};
    for (const Case& c : cases) {
        FileNameString directory = Name(fileSystem, c.directory);
        FileNameString oldName = Name(fileSystem, c.oldName);
        FileNameString newName = Name(fileSystem, c.newName);
        EXPECT_EQ(1, fileSystem->RenameEntryAndNotify(directory, oldName, newName, 0, nullptr)) << c.oldName;
        directory.Release();
        oldName.Release();
        newName.Release();
        Settle();
    }
    EXPECT_EQ(Upper(scratch + "\\T2"), Upper(Str(AutoString(window->GetFullPath()))));
    EXPECT_EQ(Sorted({"R\\A1.TXT", "R\\A2.TXT", "R\\B\\B1.TXT", "R\\B\\C\\C1.TXT", "ROOT.TXT", "Z.TXT"}),
              Sorted(RowPaths(*window)));
    EXPECT_EQ((std::vector<std::string>{"", "E", "R", "R\\B", "R\\B\\C"}), HeldPaths(*window));
}

// Marks go through each entry's own listing, one batch per listing: a
// directory window on one of the directories follows them.
TEST_F(RecursiveWindowTest, MarksReachTheWindowsOnEachDirectory) {
    RecursiveFileWindow* window = OpenTree(tree);
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(1, Open(kDirectoryWindow, tree + "\\A"));
    FileWindow* directoryWindow = FindFileWindowBySerial(g_NewestFileWindow);
    ASSERT_NE(window, directoryWindow);
    DirListingCache* a = HeldListingOf(*window, "A");
    ASSERT_EQ(a, directoryWindow->GetListing());
    ListingListener listener = {Hear, 1};
    a->lock.Lock();
    a->AddListener(&listener);
    a->lock.Unlock();
    g_Heard.clear();

    window->MarkAll(1);
    EXPECT_EQ(6, window->GetCounters().markedFiles);
    EXPECT_EQ(2, directoryWindow->GetCounters().markedFiles);
    EXPECT_EQ((std::vector<int32_t>{kEventMayUpdate, kEventUpdateBegun, kEventMarksChanged, kEventMarksChanged,
                                    kEventMarksRunEnded, kEventUpdateEnded}),
              g_Heard);
    EXPECT_EQ(1, window->SelectionMarkState());
    SortedVector* marked = window->NewMarkedEntriesOf(a);
    ASSERT_NE(nullptr, marked);
    EXPECT_EQ(2, marked->Count());
    marked->FreeArray();
    delete marked;
    SortedVector* listings = window->NewShownListings();
    ASSERT_NE(nullptr, listings);
    EXPECT_EQ(5, listings->Count());
    EXPECT_EQ(HeldListingOf(*window, ""), listings->GetAt(0));
    listings->FreeArray();
    delete listings;

    window->MarkAll(kInvertMarks);
    EXPECT_EQ(0, window->GetCounters().markedFiles);
    EXPECT_EQ(0, directoryWindow->GetCounters().markedFiles);
    // A drag over two rows, and back.
    window->MarkRange(0, 1, 1);
    EXPECT_EQ(2, window->GetCounters().markedFiles);
    window->MarkRange(0, 1, 1);
    EXPECT_EQ(0, window->GetCounters().markedFiles);
    // The directory window's marks reach the multi-directory window.
    directoryWindow->MarkAll(1);
    EXPECT_EQ(2, window->GetCounters().markedFiles);
    a->lock.Lock();
    a->RemoveListener(&listener);
    a->lock.Unlock();
}

// The marked rows' paths (or all), full or as names.
TEST_F(RecursiveWindowTest, EntryPathsFollowTheFlags) {
    RecursiveFileWindow* window = OpenTree(tree + "\\A");
    ASSERT_NE(nullptr, window);
    // Sorted by name: A1, A2, B1, C1.
    window->MarkAll(1);
    for (int32_t i = 0; i < window->GetEntryCount(); ++i)
        if (Str(window->GetEntryAt(i)->name) == "A2.TXT") window->GetEntryAt(i)->stateFlags = 0;
    const std::string a = tree + "\\A\\";
    struct Case {
        uint32_t flags;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {0, {a + "A1.TXT", a + "B\\B1.TXT", a + "B\\C\\C1.TXT"}},
        {kPathsNamesOnly, {"A1.TXT", "B1.TXT", "C1.TXT"}},
        {kPathsAllEntries, {a + "A1.TXT", a + "A2.TXT", a + "B\\B1.TXT", a + "B\\C\\C1.TXT"}},
        {kPathsAllEntries | kPathsNamesOnly, {"A1.TXT", "A2.TXT", "B1.TXT", "C1.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CountedList* list = window->GetEntryPaths(c.flags);
        std::vector<std::string> paths;
        for (int32_t i = 0; i < list->Count(); ++i) paths.push_back(Str(*static_cast<RcString*>(list->GetAt(i))));
        DeleteListWith(list, [](void* element) { DeleteString(static_cast<RcString*>(element)); });
        EXPECT_EQ(Sorted(c.paths), Sorted(paths));
    }
}

// Cancel on the notice during a long walk: no window and no message.
TEST_F(RecursiveWindowTest, ACancelledWalkLeavesNoWindowAndNoMessage) {
    for (int i = 0; i < 60; ++i) {
        const std::string folder = tree + "\\MANY" + std::to_string(i);
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((folder + "\\SUB").c_str(), nullptr));
    }
    WindowDescription* description = Describe(kMultiDirectoryWindow, tree);
    int32_t result = 0;
    description->doneFlag = &result;
    CreateTask(OpenFileWindowTask, description, kTaskOrdinary);
    InfoWindow* notice = nullptr;
    for (int turn = 0; turn < 100000 && !notice; ++turn) {
        YieldTask();
        if (FileWindowCount() > 0) notice = static_cast<InfoWindow*>(FileWindowAt(0)->GetModalChild());
    }
    ASSERT_NE(nullptr, notice) << "the walk shows its notice";
    notice->OnEvent(ControlEvent{0, 0, kEventCloseRequest, 0});
    ASSERT_TRUE(SettleUntil([&] { return TaskCount() <= 1; }));
    EXPECT_EQ(0, FileWindowCount());
    EXPECT_EQ(kWindowOpenFailed, result);
    EXPECT_EQ(&g_WindowList, g_WindowList.next) << "no window and no box stays";
}

// Reload filters from the held listings again.
TEST_F(RecursiveWindowTest, ReloadTakesTheDisplayFilterFromTheHeldListings) {
    RecursiveFileWindow* window = OpenTree(tree);
    ASSERT_NE(nullptr, window);
    window->EditDescription().filter.nameLists.exclude.Insert(NewStringFromCStr("A*.TXT"));
    window->Reload(SharedEmptyText());
    EXPECT_EQ((std::vector<std::string>{"A\\B\\B1.TXT", "A\\B\\C\\C1.TXT", "ROOT.TXT", "Z.TXT"}),
              Sorted(RowPaths(*window)));
    EXPECT_EQ(2, window->GetHiddenCount());
    EXPECT_EQ(4, window->GetCounters().directories);
}

}  // namespace
