vel_add_host_check(menus_check SCRIPT check_menus.py TIMEOUT 180)
if(VEL_TARGET_RUNS)
  set_tests_properties(menus_check PROPERTIES RESOURCE_LOCK x_display)
endif()
