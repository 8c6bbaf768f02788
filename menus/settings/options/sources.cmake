# The dialog, its first four pages, OK's checks and the applying of the
# settings.
set(OPTIONS_DIALOG_SOURCES
  options/options_dialog.cpp
  options/options_apply.cpp)
