# The tree window: menus, caption texts, commands, drops, options and the list of tree windows.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tree_cascade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_captions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_command_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_drops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_path_gone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_window_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_window_services.cpp
)
