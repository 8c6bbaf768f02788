# Clicks, drags and drops on the window, its entry menu and options menu.
set(MAIN_MENU_COMMANDS_SOURCES
  commands/main_menu_events.cpp
  commands/main_menu_drops.cpp
  commands/main_menu_entry_menu.cpp
  commands/main_menu_options_menu.cpp
  commands/main_menu_option_lines.cpp
  commands/main_menu_cells.cpp
  commands/main_menu_command_neighbours.cpp)
