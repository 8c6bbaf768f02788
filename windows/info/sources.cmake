# The window information text.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/window_information.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_info_text.cpp
)
