# Taskbar buttons, placed windows and button rows.
vel_add_test(window_arrangement_test SOURCES window_arrangement_test.cpp LIBS vel_ui)
if(VEL_TARGET_RUNS)
  vel_uses_display(window_arrangement_test)
endif()
