# The directory tree's model: nodes, loading, opening and closing, listing events and the background task.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tree_node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_part_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_background.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_listing_reads.cpp
)
