/*
 * Enters the tree windows in tables and hooks shared with the rest of the program. Nothing is
 * built or listed at install time: the functions are just stored, so the window list exists from
 * the module's start function until its finish function destroys it.
 */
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

WindowBase* BuildTreeWindow(const WindowDescription& description) { return new TreeWindow(description); }

void StartTreeWindows() { CreateTreeWindowList(); }
void FinishTreeWindows() { DestroyTreeWindowList(); }

}  // namespace

void InstallTreeWindows() {
    SetFileWindowBuilder(kTreeOnlyType, BuildTreeWindow);
    InstallTreeDirectoryWindows();
    // From here on the window cycle can ask for the tree windows' ids.
    g_FileWindowWork.collectCycleWindowIds = CollectTreeWindowIds;
    g_AppModules[kTreeWindowsModule] = AppModule{"tree windows", StartTreeWindows, FinishTreeWindows};
    g_ContainerReleaseHooks.releasePathInTreeWindows = NotifyTreeWindowsPathGone;
}
