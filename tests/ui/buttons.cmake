vel_add_host_check(buttons_check SCRIPT check_buttons.py TIMEOUT 180)
if(VEL_TARGET_RUNS)
  set_tests_properties(buttons_check PROPERTIES RESOURCE_LOCK x_display)
endif()
