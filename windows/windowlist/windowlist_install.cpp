#include "windows/windowlist/windowlist_install.h"

void InstallWindowList() {}
