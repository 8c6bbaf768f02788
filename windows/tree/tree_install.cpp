#include "windows/tree/tree_install.h"

#include "windows/tree/directory/tree_directory_install.h"
#include "windows/tree/directory/tree_directory_window.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/window/tree_window.h"
#include "windows/tree/window/tree_window_list.h"

void InstallTreeWindows() { InstallTreeDirectoryWindows(); }
