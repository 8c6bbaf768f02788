# The search-result window and its list of found directories.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/found_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/found_path_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_result_window.cpp
)
