# The hidden main window's handlers, on the real main window.
vel_add_test(main_window_test SOURCES main_window_test.cpp LIBS vel_ui vel_fs_test_support)
if(VEL_TARGET_RUNS)
  # It activates windows of the display.
  vel_uses_display(main_window_test)
endif()
