// The walk of the directory browser's loader on real listings (host
// folders, a ZIP archive, file systems held in memory): the order it reads
// directories in and the rows each mode makes, the path order the rows are
// shown in, 64-bit sizes and totals, a restart that drops the rows of the
// interrupted walk, links back up the tree, the depth limit and
// subdirectories that cannot be read.
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/containers/comparators.h"
#include "foundation/paths/name_lists.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/rc_string.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/file_set.h"
#include "fs/listing/walk_identity.h"
#include "tests/fs/support/host_files.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/file_window_environment.h"
#include "tests/windows/memory_default_root.h"
#include "tests/windows/stand_in_identities.h"
#include "fs/drives/drive_table.h"
#include "tests/support/question_script.h"
#include "ui/fields/edit_field.h"
#include "ui/input/drag_item.h"
#include "ui/window/window_list.h"
#include "windows/browser/browser_filter.h"
#include "windows/browser/browser_items.h"
#include "windows/browser/browser_modes.h"
#include "windows/browser/browser_option.h"
#include "windows/browser/browser_walk.h"
#include "windows/browser/directory_browser_dialog.h"

namespace {

// The containers and links the tree model's fixture step made.
const char kFixtureFolder[] = "W:\\tests\\windows\\tree-model-fixtures\\";

std::string Scratch() { return "W:\\BLTEST-" + std::to_string(GetCurrentProcessId()); }

// A row as the tests compare it: "D" directory, "F" file, "C" container,
// "S" the start row, then the path below the start.
std::string RowText(const BrowserItem& row) {
    std::string path = Str(row.relativePath);
    if (!row.isDirectory) path += (path.empty() ? "" : "\\") + Str(row.name);
    if (row.isDirectory) return (row.key.IsEmpty() && path.empty() ? "S " : "D ") + path;
    return (BrowserItemPathKind(row) == kPathIsDirectory ? "C " : "F ") + path;
}

std::vector<std::string> RowTexts(const SortedVector& rows) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < rows.count; ++i) texts.push_back(RowText(*static_cast<BrowserItem*>(rows.items[i])));
    return texts;
}

// A mask of include patterns ("" for none).
struct Mask {
    NameLists lists;
    explicit Mask(const std::vector<const char*>& patterns) {
        InitNameLists(&lists);
        for (const char* pattern : patterns) lists.include.Insert(NewStringFromCStr(pattern));
    }
    ~Mask() { ReleaseNameLists(&lists); }
};

// One walk with its rows, freed at the end.
struct Walk {
    SortedVector rows;
    BrowserWalkCounts counts;
    BrowserWalkEnd end = BrowserWalkEnd::kFinished;
    bool restart = false;

    Walk() { rows.Init(0, CompareBrowserItems, kBrowserItemsByKey); }
    ~Walk() { ClearBrowserItems(&rows); }

    BrowserWalkEnd Run(const std::string& start, bool directories, bool files, bool containers,
                       bool directoriesOnly = false, const NameLists* mask = nullptr) {
        BrowserWalkRequest request;
        request.startPath.InitBuffer(start.data(), int32_t(start.size()));
        request.listDirectories = directories;
        request.listFiles = files;
        request.listContainers = containers;
        request.directoriesOnly = directoriesOnly;
        request.mask = mask;
        end = WalkBrowserTree(request, &rows, &restart, &counts);
        request.startPath.Release();
        return end;
    }
    std::vector<std::string> Texts() const { return RowTexts(rows); }
};

// Every directory whose identity the walk asks for, in that order.
std::vector<std::string> g_Asked;
WalkIdentity RecordAsked(const RcString& path) {
    g_Asked.push_back(Str(path));
    return UnknownWalkIdentity();
}

// Asks for a restart when the walk comes to a directory ending in this text.
const char* g_RestartAt = nullptr;
bool* g_RestartFlag = nullptr;
WalkIdentity RestartOnArrival(const RcString& path) {
    const std::string text = Str(path);
    const std::string tail = g_RestartAt;
    if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
        *g_RestartFlag = true;
    return UnknownWalkIdentity();
}

class BrowserLoaderTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartFileWindowEnvironment();
        scratch = Scratch();
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        g_Asked.clear();
        Questions().Reset();
    }
    void TearDown() override {
        SetWalkIdentitySourceForTesting(nullptr);
        for (MemoryFileSystem* memory : memories_) {
            memory->Lock();
            memory->Release(1);
        }
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        WindowTest::TearDown();
    }

    // Directories, then files (path: contents) below a new folder of the
    // scratch folder; its path.
    std::string MakeTree(const std::string& name, const std::vector<std::string>& directories,
                         const std::vector<std::string>& files) {
        const std::string root = scratch + "\\" + name;
        EXPECT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
        for (const std::string& directory : directories)
            EXPECT_TRUE(CreateDirectoryA((root + "\\" + directory).c_str(), nullptr)) << directory;
        for (const std::string& file : files) WriteHostFile(root + "\\" + file, file);
        return root;
    }

    // The browser's sample tree: names that sort differently as path texts
    // and as tree paths (A-B lies between A and A\B as a text), files,
    // and a ZIP archive.
    std::string MakeSampleTree() {
        const std::string root = MakeTree("SAMPLE", {"A", "A\\B", "A-B", "WIN"},
                                          {"A\\B\\F.TXT", "A\\G.DOC", "TOP.TXT", "WIN\\WINE.TXT", "A-B\\H.TXT"});
        EXPECT_TRUE(CopyFileA((std::string(kFixtureFolder) + "TREE.ZIP").c_str(), (root + "\\Z.ZIP").c_str(), FALSE))
            << "fixture missing: TREE.ZIP";
        return root;
    }

    template <class FileSystemType = MemoryFileSystem>
    FileSystemType* Register(FileSystemType* memory) {
        RegisterFileSystem(memory);
        memories_.push_back(memory);
        return memory;
    }

    std::string scratch;

private:
    std::vector<MemoryFileSystem*> memories_;
};

