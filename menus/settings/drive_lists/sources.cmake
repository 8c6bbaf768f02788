# The drive-set lists, the recent-directory list and the colour chooser of
# the options dialog's last three pages.
set(OPTIONS_DRIVE_LISTS_SOURCES
  drive_lists/drive_set_rows.cpp
  drive_lists/recent_directory_edit.cpp
  drive_lists/colour_chooser.cpp
  drive_lists/drive_lists.cpp
  drive_lists/drive_set_pages.cpp
  drive_lists/options_drive_values.cpp)
