# Minimising and restoring the whole program through the main menu window.
vel_add_test(program_minimize_test SOURCES program_minimize_test.cpp LIBS vel_ui)
if(VEL_TARGET_RUNS)
  # Windows of one display: focus and activation are shared.
  vel_uses_display(program_minimize_test)
endif()