// The directories are read in the order of their sorted path texts, and
// each listing gives its rows in its own order: the rows of A-B come
// before those of A\B. Each mode makes its own rows.
TEST_F(BrowserLoaderTest, TheWalkReadsSortedPathTextsAndEachModeMakesItsRows) {
    const std::string root = MakeSampleTree();
    Mask textFiles({"*.TXT"});
    struct Case {
        const char* mode;
        bool directories, files, containers, directoriesOnly;
        const NameLists* mask;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"directories and containers",
         true, false, true, false, nullptr,
         {"S ", "D A", "D A-B", "D WIN", "C Z.ZIP:", "D A\\B"}},
        {"everything",
         true, true, true, false, nullptr,
         {"S ", "D A", "D A-B", "F TOP.TXT", "D WIN", "F Z.ZIP", "C Z.ZIP:", "D A\\B", "F A\\G.DOC", "F A-B\\H.TXT",
          "F A\\B\\F.TXT", "F WIN\\WINE.TXT"}},
        {"everything, directories only",
         true, true, true, true, nullptr,
         {"S ", "D A", "D A-B", "D WIN", "C Z.ZIP:", "D A\\B"}},
        {"files by a mask: no directory or container rows",
         true, true, true, false, &textFiles.lists,
         {"F TOP.TXT", "F A-B\\H.TXT", "F A\\B\\F.TXT", "F WIN\\WINE.TXT"}},
        {"files only",
         false, true, false, false, nullptr,
         {"F TOP.TXT", "F Z.ZIP", "F A\\G.DOC", "F A-B\\H.TXT", "F A\\B\\F.TXT", "F WIN\\WINE.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetWalkIdentitySourceForTesting(RecordAsked);
        g_Asked.clear();
        Walk walk;
        ASSERT_EQ(BrowserWalkEnd::kFinished, walk.Run(root, c.directories, c.files, c.containers,
                                                      c.directoriesOnly, c.mask));
        EXPECT_EQ(c.rows, walk.Texts());
        const std::vector<std::string> read = {root, root + "\\A", root + "\\A-B", root + "\\A\\B", root + "\\WIN"};
        EXPECT_EQ(read, g_Asked) << "every directory, whatever the mode, smallest path text first";
        EXPECT_EQ(5, walk.counts.listingsRead);
    }
}

// Rows carry their keys, names, case rule and icons; the start row has an
// empty key. Paths and path kinds follow from them.
TEST_F(BrowserLoaderTest, RowsGiveTheirPathsAndPathKinds) {
    const std::string root = MakeSampleTree();
    Walk walk;
    ASSERT_EQ(BrowserWalkEnd::kFinished, walk.Run(root, true, true, true));
    struct Expect {
        const char* row;
        const char* key;
        std::string path;
        int32_t kind;
        bool inContainer;
    };
    const Expect expected[] = {
        {"S ", "", root, kPathIsDirectory, false},
        {"D A\\B", "B", root + "\\A\\B", kPathIsDirectory, false},
        {"F A\\B\\F.TXT", "F.TXT", root + "\\A\\B\\F.TXT", kPathIsFile, false},
        {"F TOP.TXT", "TOP.TXT", root + "\\TOP.TXT", kPathIsFile, false},
        {"C Z.ZIP:", "Z.ZIP", root + "\\Z.ZIP:", kPathIsDirectory, true},
        {"F Z.ZIP", "Z.ZIP", root + "\\Z.ZIP", kPathIsFile, false},
    };
    Text start(root);
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.row);
        const BrowserItem* found = nullptr;
        for (int32_t i = 0; i < walk.rows.count; ++i)
            if (RowText(*static_cast<BrowserItem*>(walk.rows.items[i])) == e.row)
                found = static_cast<BrowserItem*>(walk.rows.items[i]);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(e.key, Str(found->key));
        EXPECT_EQ(e.path, Str(AutoString(BrowserItemPath(*found, start))));
        EXPECT_EQ(e.kind, BrowserItemPathKind(*found));
        EXPECT_EQ(e.inContainer, found->inContainer != 0);
    }
    // A container as the start: its rows lie inside it, and the start row
    // has the container's path with its colon.
    Walk inside;
    ASSERT_EQ(BrowserWalkEnd::kFinished, inside.Run(root + "\\Z.ZIP:", true, true, true));
    ASSERT_GT(inside.rows.count, 1);
    for (int32_t i = 0; i < inside.rows.count; ++i)
        EXPECT_EQ(1, static_cast<BrowserItem*>(inside.rows.items[i])->inContainer) << RowText(*static_cast<BrowserItem*>(inside.rows.items[i]));
    EXPECT_EQ((std::vector<std::string>{"S ", "D A", "D E", "F G.TXT", "D A\\B", "D A\\D", "D A\\B\\C", "F A\\B\\F.TXT"}),
              inside.Texts());
}

// Shown rows go in the tree's order: a directory right before what lies
// below it, container rows after the plain names of their directory; the
// search order is by key, equal keys in path order.
TEST_F(BrowserLoaderTest, RanksGiveTheTreeOrderAndKeysTheSearchOrder) {
    const std::string root = MakeSampleTree();
    Walk walk;
    ASSERT_EQ(BrowserWalkEnd::kFinished, walk.Run(root, true, true, true));
    RankAndSortBrowserItems(&walk.rows);
    SortedVector byPath;
    byPath.Init(kVectorNotOwning, CompareBrowserItems, kBrowserItemsByPath);
    for (int32_t i = 0; i < walk.rows.count; ++i) byPath.Append(walk.rows.items[i]);
    byPath.Sort();
    EXPECT_EQ((std::vector<std::string>{"S ", "D A", "D A\\B", "F A\\B\\F.TXT", "F A\\G.DOC", "D A-B", "F A-B\\H.TXT",
                                        "F TOP.TXT", "D WIN", "F WIN\\WINE.TXT", "F Z.ZIP", "C Z.ZIP:"}),
              RowTexts(byPath));
    for (int32_t i = 1; i < byPath.count; ++i)
        EXPECT_LT(CompareBrowserItems(byPath.items[i - 1], byPath.items[i], kBrowserItemsByPathText), 0) << i;
    byPath.FreeArray();
    EXPECT_EQ((std::vector<std::string>{"S ", "D A", "D A-B", "D A\\B", "F A\\B\\F.TXT", "F A\\G.DOC", "F A-B\\H.TXT",
                                        "F TOP.TXT", "D WIN", "F WIN\\WINE.TXT", "F Z.ZIP", "C Z.ZIP:"}),
              walk.Texts());
    const PrefixRange win = FindItemPrefixRange(walk.rows, Text("WIN"));
    EXPECT_EQ(8, win.first);
    EXPECT_EQ(2, win.count);
}

