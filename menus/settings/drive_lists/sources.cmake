# The drive-set lists, the recent-directory list and the colour chooser of
# the options dialog's last three pages.
set(OPTIONS_DRIVE_LISTS_SOURCES
  drive_lists/drive_set_pages.cpp)
