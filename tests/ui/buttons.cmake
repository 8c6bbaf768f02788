vel_add_host_check(buttons_check SCRIPT check_buttons.py TIMEOUT 180)
if(VEL_TARGET_RUNS)
  vel_uses_display(buttons_check)
endif()
