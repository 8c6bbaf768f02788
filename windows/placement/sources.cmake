# Where new windows go, the remembered positions, the window at a screen side and the re-layout after drive changes.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/placement_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/placement_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/placement_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/placement_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/place_new_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/relayout_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/relayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_side.cpp
)
