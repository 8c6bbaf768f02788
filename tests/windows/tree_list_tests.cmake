# Tests of the tree list.
# The rows' boxes, the caption band, and the list on real windows over
# real listings.
vel_add_test(tree_list_control_test SOURCES tree_list_control_test.cpp $<TARGET_OBJECTS:vel_ui_resources>
  LIBS vel_file_window_work vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(tree_list_control_test)
endif()
