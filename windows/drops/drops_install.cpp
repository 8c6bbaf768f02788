/*
 * Makes DropOnFileWindow the drop handler in g_FileWindowWork.
 */
#include "windows/drops/drops_install.h"

#include "windows/drops/file_window_drops.h"
#include "windows/filewindow/file_window_work.h"

void InstallWindowDrops() { g_FileWindowWork.drop = DropOnFileWindow; }
