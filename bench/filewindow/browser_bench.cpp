/*
 * Opens a directory browser in a task of its own and drives it from the calling task, which pumps
 * messages and yields until the tree is loaded. Both sides share one BrowserRun: the task lends
 * its strings to the dialog and sets the done flag at the end, while the caller finds the dialog
 * through the global window list. Filter texts are then fed in as edit events and timed, the tree
 * is walked once more without a dialog, and a cancel event ends the task before the shared strings
 * are released.
 */
#include "bench/filewindow/browser_bench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/filewindow/bench_waits.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/rc_string.h"
#include "ui/fields/edit_field.h"
#include "ui/window/window_list.h"
#include "windows/browser/browser_items.h"
#include "windows/browser/browser_option.h"
#include "windows/browser/browser_walk.h"
#include "windows/browser/directory_browser_dialog.h"

namespace {

// Also the key by which FindBrowser recognises the dialog, so no other listed window may bear this
// title.
constexpr char kTitle[] = "Browser bench";
// Everything is listed: directories, containers and files.
constexpr int32_t kListEverything = -1;

// Lives on BenchBrowser's stack while the request holds pointers into it, so it must stay there
// until the task is done.
struct BrowserRun {
    RcString startPath;
    RcString result;
    int32_t pathKind = kListEverything;
    // If this is set before the dialog has loaded, the opening failed; after the cancel it tells
    // that the strings may be released.
    bool done = false;
};

void BrowserTask(void* argument) {
    auto* run = static_cast<BrowserRun*>(argument);
    DirectoryBrowserRequest request = {&run->startPath, &run->result, &run->pathKind, {}, {}, nullptr};
    request.maskText.InitCStr("");
    request.title.InitCStr(kTitle);
    // BenchBrowser counts on this expression lasting as long as the dialog is in use, since done
    // is set right after it.
    new DirectoryBrowserDialog(request);
    request.maskText.Release();
    request.title.Release();
    run->done = true;
}

DirectoryBrowserDialog* FindBrowser() {
    // The list is a ring whose head is no window, so reaching the head again means that no title
    // matched.
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
        if (link->window->GetTitle().EqualsCStr(kTitle)) return static_cast<DirectoryBrowserDialog*>(link->window);
    return nullptr;
}

// The filter edit takes a text as a keystroke leaves it, and the dialog
// narrows its rows; timed until the rows are drawn.
double TypeFilter(DirectoryBrowserDialog* dialog, const char* text, int32_t* shown) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    RcString typed;
    typed.InitCStr(text);
    dialog->Lock().Lock();
    // The event is sent by hand after the text is set, both under the dialog's lock. The messages
    // are dispatched only after the unlock, yet inside the measured time.
    dialog->SetEditTextById(kBrowserFilterEditId, typed);
    dialog->OnEvent(ControlEvent{kEditTextChanged, 0, kBrowserFilterEditId, kEditEventCode});
    dialog->Lock().Unlock();
    typed.Release();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    *shown = dialog->ShownCount();
    return MillisecondsSince(start);
}

// The keystrokes of one series, each with its time and the rows shown.
void TimeSeries(DirectoryBrowserDialog* dialog, const char* what, const std::vector<const char*>& texts) {
    double total = 0;
    double longest = 0;
    for (const char* text : texts) {
        int32_t shown = 0;
        const double ms = TypeFilter(dialog, text, &shown);
        total += ms;
        longest = std::max(longest, ms);
        printf("browser keystroke %-9s \"%s\": %8.2f ms, %7d rows shown\n", what, text, ms, shown);
    }
    printf("browser keystrokes %-8s: %8.2f ms on average, %8.2f ms at most\n", what, total / double(texts.size()),
           longest);
}

// The walk alone, without the dialog, its task and the sorting: what
// reading the tree costs.
void TimeBareWalk(const std::string& folder) {
    BrowserWalkRequest request = {};
    request.startPath.InitBuffer(folder.data(), int32_t(folder.size()));
    request.listDirectories = request.listFiles = request.listContainers = true;
    SortedVector rows;
    rows.Init(0, CompareBrowserItems, kBrowserItemsByKey);
    bool restart = false;
    BrowserWalkCounts counts;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    WalkBrowserTree(request, &rows, &restart, &counts);
    const double walkMs = MillisecondsSince(start);
    // The clock starts afresh, so the ranking and sorting are not counted in the walk.
    QueryPerformanceCounter(&start);
    RankAndSortBrowserItems(&rows);
    const double sortMs = MillisecondsSince(start);
    printf("browser walk alone %7d rows %7d listings %10.1f ms, ranked and sorted in %8.1f ms\n", rows.count,
           counts.listingsRead, walkMs, sortMs);
    ClearBrowserItems(&rows);
    request.startPath.Release();
}

}  // namespace

bool BenchBrowser(const std::string& folder) {
    WriteDirectoriesOnlyOption(false);
    BrowserRun run;
    run.startPath.InitBuffer(folder.data(), int32_t(folder.size()));
    run.result.InitCStr("");
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    CreateTask(BrowserTask, &run, kTaskOrdinary);
    DirectoryBrowserDialog* dialog = nullptr;
    // The wait also ends when the task finishes early, so a dialog that never loads does not hold
    // the bench until the give-up time.
    const bool loaded = RunUntil([&] {
        dialog = FindBrowser();
        return run.done || (dialog && dialog->IsLoaded());
    });
    const double loadedMs = MillisecondsSince(start);
    if (!loaded || !dialog || run.done) {
        fprintf(stderr, "filewindow_bench: the browser on %s did not load\n", folder.c_str());
        run.startPath.Release();
        run.result.Release();
        return false;
    }
    printf("browser %-24s %7d rows %10.1f ms until loaded\n", folder.c_str(), dialog->ShownCount(), loadedMs);
    TimeSeries(dialog, "prefix", {"W", "WI", "WIN", "WIN0", "WIN00", "WIN001", "WIN0012"});
    // Continues from the last prefix, "WIN0012", one letter shorter each time; the closing empty
    // text brings all rows back before the wildcards.
    TimeSeries(dialog, "back", {"WIN001", "WIN00", "WIN0", "WIN", "WI", "W", ""});
    TimeSeries(dialog, "wildcard", {"*.TXT", "*1?.DAT", "WIN*7.*", "*"});
    fflush(stdout);
    TimeBareWalk(folder);
    // The serial is taken now because the cancel may destroy the dialog; the lock is released only
    // if the window can still be found by it.
    const WindowSerialId id = dialog->GetId();
    dialog->Lock().Lock();
    dialog->OnEvent(ControlEvent{0, 0, kBrowserCancelId, 0});
    if (FindWindowBySerial(id)) dialog->Lock().Unlock();
    RunUntil([&] { return run.done; });
    run.startPath.Release();
    run.result.Release();
    return true;
}
