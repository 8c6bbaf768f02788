#include "menus/main_menu/window/main_menu_window.h"

int MainMenuWindow::DockAppBar() { return 0; }
void MainMenuWindow::UndockAppBar(intptr_t, intptr_t) {}
void MainMenuWindow::UpdateAppBar() {}
void MainMenuWindow::OnAppBarNotice(WPARAM, LPARAM) {}
