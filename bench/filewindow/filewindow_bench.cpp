// Directory windows on large host folders: how long each thing a user does
// takes as the folder grows. For every folder named on the command line it
// opens a directory window through the factory and times, with the window
// drawn after each step: the open until the rows show, a sort by each
// column header, End and scrolling by rows and by pages, inverting the
// marks, a reload through a filter that hides half the files, and 10,000
// files added as listing events. Prints a line per step after each
// folder, then a table with the growth from each folder to the next and,
// where the caller measured `velfs ls` of a folder, the open against it.
//
//   filewindow_bench.exe [--runs N] [--tree TREE]... [--browser TREE]... [--multi TREE]... FOLDER [VELFS_LS_SECONDS|-] [FOLDER [SECONDS|-]]...
//
// Each --tree names a host tree of directories on which a directory tree
// is opened and timed until fully expanded (tree_bench.h); each --browser
// a host tree on which the directory browser is opened and timed until
// loaded and per keystroke (browser_bench.h); each --multi a host tree on
// which a multi-directory window is opened (the walk of the whole tree
// until the rows show) and timed as a directory window is (its headers
// include the relative path), without the additions.
// With --runs every folder is opened N times, each time read afresh, and
// the best time of each step counts. The folders hold files F0000000.xxx upward; every odd-numbered one is a
// .TMP file, which the filter hides. Runs under Wine on a display.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "bench/filewindow/browser_bench.h"
#include "bench/filewindow/tree_bench.h"
#include "ui/drawing/bitmap_strip.h"
#include "windows/columns/sort_keys.h"
#include "foundation/config/config_store.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/name_lists.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/rc_string.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/file_system_layer.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/input/key_routing.h"
#include "ui/lists/list_box.h"
#include "ui/lists/list_keys.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"
#include "windows/columns/column_layout.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_hooks.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/recursive/recursive_install.h"

namespace {

constexpr int32_t kAddedEntries = 10000;
constexpr int32_t kScrolledRows = 1000;
constexpr int32_t kScrolledPages = 100;
// Steps that leave the window as they found it (or as the same step found
// it) run this often in a row, the best time counting: on a shared machine
// one run alone may wait for a processor.
constexpr int kStepRepeats = 3;
// The files the filter hides: every odd-numbered one.
const char kHiddenPattern[] = "*.TMP";

void NoWatcher(uint32_t) {}
void NoWatcherToStop() {}

class Stopwatch {
public:
    Stopwatch() {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&start_);
    }
    double Milliseconds() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) /
               static_cast<double>(frequency_.QuadPart);
    }

private:
    LARGE_INTEGER frequency_, start_;
};

// Dispatches the queued messages, the paints among them; false when none.
bool DispatchQueuedMessages() {
    MSG message;
    bool any = false;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
        any = true;
    }
    return any;
}

// Until the window is drawn and the tasks its steps started are done.
void Settle() {
    constexpr int kRounds = 50;
    constexpr int kTurnsPerRound = 20;
    for (int round = 0; round < kRounds; ++round) {
        const bool dispatched = DispatchQueuedMessages();
        for (int turn = 0; turn < kTurnsPerRound; ++turn) YieldTask();
        if (!dispatched && TaskCount() <= 1) return;
    }
}

RcString MakeString(const std::string& text) {
    RcString string;
    string.InitBuffer(text.data(), int32_t(text.size()));
    return string;
}

struct StepTime {
    std::string step;
    double ms;
};

struct FolderRun {
    std::string folder;
    int32_t windowType = kDirectoryWindow;
    int32_t files = 0;
    int32_t directories = 0;
    double velfsLsSeconds = -1;  // not measured
    std::vector<StepTime> steps;
    bool failed = false;
};

class FolderBench {
public:
    explicit FolderBench(FolderRun* run) : run_(run) {}

    bool Run() {
        if (!Open()) return false;
        // A multi-directory window's headers include its relative path.
        SortByEachHeader();
        Scroll();
        InvertMarks();
        ReloadThroughFilter();
        // A multi-directory window's rows come from many listings: the
        // additions to one listing tell nothing new there.
        if (run_->windowType == kDirectoryWindow) AddEntriesAsEvents();
        Close();
        return !run_->failed;
    }

private:
    void Note(const std::string& step, double ms) { run_->steps.push_back({step, ms}); }
    // The best time of kStepRepeats runs of the step, each until drawn.
    template <typename Step>
    static double BestOf(Step step) {
        double best = 0;
        for (int i = 0; i < kStepRepeats; ++i) {
            Stopwatch watch;
            step();
            Settle();
            const double ms = watch.Milliseconds();
            if (i == 0 || ms < best) best = ms;
        }
        return best;
    }
    void Fail(const std::string& why) {
        fprintf(stderr, "filewindow_bench: %s: %s\n", run_->folder.c_str(), why.c_str());
        run_->failed = true;
    }