// Sizes of 4 GB and more keep every bit, in the rows and in the total;
// container rows and directories count in neither.
TEST_F(BrowserLoaderTest, SizesAndTheirTotalAre64Bit) {
    MemoryFileSystem* memory = Register(new MemoryFileSystem("W:\\SIZES.VEL:"));
    constexpr uint64_t kThreeGigabytes = 3ull << 30;
    constexpr uint64_t kFiveGigabytes = 5ull << 30;
    ASSERT_TRUE(memory->AddFile("\\ONE.BIN"));
    ASSERT_TRUE(memory->AddFile("\\SUB\\TWO.BIN"));
    ASSERT_TRUE(memory->AddFile("\\SUB\\BIG.ZIP"));
    ASSERT_TRUE(memory->SetReportedSize("\\ONE.BIN", kThreeGigabytes));
    ASSERT_TRUE(memory->SetReportedSize("\\SUB\\TWO.BIN", kThreeGigabytes));
    ASSERT_TRUE(memory->SetReportedSize("\\SUB\\BIG.ZIP", kFiveGigabytes));
    Walk walk;
    ASSERT_EQ(BrowserWalkEnd::kFinished, walk.Run("W:\\SIZES.VEL:", true, true, true));
    ASSERT_EQ((std::vector<std::string>{"S ", "F ONE.BIN", "D SUB", "F SUB\\BIG.ZIP", "C SUB\\BIG.ZIP:", "F SUB\\TWO.BIN"}),
              walk.Texts());
    EXPECT_EQ(kThreeGigabytes, static_cast<BrowserItem*>(walk.rows.items[1])->size);
    EXPECT_EQ(kFiveGigabytes, static_cast<BrowserItem*>(walk.rows.items[3])->size);
    const BrowserCounts counts = CountBrowserItems(walk.rows);
    EXPECT_EQ(2, counts.directories) << "the start row and SUB";
    EXPECT_EQ(3, counts.files);
    EXPECT_EQ(2 * kThreeGigabytes + kFiveGigabytes, counts.fileBytes);
}

// A restart asked for during the walk ends it before the next listing and
// takes away every row it had made; rows that were there before stay.
// Asked for before the walk begins, it makes no row at all.
TEST_F(BrowserLoaderTest, ARestartDropsTheRowsOfTheInterruptedWalk) {
    const std::string root = MakeSampleTree();
    for (const char* at : {"\\A-B", "\\SAMPLE"}) {
        SCOPED_TRACE(at);
        Walk walk;
        BrowserItem* earlier = NewBrowserItem();
        earlier->isDirectory = 1;
        walk.rows.Append(earlier);
        g_RestartAt = at;
        g_RestartFlag = &walk.restart;
        SetWalkIdentitySourceForTesting(RestartOnArrival);
        EXPECT_EQ(BrowserWalkEnd::kRestarted, walk.Run(root, true, true, true));
        ASSERT_EQ(1, walk.rows.count);
        EXPECT_EQ(earlier, walk.rows.items[0]);
        EXPECT_EQ(std::string(at) == "\\A-B" ? 2 : 1, walk.counts.listingsRead) << "no listing after the restart";
    }
    Walk early;
    early.restart = true;
    EXPECT_EQ(BrowserWalkEnd::kRestarted, early.Run(root, true, true, true));
    EXPECT_EQ(0, early.rows.count);
    EXPECT_EQ(1, early.counts.listingsRead);
}

