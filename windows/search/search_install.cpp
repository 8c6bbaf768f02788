#include "windows/search/search_install.h"

void InstallSearchResultWindows() {}
