vel_add_host_check(uidemo_check SCRIPT check_uidemo.py TIMEOUT 180)
if(VEL_TARGET_RUNS)
  set_tests_properties(uidemo_check PROPERTIES RESOURCE_LOCK x_display)
endif()