// A directory that leads back to an ancestor (stand-in identities) is a
// row, but the walk does not enter it, and it ends.
TEST_F(BrowserLoaderTest, ADirectoryLeadingBackToAnAncestorIsNotEntered) {
    SetWalkIdentitySourceForTesting(LoopsToItsParent);
    const std::string root = MakeTree("LP", {"A", "A\\LOOP", "A\\LOOP\\DEEP", "A\\B"}, {"A\\LOOP\\DEEP\\X.TXT"});
    Walk walk;
    ASSERT_EQ(BrowserWalkEnd::kFinished, walk.Run(root, true, true, true));
    EXPECT_EQ((std::vector<std::string>{"S ", "D A", "D A\\B", "D A\\LOOP"}), walk.Texts());
    EXPECT_EQ(1, walk.counts.loopsRefused);
    EXPECT_EQ(3, walk.counts.listingsRead);

    // Leading back to the start directory itself.
    const std::string start = MakeTree("TOLOOP", {"LOOP", "LOOP\\INNER"}, {});
    Walk toStart;
    ASSERT_EQ(BrowserWalkEnd::kFinished, toStart.Run(start, true, true, true));
    EXPECT_EQ((std::vector<std::string>{"S ", "D LOOP"}), toStart.Texts());
    EXPECT_EQ(1, toStart.counts.loopsRefused);
}

// Real links under Wine (host symlinks to the directory above and to
// itself): both are rows and neither is entered.
TEST_F(BrowserLoaderTest, HostLinksBackUpTheTreeEnd) {
    Walk walk;
    ASSERT_EQ(BrowserWalkEnd::kFinished, walk.Run(std::string(kFixtureFolder) + "LOOP", true, true, true));
    EXPECT_EQ((std::vector<std::string>{"S ", "D A", "D A\\B", "D A\\SELF", "D A\\UP"}), walk.Texts());
    EXPECT_EQ(2, walk.counts.loopsRefused);
}

// A chain deeper than the walk limit: the walk enters the start and the
// 128 levels below it, shows the 129th as a row and goes no deeper.
TEST_F(BrowserLoaderTest, TheWalkEntersNoDirectoryBelowTheLimit) {
    MemoryFileSystem* memory = Register(new MemoryFileSystem("W:\\CHAIN.VEL:"));
    std::string chain;
    for (int level = 0; level < 131; ++level) chain += "\\D";
    ASSERT_TRUE(memory->AddDirectory(chain.c_str()));
    memory->ResetCounters();
    Walk walk;
    ASSERT_EQ(BrowserWalkEnd::kFinished, walk.Run("W:\\CHAIN.VEL:", true, true, true));
    ASSERT_EQ(1 + kMaxSetWalkDepth + 1, walk.rows.count) << "the start row and levels 1 to 129";
    const std::string deepest = Str(static_cast<BrowserItem*>(walk.rows.items[walk.rows.count - 1])->relativePath);
    EXPECT_EQ(size_t(kMaxSetWalkDepth + 1), (deepest.size() + 1) / 2) << "129 levels";
    EXPECT_EQ(kMaxSetWalkDepth + 1, walk.counts.listingsRead);
    EXPECT_EQ(kMaxSetWalkDepth + 1, memory->CallCount(MemOp::ReadDirectory));
    EXPECT_EQ(1, walk.counts.tooDeep);
}

// Subdirectories that cannot be read give no rows of their own and the
// walk goes on; a start that cannot be read gives none at all.
TEST_F(BrowserLoaderTest, UnreadableDirectoriesAreMissingAndTheWalkGoesOn) {
    auto* memory = Register(new PartlyUnreadable("W:\\PARTLY.VEL:", {"\\B", "\\C\\D"}));
    for (const char* file : {"\\A\\A.TXT", "\\B\\B.TXT", "\\C\\D\\D.TXT", "\\C\\C.TXT", "\\E.TXT"})
        ASSERT_TRUE(memory->AddFile(file));
    Walk walk;
    ASSERT_EQ(BrowserWalkEnd::kFinished, walk.Run("W:\\PARTLY.VEL:", true, true, true));
    EXPECT_EQ((std::vector<std::string>{"S ", "D A", "D B", "D C", "F E.TXT", "F A\\A.TXT", "F C\\C.TXT", "D C\\D"}),
              walk.Texts());
    EXPECT_EQ(2, walk.counts.unreadable);

    struct StartCase {
        const char* what;
        std::string path;
    };
    const StartCase starts[] = {
        {"an unreadable directory", "W:\\PARTLY.VEL:\\B"},
        {"a missing directory", scratch + "\\MISSING"},
        {"a missing container", scratch + "\\MISSING.ZIP:"},
        {"a file", std::string(kFixtureFolder) + "TREE.ZIP:\\G.TXT"},
    };
    for (const StartCase& start : starts) {
        SCOPED_TRACE(start.what);
        Walk unreadable;
        EXPECT_EQ(BrowserWalkEnd::kStartUnreadable, unreadable.Run(start.path, true, true, true));
        EXPECT_EQ(0, unreadable.rows.count);
        EXPECT_EQ(0, TakeTaskError(1));
    }
}

