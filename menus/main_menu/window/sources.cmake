# The window, its forms, menus, drive buttons and cells, and its start.
set(MAIN_MENU_WINDOW_SOURCES
  window/main_menu_window.cpp
  window/main_menu_geometry.cpp
  window/main_menu_controls.cpp
  window/main_menu_layout.cpp
  window/main_menu_drives.cpp
  window/main_menu_menus.cpp
  window/main_menu_forms.cpp)
