#include "menus/main_menu/window/main_menu_window.h"

int MainMenuWindow::OnEvent(const ControlEvent&) { return 0; }
