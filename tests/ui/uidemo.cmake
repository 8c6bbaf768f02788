vel_add_host_check(uidemo_check SCRIPT check_uidemo.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  vel_uses_display(uidemo_check)
endif()
