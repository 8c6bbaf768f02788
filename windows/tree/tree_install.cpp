#include "windows/tree/tree_install.h"

#include "app/startup/start_entries.h"
#include "fs/listing/in_use_marking.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/tree/directory/tree_directory_install.h"
#include "windows/tree/window/tree_window.h"
#include "windows/tree/window/tree_window_list.h"

namespace {

// The slot of the tree windows among the program's modules, after the file
// windows'.
constexpr int kTreeWindowsModule = 8;

// The factory entry that was there before: it builds the other types.
WindowBase* (*g_CreateOtherWindow)(const WindowDescription& description) = nullptr;
// The factory entry the last install left; installing again over it would
// make the chain call itself.
WindowBase* (*g_InstalledFactory)(const WindowDescription& description) = nullptr;

WindowBase* CreateTreeOrOtherWindow(const WindowDescription& description) {
    if (description.type == kTreeOnlyType) return new TreeWindow(description);
    return g_CreateOtherWindow ? g_CreateOtherWindow(description) : nullptr;
}

void StartTreeWindows() { CreateTreeWindowList(); }
void FinishTreeWindows() { DestroyTreeWindowList(); }

}  // namespace

void InstallTreeWindows() {
    if (g_FileWindowWork.createWindow != g_InstalledFactory) {
        g_CreateOtherWindow = g_FileWindowWork.createWindow;
        g_FileWindowWork.createWindow = CreateTreeOrOtherWindow;
        InstallTreeDirectoryWindows();
        g_InstalledFactory = g_FileWindowWork.createWindow;
    }
    g_FileWindowWork.collectCycleWindowIds = CollectTreeWindowIds;
    g_AppModules[kTreeWindowsModule] = AppModule{"tree windows", StartTreeWindows, FinishTreeWindows};
    g_ContainerReleaseHooks.releasePathInTreeWindows = NotifyTreeWindowsPathGone;
}
