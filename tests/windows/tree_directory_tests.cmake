# Tests of the tree directory.
# The tree with directory: its window-free decisions, and real windows on a
# host folder (the build along the pane's path, the pane following the
# tree, the splitter, the saved state and the options).
vel_add_test(tree_directory_test SOURCES tree_directory_test.cpp $<TARGET_OBJECTS:vel_ui_resources>
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(tree_directory_test)
endif()
# The tree with directory by real keys, drags and menus in velwin_rec in
# the shell-desktop prefix.
vel_add_host_check(tree_directory_window_check SCRIPT check_tree_directory_window.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  set_tests_properties(tree_directory_window_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
