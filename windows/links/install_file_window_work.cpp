/*
 * Runs the installers of the file windows' parts one after another, from item commands, menus,
 * drops and keys through placement and the window list to the tree, dialog, recursive,
 * search-result and folder-tree windows. It keeps no state and looks at no result.
 */
#include "windows/links/install_file_window_work.h"

#include "windows/items/items_install.h"
#include "windows/menubar/menubar_install.h"
#include "windows/drops/drops_install.h"
#include "windows/keys/keys_install.h"
#include "windows/placement/placement_install.h"
#include "windows/windowlist/windowlist_install.h"
#include "windows/tree/tree_install.h"
#include "windows/selection/file_dialogs_install.h"
#include "windows/recursive/recursive_install.h"
#include "windows/search/search_install.h"
#include "windows/folder/folder_tree_install.h"

void InstallFileWindowWork() {
    InstallItemCommands();
    InstallWindowMenus();
    InstallWindowDrops();
    InstallWindowKeys();
    InstallPlacement();
    InstallWindowList();
    InstallTreeWindows();
    InstallFileDialogs();
    InstallRecursiveWindows();
    InstallSearchResultWindows();
    InstallFolderTreeWindows();
}