    FileWindow* Window() const { return FindFileWindowBySerial(id_); }
    ListBox* List() const { return Window()->GetEntryList(); }
    // The window's options as its own dialogs change them.
    WindowDescription& Options() const { return const_cast<WindowDescription&>(Window()->GetDescription()); }

    bool Open() {
        int32_t result = 0;
        Stopwatch watch;
        {
            AutoString path(MakeString(run_->folder));
            auto* description =
                new WindowDescription(run_->windowType, path, kNoWindowPosition, kNoWindowPosition, 1);
            description->doneFlag = &result;
            OpenFileWindow(description, kCreateNever);
        }
        Settle();
        const double ms = watch.Milliseconds();
        if (result != 1 || FileWindowCount() != 1) {
            Fail("the window did not open");
            return false;
        }
        id_ = g_NewestFileWindow;
        run_->files = Window()->GetEntryCount();
        run_->directories = int32_t(Window()->GetCounters().directories);
        if (List()->GetCount() != run_->files) Fail("the list does not hold every row");
        Note("open until shown", ms);
        return true;
    }

    // What a click on a header does: the window sorts by the column.
    void SortBy(int32_t columnCode) { Window()->SortByColumn(SortCriterionOfColumn(columnCode)); }

    void SortByEachHeader() {
        const uint32_t before = Options().filter.sortWords[0];
        const ColumnGeometry& columns = Window()->GetColumns();
        for (int32_t code = 0; code < kColumnCodeCount; ++code) {
            if (columns.x[code] == kColumnHidden) continue;
            if (SortCriterionOfColumn(code) == kNoSortCriterion) continue;
            // Clicks on one header sort up and down in turn.
            Note(std::string("sort by ") + ColumnName(code), BestOf([&] { SortBy(code); }));
        }
        Options().filter.sortWords[0] = before;
        Window()->Reload(SharedEmptyText());
        Settle();
    }

    void Keys(int32_t key, int32_t times) {
        for (int32_t i = 0; i < times; ++i) {
            List()->OnKey(key);
            Settle();
        }
    }

    void Scroll() {
        List()->SetCurrent(0, true);
        Settle();
        Stopwatch end;
        Keys(kKeyEnd, 1);
        Note("End", end.Milliseconds());
        if (List()->GetCurrent() != run_->files - 1) Fail("End did not reach the last row");
        const int32_t top = List()->GetTopItem();
        Stopwatch rows;
        Keys(WheelKey(-1), kScrolledRows);
        Note("1,000 rows up (wheel)", rows.Milliseconds());
        if (List()->GetTopItem() != top - kScrolledRows) Fail("the rows did not scroll");
        Stopwatch pages;
        Keys(WheelKey(-kWheelPage), kScrolledPages);
        Note("100 pages up (wheel)", pages.Milliseconds());
    }

    // An odd number of inversions: every row ends marked.
    void InvertMarks() {
        static_assert(kStepRepeats % 2 == 1, "the rows end marked");
        Note("invert marks", BestOf([&] { Window()->MarkAll(kInvertMarks); }));
        if (Window()->GetCounters().markedFiles != Window()->GetCounters().files) Fail("not every row was marked");
        Window()->MarkAll(0);
        Settle();
    }

    void ReloadThroughFilter() {
        NameLists& names = Options().filter.nameLists;
        names.exclude.Insert(NewStringFromCStr(kHiddenPattern));
        Note("reload, filter hiding half", BestOf([&] { Window()->Reload(SharedEmptyText()); }));
        if (Window()->GetHiddenCount() != run_->files / 2) Fail("the filter did not hide half the files");
        ResetNameLists(&names);
        Window()->Reload(SharedEmptyText());
        Settle();
    }

    // New .DAT files spread evenly among the folder's own: each follows
    // the folder's file of its number. The window shows its last rows, so
    // every addition lands above them and moves them down, whatever the
    // size of the folder.
    void AddEntriesAsEvents() {
        Keys(kKeyEnd, 1);
        DirListingCache* listing = Window()->GetListing();
        std::vector<DirEntry*> added;
        for (int32_t i = 0; i < kAddedEntries; ++i) {
            char name[32];
            wsprintfA(name, "F%07d_%05d.DAT", int32_t(int64_t(i) * run_->files / kAddedEntries), i);
            FileNameString entryName;
            entryName.InitCStr(name, listing->path.caseMode);
            auto* entry = new DirEntry(entryName);
            entryName.Release();
            entry->size = 1000 + i;
            entry->attributes = kEntryAttrArchive;
            added.push_back(entry);
        }
        const int32_t rowsBefore = Window()->GetEntryCount();
        Stopwatch watch;
        ApplyToEach(listing, kEventAdded, added);
        Settle();
        Note("10,000 additions above the view", watch.Milliseconds());
        if (Window()->GetEntryCount() != rowsBefore + kAddedEntries || List()->GetCount() != rowsBefore + kAddedEntries)
            Fail("the rows do not hold the additions");
        // The listing owns them now; its directory never held them.
        ApplyToEach(listing, kEventRemoved, added);
        Settle();
    }

