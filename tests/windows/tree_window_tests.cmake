# Tests of the tree window.
# The tables of menu codes, keys, clicks, drops and the cascade step.
vel_add_test(tree_window_table_test SOURCES tree_window_table_test.cpp LIBS vel_file_window_work)
# Tree windows on a real host tree, with what leaves them recorded.
vel_add_test(tree_window_test SOURCES tree_window_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(tree_window_test)
  # The archive fixture comes from the file windows' fixture step.
  set_tests_properties(tree_window_test PROPERTIES FIXTURES_REQUIRED file_window_containers)
endif()
# Tree windows in velwin_rec by real input: rows of a host tree, an archive
# and a disk image, boxes, "*", "-", Backspace, a second tree, the caption
# band, a dropped row, changes, and a directory linking to itself.
vel_add_host_check(tree_window_check SCRIPT check_tree_window.py TIMEOUT 600)
if(VEL_TARGET_RUNS)
  set_tests_properties(tree_window_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
