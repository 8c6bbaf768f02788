#include "app/dragdrop/start/start_install.h"

void InstallDragStart() {}
