#include "windows/items/items_install.h"

void InstallItemCommands() {}
