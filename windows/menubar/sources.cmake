# The file windows' menu bar, its path and settings-set menus and its commands.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/menubar_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/column_layout_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_window_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_menu_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_set_menu.cpp
)
