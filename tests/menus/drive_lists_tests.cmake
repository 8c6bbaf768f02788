# Tests of this part are added below.
vel_add_test(options_drive_lists_test SOURCES options_drive_lists_test.cpp options_test_support.cpp
  LIBS vel_menu_settings)
if(VEL_TARGET_RUNS)
  vel_uses_display(options_drive_lists_test)
endif()
