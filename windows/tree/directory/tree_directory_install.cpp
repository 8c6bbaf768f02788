#include "windows/tree/directory/tree_directory_install.h"

void InstallTreeDirectoryWindows() {}