// --- the loader task inside the dialog

// A browser opened as a browse button opens it: in a task of its own,
// which returns when the dialog has closed.
struct BrowserRun {
    std::string start;
    int32_t kind = -1;
    RcString startPath;
    RcString result;
    int32_t pathKind = 0;
    bool done = false;
};
constexpr char kBrowserTitle[] = "Loader under test";

void BrowserTask(void* argument) {
    auto* run = static_cast<BrowserRun*>(argument);
    run->startPath.InitBuffer(run->start.data(), int32_t(run->start.size()));
    run->result.InitCStr("");
    run->pathKind = run->kind;
    DirectoryBrowserRequest request = {&run->startPath, &run->result, &run->pathKind, {}, {}, nullptr};
    request.maskText.InitCStr("");
    request.title.InitCStr(kBrowserTitle);
    new DirectoryBrowserDialog(request);
    request.maskText.Release();
    request.title.Release();
    run->done = true;
}

DirectoryBrowserDialog* OpenBrowser() {
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
        if (Str(link->window->GetTitle()) == kBrowserTitle) return static_cast<DirectoryBrowserDialog*>(link->window);
    return nullptr;
}

// The shown rows, in the order shown.
std::vector<std::string> ShownRows(const DirectoryBrowserDialog& dialog) {
    std::vector<std::string> rows;
    for (int32_t row = 0; row < dialog.ShownCount(); ++row) rows.push_back(RowText(*dialog.ShownItem(row)));
    return rows;
}

// The walk waits at a directory ending in this text until the test lets it go on.
const char* g_PauseAt = nullptr;
bool g_Paused = false;
bool g_GoOn = false;
WalkIdentity PauseOnArrival(const RcString& path) {
    const std::string text = Str(path);
    const std::string tail = g_PauseAt ? g_PauseAt : "";
    if (!g_Paused && !tail.empty() && text.size() >= tail.size() &&
        text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
        g_Paused = true;
        while (!g_GoOn) YieldTask();
    }
    return UnknownWalkIdentity();
}

class BrowserLoaderTaskTest : public BrowserLoaderTest {
protected:
    void SetUp() override {
        BrowserLoaderTest::SetUp();
        g_PauseAt = nullptr;
        g_Paused = false;
        g_GoOn = false;
        SetWalkIdentitySourceForTesting(PauseOnArrival);
        // The files stay listed: the option box starts cleared.
        WriteDirectoriesOnlyOption(false);
    }
    void TearDown() override {
        g_GoOn = true;
        if (DirectoryBrowserDialog* dialog = OpenBrowser()) Close(dialog);
        EXPECT_TRUE(SettleUntil([&] { return run.done; }));
        EXPECT_TRUE(SettleUntil([] { return TaskCount() <= 1; })) << "the loader ended";
        run.startPath.Release();
        run.result.Release();
        defaultRoot.Remove();
        BrowserLoaderTest::TearDown();
    }

