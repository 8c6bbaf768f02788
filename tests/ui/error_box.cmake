vel_add_host_check(error_box_check SCRIPT check_error_box.py TIMEOUT 180)
if(VEL_TARGET_RUNS)
  set_tests_properties(error_box_check PROPERTIES RESOURCE_LOCK x_display)
endif()
