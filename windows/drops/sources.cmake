# What a file window does with what is dropped on it.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/drop_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_window_drops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drops_install.cpp
)
