#include "windows/info/window_information.h"

void ShowWindowInformation(FileWindow&) {}
