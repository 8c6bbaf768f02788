# The directory browser: its dialog, list and filter edit, its rows and the
# loader task that reads the tree.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/browser_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browser_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browser_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory_browser_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory_tree_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browser_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browser_option.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browser_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory_browser_dialog.cpp
)
