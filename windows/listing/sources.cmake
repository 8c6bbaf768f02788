# The listing text and drop-file block of a file window's entries.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/listing_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listing_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drop_files.cpp
)
