# Tests of the tree window.
# The tables of menu codes, keys, clicks, drops and the cascade step.
vel_add_test(tree_window_table_test SOURCES tree_window_table_test.cpp LIBS vel_file_window_work)
# Tree windows on a real host tree, with what leaves them recorded.
vel_add_test(tree_window_test SOURCES tree_window_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(tree_window_test)
endif()
