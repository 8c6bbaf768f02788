# Tests of the file windows' menubar.
# The path menu's lines and the item codes (windows-free), the set menus,
# the bars of each kind of window and the settings-set choice.
vel_add_test(menubar_test SOURCES menubar_test.cpp menubar_codes_test.cpp
  LIBS vel_file_window_work vel_ui_resources)
if(VEL_TARGET_RUNS)
  vel_uses_display(menubar_test)
endif()
# The menu bar by real clicks in velwin_rec in the shell-desktop prefix.
vel_add_host_check(file_window_menus_check SCRIPT check_file_window_menus.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  set_tests_properties(file_window_menus_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
