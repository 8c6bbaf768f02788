# Scroll bars, list boxes and grid views on real windows, driven through the
# input loop on the test clock.
vel_add_test(scroll_bar_test SOURCES scroll_bar_test.cpp LIBS vel_ui)
if(VEL_TARGET_RUNS)
  vel_uses_display(scroll_bar_test)
endif()
vel_add_test(list_box_test SOURCES list_box_test.cpp LIBS vel_ui)
if(VEL_TARGET_RUNS)
  vel_uses_display(list_box_test)
endif()
vel_add_test(grid_view_test SOURCES grid_view_test.cpp LIBS vel_ui)
if(VEL_TARGET_RUNS)
  vel_uses_display(grid_view_test)
endif()
