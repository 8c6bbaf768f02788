# The tree-with-directory window: the coupling of tree and pane, the splitter, commands and drops.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tree_directory_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_directory_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_directory_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_directory_coupling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_directory_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_directory_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_directory_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_directory_browse.cpp
)