    // One update of the listing, as the file-system layer makes it: an
    // event of the code for each entry.
    static void ApplyToEach(DirListingCache* listing, int32_t code, const std::vector<DirEntry*>& entries) {
        listing->BeginUpdate(nullptr);
        for (DirEntry* entry : entries) {
            ListingEvent event = {code, code == kEventRemoved ? entry : nullptr, code == kEventAdded ? entry : nullptr,
                                  listing};
            listing->ApplyEvent(&event, nullptr);
        }
        listing->EndUpdate(nullptr);
    }

    // The window goes, and with it the folder's listing, so that the next
    // open reads the folder again.
    void Close() {
        FileWindow* window = Window();
        if (!window) return;
        FileSystem* fileSystem = window->GetFileSystem();
        fileSystem->AddRef();
        window->Delete(1);
        Settle();
        fileSystem->Lock();
        fileSystem->DropUnusedListings();
        fileSystem->Unlock();
        fileSystem->ReleaseWhenIdle();
        Settle();
    }

    FolderRun* run_;
    WindowSerialId id_ = kNoWindow;
};

const StepTime* FindStep(const FolderRun& run, const std::string& step) {
    for (const StepTime& time : run.steps)
        if (time.step == step) return &time;
    return nullptr;
}

// The best time of each step over the runs of one folder; prints a line
// for each step.
bool BenchFolder(FolderRun* best, int runs) {
    for (int i = 0; i < runs; ++i) {
        FolderRun run;
        run.folder = best->folder;
        run.windowType = best->windowType;
        FolderBench bench(&run);
        if (!bench.Run()) return false;
        best->files = run.files;
        best->directories = run.directories;
        for (size_t step = 0; step < run.steps.size(); ++step) {
            if (step == best->steps.size())
                best->steps.push_back(run.steps[step]);
            else if (run.steps[step].ms < best->steps[step].ms)
                best->steps[step].ms = run.steps[step].ms;
        }
    }
    const char* where = best->windowType == kDirectoryWindow ? "" : " (multi-directory)";
    for (const StepTime& time : best->steps)
        printf("%-34s %7d files %5d dirs%s %10.1f ms\n", time.step.c_str(), best->files, best->directories, where,
               time.ms);
    fflush(stdout);
    return true;
}

// "25k" for 25,000 files.
std::string Thousands(int32_t files) { return std::to_string((files + 500) / 1000) + "k"; }

// How much a time grows per doubling of the files from one folder to
// another; 0 when either was not measured.
double GrowthPerDoubling(const FolderRun& from, const FolderRun& to, const std::string& step) {
    const StepTime* before = FindStep(from, step);
    const StepTime* after = FindStep(to, step);
    if (!before || !after || before->ms <= 0 || to.files <= from.files) return 0;
    const double doublings = std::log2(double(to.files) / double(from.files));
    return std::pow(after->ms / before->ms, 1.0 / doublings);
}

// The times by step and folder, the growth per doubling from each folder to
// the next and over all of them, and the open against velfs ls.
void PrintTable(const std::vector<FolderRun>& runs) {
    if (runs.empty()) return;
    constexpr int kRatioWidth = 9;
    printf("\n%-34s", "step (ms)");
    for (const FolderRun& run : runs) printf(" %9d", run.files);
    if (runs.size() > 1) {
        for (size_t i = 1; i < runs.size(); ++i)
            printf(" %*s", kRatioWidth, (Thousands(runs[i - 1].files) + "->" + Thousands(runs[i].files)).c_str());
        if (runs.size() > 2) printf(" %*s", kRatioWidth, "overall");
    }
    printf("\n");
    double steepest = 0;
    std::string steepestStep;
    for (const StepTime& first : runs[0].steps) {
        printf("%-34s", first.step.c_str());
        for (const FolderRun& run : runs) {
            const StepTime* time = FindStep(run, first.step);
            if (time)
                printf(" %9.1f", time->ms);
            else
                printf(" %9s", "-");
        }
        std::vector<double> growths;
        for (size_t i = 1; i < runs.size(); ++i) growths.push_back(GrowthPerDoubling(runs[i - 1], runs[i], first.step));
        if (runs.size() > 2) growths.push_back(GrowthPerDoubling(runs.front(), runs.back(), first.step));
        for (double growth : growths) printf(" %*.2f", kRatioWidth, growth);
        if (!growths.empty() && growths.back() > steepest) {
            steepest = growths.back();
            steepestStep = first.step;
        }
        printf("\n");
    }
    if (runs.size() > 1) {
        printf("(growth per doubling of the files from folder to folder%s; goal at most about 2.2)\n",
               runs.size() > 2 ? " and from the first to the last" : "");
        printf("steepest growth from the first folder to the last: %.2f per doubling, %s\n", steepest,
               steepestStep.c_str());
    }
    for (const FolderRun& run : runs) {
        const StepTime* open = FindStep(run, "open until shown");
        if (!open || run.velfsLsSeconds <= 0) continue;
        printf("%7d files: open %.1f ms, velfs ls %.1f ms, open / velfs ls %.2f (goal at most about 2)\n", run.files,
               open->ms, run.velfsLsSeconds * 1000.0, open->ms / (run.velfsLsSeconds * 1000.0));
    }
}

