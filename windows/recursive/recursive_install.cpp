/*
 * Connects the window factory to multi-directory windows: the install call registers a builder,
 * which creates one on the heap for each description it is given.
 */
#include "windows/recursive/recursive_install.h"

#include "windows/description/description_sizes.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/recursive/recursive_file_window.h"

namespace {

WindowBase* BuildMultiDirectoryWindow(const WindowDescription& description) {
    return new MultiDirectoryWindow(description);
}

}  // namespace

void InstallRecursiveWindows() { SetFileWindowBuilder(kMultiDirectoryWindow, BuildMultiDirectoryWindow); }
