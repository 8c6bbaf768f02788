#include "app/shell/shell_install.h"

void InstallShellNamespace() {}
