#include "windows/drops/drops_install.h"

void InstallWindowDrops() {}
