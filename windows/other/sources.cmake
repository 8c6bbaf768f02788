# The other window's path and the operand texts.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/other_window_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/other_window_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operand_texts.cpp
)
