vel_add_host_check(error_box_check SCRIPT check_error_box.py TIMEOUT 180)
if(VEL_TARGET_RUNS)
  vel_uses_display(error_box_check)
endif()
