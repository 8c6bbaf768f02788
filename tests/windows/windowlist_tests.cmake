# Tests of the window-list dialog and the window information.
# The information text and its space task, and the window-list dialog with
# the windows it lists set by the test.
vel_add_test(windowlist_test SOURCES windowlist_test.cpp $<TARGET_OBJECTS:vel_ui_resources>
  LIBS vel_file_window_work vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(windowlist_test)
endif()