// A time in seconds as the script prints it ("0.290"), read with the
// calls every period system has: whole seconds, then up to six decimals.
double ParseSeconds(const char* text) {
    char* end = nullptr;
    double seconds = double(strtol(text, &end, 10));
    if (*end != '.') return seconds;
    double unit = 0.1;
    for (const char* digit = end + 1; *digit >= '0' && *digit <= '9' && unit > 1e-7; ++digit, unit /= 10)
        seconds += (*digit - '0') * unit;
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<FolderRun> runs;
    std::vector<std::string> trees;
    int repeats = 1;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--runs") == 0) {
        repeats = atoi(argv[2]) > 0 ? atoi(argv[2]) : 1;
        first = 3;
    }
    std::vector<std::string> browsed;
    std::vector<FolderRun> multis;
    while (first + 1 < argc && (strcmp(argv[first], "--tree") == 0 || strcmp(argv[first], "--browser") == 0 ||
                                strcmp(argv[first], "--multi") == 0)) {
        if (strcmp(argv[first], "--multi") == 0) {
            FolderRun run;
            run.folder = argv[first + 1];
            run.windowType = kMultiDirectoryWindow;
            multis.push_back(run);
        } else {
            (strcmp(argv[first], "--tree") == 0 ? trees : browsed).push_back(argv[first + 1]);
        }
        first += 2;
    }
    for (int i = first; i < argc; ++i) {
        FolderRun run;
        run.folder = argv[i];
        if (i + 1 < argc && (argv[i + 1][0] == '-' || (argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9'))) {
            if (strcmp(argv[i + 1], "-") != 0) run.velfsLsSeconds = ParseSeconds(argv[i + 1]);
            ++i;
        }
        runs.push_back(run);
    }
    if (runs.empty() && trees.empty() && browsed.empty() && multis.empty()) {
        fprintf(stderr,
                "usage: filewindow_bench [--runs N] [--tree TREE]... [--browser TREE]... [--multi TREE]... FOLDER "
                "[VELFS_LS_SECONDS|-]...\n");
        return 2;
    }
    InitMemory();
    ResetFoundationUpcalls();
    ResetUiUpcalls();
    StartTaskSystem();
    const UiOutsideNames names = {"VEL_MAIN_fwbench", "Velmora file-window bench",
                                  "Velmora file-window bench Start Semaphore", "VEL_ENDSESSION_fwbench"};
    if (!StartWindowing(names)) {
        fprintf(stderr, "filewindow_bench: no display for windows\n");
        return 1;
    }
    g_ProgramShown = true;
    // The rows' heights come with the bitmap strip, as at Velwin's start.
    if (!LoadBitmapStrip(GetModuleHandleA(nullptr), nullptr)) {
        fprintf(stderr, "filewindow_bench: the bitmap strip resource is missing\n");
        return 1;
    }
    BuildTextTable();
    CreateConfigStore();
    ComputeDialogMetrics();
    // Nothing changes the folders behind the windows' backs.
    g_FileSystemLayerHooks.startWatcher = NoWatcher;
    g_FileSystemLayerHooks.stopWatcher = NoWatcherToStop;
    InitFileSystemLayer();
    InitArchiveEngine();
    InstallFileWindows();
    InstallRecursiveWindows();
    CreateFileWindowList();

    int status = 0;
    for (FolderRun& run : runs)
        if (!BenchFolder(&run, repeats)) status = 1;
    PrintTable(runs);
    for (const std::string& tree : trees)
        if (!BenchTreeExpansion(tree)) status = 1;
    for (const std::string& tree : browsed)
        if (!BenchBrowser(tree)) status = 1;
    for (FolderRun& run : multis)
        if (!BenchFolder(&run, repeats)) status = 1;

    ShutdownFileSystemLayer();
    DestroyFileWindowList();
    FreeConfigStore();
    StopWindowing();
    StopTaskSystem();
    return status;
}
