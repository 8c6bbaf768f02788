#include "windows/selection/file_dialogs_install.h"

void InstallFileDialogs() {}
