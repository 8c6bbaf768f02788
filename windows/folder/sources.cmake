# The folder tree window of the Create Shortcut command.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/folder_tree_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_tree_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_tree_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_tree_shortcuts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_tree_window.cpp
)
