#include "app/dragdrop/target/target_install.h"

void InstallDropTargets() {}