    DirectoryBrowserDialog* Open(const std::string& start, int32_t kind) {
        run.start = start;
        run.kind = kind;
        CreateTask(BrowserTask, &run, kTaskOrdinary);
        DirectoryBrowserDialog* dialog = nullptr;
        EXPECT_TRUE(SettleUntil([&] { return (dialog = OpenBrowser()) != nullptr; }));
        return dialog;
    }
    bool WaitUntilLoaded() {
        return SettleUntil([] { return OpenBrowser() && OpenBrowser()->IsLoaded(); });
    }
    // Types a filter text as the edit reports it.
    void Filter(DirectoryBrowserDialog* dialog, const char* text) {
        const WindowSerialId id = dialog->GetId();
        ASSERT_EQ(dialog, LockWindowBySerial(id));
        dialog->SetEditTextById(kBrowserFilterEditId, Text(text));
        dialog->OnEvent(ControlEvent{kEditTextChanged, 0, kBrowserFilterEditId, kEditEventCode});
        UnlockWindowBySerial(id);
    }
    void Close(DirectoryBrowserDialog* dialog) {
        const WindowSerialId id = dialog->GetId();
        ASSERT_EQ(dialog, LockWindowBySerial(id));
        dialog->OnEvent(ControlEvent{0, 0, kBrowserCancelId, 0});
        UnlockWindowBySerial(id);
    }

    BrowserRun run;
    MemoryDefaultRoot defaultRoot;
};

// A restart asked for while the loader reads the tree (here paused at one
// directory) discards what it read: the rows that come are those of the
// new start alone. The filter then narrows them: a prefix at any depth in
// path order (a small range is sorted, a large one placed by rank: W2
// gives two rows whose keys and paths go in opposite orders), a wildcard
// pattern, "*" and the empty text for all.
TEST_F(BrowserLoaderTaskTest, ARestartDuringTheLoadDiscardsTheFirstRowsAndTheFilterNarrowsTheNewOnes) {
    const std::string sample = MakeSampleTree();
    std::vector<std::string> files = {"WINY.TXT", "B\\WINZ.DOC", "WINX\\DEEP\\WIN.TXT", "B\\NOT.TXT", "W2A.TXT",
                                      "B\\W2B.TXT"};
    std::vector<std::string> manyRows;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "MANY\\N" + std::to_string(10 + i) + ".DAT";
        files.push_back(name);
        manyRows.push_back("F " + name);
    }
    const std::string other = MakeTree("OTHER", {"WINX", "WINX\\DEEP", "B", "MANY"}, files);
    g_PauseAt = "\\A-B";
    DirectoryBrowserDialog* dialog = Open(sample, -1);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(SettleUntil([] { return g_Paused; }));
    EXPECT_FALSE(dialog->IsLoaded());
    EXPECT_EQ(0, dialog->ShownCount());
    const WindowSerialId id = dialog->GetId();
    ASSERT_EQ(dialog, LockWindowBySerial(id));
    dialog->RestartBrowse(Text(other));
    UnlockWindowBySerial(id);
    EXPECT_EQ(other, Str(dialog->GetEditTextById(kBrowserStartEditId)));
    g_GoOn = true;
    ASSERT_TRUE(WaitUntilLoaded());
    ASSERT_EQ(dialog, OpenBrowser());
    EXPECT_EQ(other, Str(dialog->StartPath()));
    std::vector<std::string> all = {"S ", "D B", "F B\\NOT.TXT", "F B\\W2B.TXT", "F B\\WINZ.DOC", "D MANY"};
    all.insert(all.end(), manyRows.begin(), manyRows.end());
    all.insert(all.end(), {"F W2A.TXT", "D WINX", "D WINX\\DEEP", "F WINX\\DEEP\\WIN.TXT", "F WINY.TXT"});
    EXPECT_EQ(all, ShownRows(*dialog));
    struct Case {
        const char* filter;
        std::vector<std::string> rows;
        int32_t directories, files;
    };
    const Case cases[] = {
        {"win", {"F B\\WINZ.DOC", "D WINX", "F WINX\\DEEP\\WIN.TXT", "F WINY.TXT"}, 1, 3},
        {"W2", {"F B\\W2B.TXT", "F W2A.TXT"}, 0, 2},
        {"WINX", {"D WINX"}, 1, 0},
        {"WINQ", {}, 0, 0},
        {"*.TXT", {"F B\\NOT.TXT", "F B\\W2B.TXT", "F W2A.TXT", "F WINX\\DEEP\\WIN.TXT", "F WINY.TXT"}, 0, 5},
        {"?IN*", {"F B\\WINZ.DOC", "D WINX", "F WINX\\DEEP\\WIN.TXT", "F WINY.TXT"}, 1, 3},
        {"*", all, 5, 46},
        {"", all, 5, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Filter(dialog, c.filter);
        EXPECT_EQ(c.rows, ShownRows(*dialog));
        EXPECT_EQ(c.directories, dialog->directoryCount_);
        EXPECT_EQ(c.files, dialog->fileCount_);
        EXPECT_EQ(int32_t(c.rows.size()), dialog->GetList()->GetCount());
        EXPECT_EQ(0, dialog->GetList()->GetTopItem());
        EXPECT_EQ(0, dialog->GetList()->GetCurrent());
    }
}

