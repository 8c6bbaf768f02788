# The windows that list the files of a whole directory tree.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/directory_walk_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multi_directory_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recursive_file_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recursive_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recursive_window_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recursive_window_marks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/walk_listing_reads.cpp
)
