# The tree list control: rows, boxes, expansion, keys and the caption band.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/path_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_caption_band.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_list_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_list_expansion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_list_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_row_box.cpp
)
