#include "windows/recursive/recursive_install.h"

void InstallRecursiveWindows() {}
