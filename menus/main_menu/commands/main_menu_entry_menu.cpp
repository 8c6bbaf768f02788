#include "menus/main_menu/window/main_menu_window.h"

void MainMenuWindow::ShowEntryMenu(int32_t) {}
