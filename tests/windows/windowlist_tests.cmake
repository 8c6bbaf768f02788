# Tests of the window-list dialog and the window information.
# The information text and its space task, and the window-list dialog with
# the windows it lists set by the test.
vel_add_test(windowlist_test SOURCES windowlist_test.cpp $<TARGET_OBJECTS:vel_ui_resources>
  LIBS vel_file_window_work vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(windowlist_test)
endif()
# The window list and the information box in velwin_rec by real clicks.
vel_add_host_check(window_list_check SCRIPT check_window_list.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  # It runs velwin_rec in the one shell-desktop prefix, as the app checks do.
  set_tests_properties(window_list_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
