#include "menus/main_menu/window/main_menu_window.h"

void MainMenuWindow::OnDrop(DragItem*) {}
void MainMenuWindow::InsertNodesAt(int32_t, CountedList*) {}
void MainMenuWindow::DragEntry(int32_t) {}
