#include "windows/tree/directory/tree_directory_install.h"

#include "windows/description/description_sizes.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/tree/directory/tree_directory_window.h"

namespace {

// The factory before this one: it builds the other types.
WindowBase* (*g_BuildOtherTypes)(const WindowDescription& description) = nullptr;

WindowBase* BuildWindow(const WindowDescription& description) {
    if (description.type == kTreeDirectoryWindow) return new TreeDirectoryWindow(description);
    return g_BuildOtherTypes ? g_BuildOtherTypes(description) : nullptr;
}

}  // namespace

void InstallTreeDirectoryWindows() {
    // Installing twice must not make the factory call itself.
    if (g_FileWindowWork.createWindow == BuildWindow) return;
    g_BuildOtherTypes = g_FileWindowWork.createWindow;
    g_FileWindowWork.createWindow = BuildWindow;
}
