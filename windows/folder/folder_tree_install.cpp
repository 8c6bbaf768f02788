#include "windows/folder/folder_tree_install.h"

void InstallFolderTreeWindows() {}
