# The options dialog, the settings words and the Mode popup's checks.
vel_add_test(options_dialog_test SOURCES options_dialog_test.cpp options_test_support.cpp LIBS vel_menu_settings)
if(VEL_TARGET_RUNS)
  vel_uses_display(options_dialog_test)
endif()
