#include "windows/placement/placement_install.h"

void InstallPlacement() {}
