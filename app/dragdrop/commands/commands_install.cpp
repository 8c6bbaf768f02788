#include "app/dragdrop/commands/commands_install.h"

void InstallDropCommands() {}
