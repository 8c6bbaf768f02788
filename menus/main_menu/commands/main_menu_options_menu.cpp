#include "menus/main_menu/window/main_menu_window.h"

void MainMenuWindow::ShowOptionsMenu() {}
bool MainMenuWindow::ApplyOptions(uint32_t) { return false; }
