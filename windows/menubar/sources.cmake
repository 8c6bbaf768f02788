# The file windows' menu bar, its path and settings-set menus and its commands.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/menubar_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_actions.cpp
)
