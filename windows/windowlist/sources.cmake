# The window-list dialog.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/windowlist_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_list_dialog.cpp
)
