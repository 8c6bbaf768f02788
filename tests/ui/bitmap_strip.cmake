vel_add_host_check(bitmap_strip_check SCRIPT check_bitmap_strip.py TIMEOUT 120)
if(VEL_TARGET_RUNS)
  set_tests_properties(bitmap_strip_check PROPERTIES RESOURCE_LOCK x_display)
endif()
