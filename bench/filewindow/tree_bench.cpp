/*
 * Opens a window that holds just a directory tree, loads a folder into it and times two moments:
 * when no directory is left pending and when no row is left undetermined. The window class is
 * owner, host and navigator to the tree at once, mostly with empty callbacks. The timing function
 * loads the tree under the window's lock, releases the lock, then waits on the tree's two
 * counters, prints the result and deletes the window.
 */
#include "bench/filewindow/tree_bench.h"

#include <windows.h>

#include <cstdio>

#include "bench/filewindow/bench_waits.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "windows/holder/directory_holder.h"
#include "windows/tree/model/tree_part.h"

namespace {

// A window holding nothing but the tree.
class BenchTreeWindow : public WindowBase, public PathNavigator, public TreeHost {
public:
    explicit BenchTreeWindow(const WindowDescription& description)
        : WindowBase(40, 40, 320, 480, nullptr, 0, kIconDialog, kNoHelpContext, -1),
          holder_(this, this),
          tree_(this, description) {
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
    void GoToPath(const RcString&) override {}
    WindowBase& HostWindow() override { return *this; }
    DirectoryHolder& HostHolder() override { return holder_; }
    int32_t HostWindowType() const override { return kTreeOnlyType; }
    void OpenPath(const RcString&, int32_t, const RcString&) override {}
    int CloseView() override {
        tree_.ReleaseAll();
        return 1;
    }
    void OnPathGone(const RcString&) override {}
    int AfterNestedDialog(intptr_t) override { return 0; }
    TreePart& Tree() { return tree_; }

private:
    DirectoryHolder holder_;
    TreePart tree_;
};

}  // namespace

bool BenchTreeExpansion(const std::string& folder) {
    RcString path;
    path.InitBuffer(folder.data(), int32_t(folder.size()));
    WindowDescription description(kTreeOnlyType, path, kNoWindowPosition, kNoWindowPosition, 1);
    path.Release();
    LARGE_INTEGER start;
    // The clock starts before the window is built, so both times include its construction and the
    // load.
    QueryPerformanceCounter(&start);
    auto* window = new BenchTreeWindow(description);
    // The serial is taken while the window surely exists; the last step looks it up, so the
    // pointer is used for deletion only if the window is still listed.
    const WindowSerialId id = window->GetId();
    TreePart& tree = window->Tree();
    window->Lock().Lock();
    const bool loaded = tree.LoadTree(description);
    window->Lock().Unlock();
    if (!loaded) {
        fprintf(stderr, "filewindow_bench: no tree on %s\n", folder.c_str());
        window->Delete(1);
        return false;
    }
    const bool expanded = RunUntil([&] { return tree.pendingCount == 0; });
    const double expandedMs = MillisecondsSince(start);
    // One row is left out of the printed count: 501 rows print as 500 directories.
    const int32_t rows = tree.NodeCount();
    // The second wait runs only if the first one succeeded. Its time is measured from the same
    // start, so it contains the expansion time.
    const bool settled = expanded && RunUntil([&] { return tree.undeterminedCount == 0; });
    const double settledMs = MillisecondsSince(start);
    if (expanded)
        printf("tree \"*\" %-22s %7d directories %10.1f ms until fully expanded, %10.1f ms until every box is "
               "settled\n",
               folder.c_str(), rows - 1, expandedMs, settledMs);
    else
        fprintf(stderr, "filewindow_bench: the tree on %s did not finish\n", folder.c_str());
    fflush(stdout);
    if (FindWindowBySerial(id) == window) window->Delete(1);
    return expanded && settled;
}
