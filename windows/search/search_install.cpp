#include "windows/search/search_install.h"

#include "windows/description/window_description.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/recursive/recursive_file_window.h"
#include "windows/search/search_result_window.h"

namespace {

// A description without its found list (a saved section whose list this
// run no longer has) shows everything below the path.
WindowBase* BuildSearchResultWindow(const WindowDescription& description) {
    if (description.entries)
        return new SearchResultWindow(description, static_cast<SortedVector*>(description.entries));
    WindowDescription everything(description);
    everything.type = kMultiDirectoryWindow;
    return new MultiDirectoryWindow(everything);
}

}  // namespace

void InstallSearchResultWindows() { SetFileWindowBuilder(kSearchResultWindow, BuildSearchResultWindow); }
