#include "windows/folder/folder_tree_install.h"

#include "foundation/containers/counted_list.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/folder/folder_tree_window.h"

namespace {

// Without its seven texts (a restored section whose list is not of this
// run) no window opens: the factory reports the failure.
WindowBase* BuildFolderTree(const WindowDescription& description) {
    if (!description.entries) return nullptr;
    return new FolderTreeWindow(description, static_cast<CountedList*>(description.entries));
}

}  // namespace

void InstallFolderTreeWindows() { SetFileWindowBuilder(kFolderTreeWindow, BuildFolderTree); }