// A start directory that cannot be read is reported once, naming it and
// the default root, and the browse moves to the default root and reads it.
TEST_F(BrowserLoaderTaskTest, AnUnreadableStartIsReportedAndTheBrowseMovesToTheDefaultRoot) {
    MemoryFileSystem* drive = defaultRoot.Make({});
    ASSERT_NE(nullptr, drive);
    ASSERT_TRUE(drive->AddFile("\\SUB\\R.TXT"));
    const std::string missing = scratch + "\\MISSING";
    Questions().ExpectText(QuestionKind::Message, "MISSING", 1);
    DirectoryBrowserDialog* dialog = Open(missing, -1);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(WaitUntilLoaded());
    ASSERT_EQ(dialog, OpenBrowser());
    ASSERT_EQ(1u, Questions().Recorded().size());
    const RecordedQuestion& question = Questions().Recorded()[0];
    EXPECT_EQ(648, question.textId);
    const size_t named = question.text.find(missing);
    EXPECT_NE(std::string::npos, named) << question.text;
    EXPECT_NE(std::string::npos, question.text.find("B:", named + missing.size())) << question.text;
    EXPECT_EQ("B:", Str(dialog->StartPath()));
    EXPECT_EQ("B:", Str(dialog->GetEditTextById(kBrowserStartEditId)));
    EXPECT_EQ("B:", Str(run.startPath)) << "the caller's start path follows";
    EXPECT_EQ((std::vector<std::string>{"S ", "D SUB", "F SUB\\R.TXT"}), ShownRows(*dialog));
}

// When the default root cannot be read either, the browser closes with
// no result: at once when it started there, after the report otherwise.
TEST_F(BrowserLoaderTaskTest, AnUnreadableDefaultRootClosesTheBrowserWithoutAResult) {
    ASSERT_NE(nullptr, defaultRoot.Make({""}));
    struct Case {
        const char* what;
        std::string start;
        size_t reports;
    };
    const Case cases[] = {
        {"started at the default root", "B:", 0},
        {"moved there from a missing directory", scratch + "\\MISSING", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Questions().Reset();
        if (c.reports) Questions().ExpectText(QuestionKind::Message, "MISSING", 1);
        run.done = false;
        run.start = c.start;
        run.kind = kBrowseForDirectoryKind;
        CreateTask(BrowserTask, &run, kTaskOrdinary);
        ASSERT_TRUE(SettleUntil([&] { return run.done; }));
        EXPECT_EQ(nullptr, OpenBrowser());
        EXPECT_EQ("", Str(run.result));
        EXPECT_EQ(c.reports, Questions().Recorded().size());
        EXPECT_TRUE(SettleUntil([] { return TaskCount() <= 1; })) << "the loader ended";
        run.startPath.Release();
        run.result.Release();
    }
    run.startPath.InitCStr("");
    run.result.InitCStr("");
}

// The dialog closed while the loader reads: the loader ends at its next
// listing and the caller gets no result.
TEST_F(BrowserLoaderTaskTest, ClosingTheDialogEndsTheLoader) {
    const std::string sample = MakeSampleTree();
    const int tasksBefore = TaskCount();
    g_PauseAt = "\\A-B";
    DirectoryBrowserDialog* dialog = Open(sample, -1);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(SettleUntil([] { return g_Paused; }));
    Close(dialog);
    EXPECT_TRUE(SettleUntil([&] { return run.done; }));
    EXPECT_EQ(nullptr, OpenBrowser());
    g_GoOn = true;
    EXPECT_TRUE(SettleUntil([&] { return TaskCount() == tasksBefore; })) << "the loader ended";
    EXPECT_EQ("", Str(run.result));
}

}  // namespace
