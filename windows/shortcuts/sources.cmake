# The shortcut-creation dialog and the shell shortcut entries it calls.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/shell_link_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shortcut_list_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shortcut_names.cpp
)
