#include "app/dragdrop/windows/window_drags_install.h"

void InstallWindowDrags() {}
