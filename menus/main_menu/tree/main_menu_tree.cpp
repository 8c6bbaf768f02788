#include "menus/main_menu/tree/main_menu_tree.h"

MainMenuTree* g_MainMenuTree = nullptr;
