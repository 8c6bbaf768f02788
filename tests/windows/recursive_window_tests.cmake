# Tests of the multi-directory window and the walk of recursive file windows.
# Real windows on a host tree and on the containers the file-window
# fixture step made with zip, mkfs.fat and mcopy.
vel_add_test(recursive_window_test SOURCES recursive_window_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  set_tests_properties(recursive_window_test PROPERTIES FIXTURES_REQUIRED file_window_containers)
  vel_uses_display(recursive_window_test)
  # The walks yield between directories: once more on the task switch of our own.
  add_test(NAME recursive_window_test_own_switch COMMAND recursive_window_test)
  vel_set_test_timeout(recursive_window_test_own_switch 300)
  set_tests_properties(recursive_window_test_own_switch PROPERTIES ENVIRONMENT VELWIN_TASK_SWITCH=own
                       FIXTURES_REQUIRED file_window_containers)
  vel_uses_display(recursive_window_test_own_switch)
endif()
# Multi-directory windows in velwin_rec in the shell-desktop prefix: the
# walk's rows against the host's tools, host and probe changes, a removed
# start, links back up the tree and a cancelled walk.
vel_add_host_check(multi_directory_window_check SCRIPT check_multi_directory_window.py TIMEOUT 900)
if(VEL_TARGET_RUNS)
  set_tests_properties(multi_directory_window_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
