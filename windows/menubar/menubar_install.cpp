/*
 * Connects file windows to this menu code by filling the rebuild and command hooks of
 * g_FileWindowWork.
 */
#include "windows/menubar/menubar_install.h"

#include "windows/filewindow/file_window_work.h"
#include "windows/menubar/file_window_menus.h"
#include "windows/menubar/menu_commands.h"

void InstallWindowMenus() {
    g_FileWindowWork.rebuildMenus = RebuildFileWindowMenus;
    g_FileWindowWork.menuCommand = RunFileWindowMenuCommand;
}
