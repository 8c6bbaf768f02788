# Tool tips, drop areas, controls by id, desktops and drop delivery on real
# windows, and uidemo's page of tips and drops driven by xdotool.
vel_add_test(window_controls_test SOURCES window_controls_test.cpp LIBS vel_ui)
vel_add_test(desktops_test SOURCES desktops_test.cpp LIBS vel_ui)
vel_add_test(drop_delivery_test SOURCES drop_delivery_test.cpp LIBS vel_ui)
vel_add_host_check(uidemo_tips_and_drops_check SCRIPT check_tips_and_drops.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  # Windows of one display: focus and activation are shared.
  vel_uses_display(window_controls_test desktops_test drop_delivery_test uidemo_tips_and_drops_check)
endif()
