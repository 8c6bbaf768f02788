#include "menus/main_menu/window/main_menu_window.h"
#include "ui/ui_upcalls.h"

// The window's menu bar and the hidden main window's system menu.

void MainMenuWindow::CreateOtherForms() {}

void MainMenuWindow::FreeMenus() {}

void MainMenuWindow::BuildSystemMenuEntries(HMENU) {}

void MainMenuWindow::BuildMenus() {}

const Command* MainMenuWindow::MenuBarEntryCommand(int32_t) const { return nullptr; }

const Command* MainMenuWindow::TaskbarEntryCommand(int32_t) const { return nullptr; }

void MainMenuWindow::SwitchForm(MainMenuForm) {}
