# The tab strip on real windows through the input loop.
vel_add_test(tab_strip_test SOURCES tab_strip_test.cpp LIBS vel_ui)
if(VEL_TARGET_RUNS)
  vel_uses_display(tab_strip_test)
endif()
vel_add_host_check(tabs_check SCRIPT check_tabs.py TIMEOUT 180)
if(VEL_TARGET_RUNS)
  vel_uses_display(tabs_check)
endif()
