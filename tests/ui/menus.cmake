vel_add_host_check(menus_check SCRIPT check_menus.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  vel_uses_display(menus_check)
endif()
