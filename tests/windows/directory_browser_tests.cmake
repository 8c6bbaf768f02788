# Tests of the file dialogs (see the file name).
# The directory browser on a host folder: modes, typed prefixes and
# wildcards through the real input loop, the mask, the option box and its
# registry value, accepted results, the status line's 64-bit total, drops.
vel_add_test(directory_browser_test SOURCES directory_browser_test.cpp $<TARGET_OBJECTS:vel_ui_resources>
  TIMEOUT 300 LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(directory_browser_test)
endif()
