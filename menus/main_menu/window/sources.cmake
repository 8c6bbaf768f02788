# The window, its forms, menus, drive buttons and cells, and its start.
set(MAIN_MENU_WINDOW_SOURCES
  window/main_menu_window.cpp)
