# Tests of the folder tree window.
# Folder trees on a real host tree through the factory: texts, options,
# saved state, the OK checks and the entries handed to the shortcut dialog.
vel_add_test(folder_tree_test SOURCES folder_tree_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(folder_tree_test)
  # The archive fixture comes from the file windows' fixture step.
  set_tests_properties(folder_tree_test PROPERTIES FIXTURES_REQUIRED file_window_containers)
endif()
# The folder tree and the shortcut dialog in velwin_rec by real input: the
# Start Menu folder, a clicked folder, the shortcuts recorded for a program,
# a selection of three files, a device name and an existing link.
vel_add_host_check(folder_tree_check SCRIPT check_folder_tree_window.py TIMEOUT 600)
if(VEL_TARGET_RUNS)
  set_tests_properties(folder_tree_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
