#include "windows/menubar/menubar_install.h"

void InstallWindowMenus() {}
