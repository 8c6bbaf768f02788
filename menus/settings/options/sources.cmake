# The dialog, its first four pages, OK's checks and the applying of the
# settings.
set(OPTIONS_DIALOG_SOURCES
  options/options_dialog.cpp
  options/options_apply.cpp
  options/options_neighbours.cpp
  options/options_pages.cpp
  options/options_rules.cpp
  settings_words.cpp)
