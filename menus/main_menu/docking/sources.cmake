# Docking at a screen edge as an application bar, and auto-hide.
set(MAIN_MENU_DOCKING_SOURCES
  docking/main_menu_docking.cpp
  docking/main_menu_auto_hide.cpp
  docking/auto_hide_step.cpp
  docking/app_bar_geometry.cpp
  docking/app_bar_shell.cpp)
