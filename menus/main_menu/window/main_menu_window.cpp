#include "menus/main_menu/window/main_menu_window.h"

MainMenuWindow* g_MainMenuWindow = nullptr;
