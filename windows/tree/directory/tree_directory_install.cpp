/*
 * Registers the builder for kTreeDirectoryWindow, which makes a new TreeDirectoryWindow from the
 * description it is given; install before such windows are opened.
 */
#include "windows/tree/directory/tree_directory_install.h"

#include "windows/description/description_sizes.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/tree/directory/tree_directory_window.h"

namespace {

WindowBase* BuildWindow(const WindowDescription& description) { return new TreeDirectoryWindow(description); }

}  // namespace

void InstallTreeDirectoryWindows() { SetFileWindowBuilder(kTreeDirectoryWindow, BuildWindow); }
