#include "menus/main_menu/window/main_menu_window.h"

void MainMenuWindow::StepAutoHide() {}
void MainMenuWindow::OnCursorMove(int32_t, int32_t) {}
bool MainMenuWindow::IsSlidAway() const { return false; }
