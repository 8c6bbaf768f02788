# Tests of the tree list.
# The rows' boxes, the caption band, and the list in a window over real
# listings; the archives are the file windows' fixtures, made by zip.
vel_add_test(tree_list_control_test SOURCES tree_list_control_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_file_windows vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  set_tests_properties(tree_list_control_test PROPERTIES FIXTURES_REQUIRED file_window_containers)
  vel_uses_display(tree_list_control_test)
endif()
