# The file-selection dialog, its two lists and the list of open dialogs.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/file_dialogs_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_selection_listing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_selection_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_selection_release.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selection_row_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_selection_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_selection_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selection_path_rules.cpp
)
