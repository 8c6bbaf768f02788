# Tests of the search-result window and its list of found directories.
vel_add_test(search_result_test SOURCES search_result_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  # Results inside the containers the file-window fixture step made.
  set_tests_properties(search_result_test PROPERTIES FIXTURES_REQUIRED file_window_containers)
  vel_uses_display(search_result_test)
endif()
# velwin_rec in the shell-desktop prefix: the probe opens results as the
# find would, renames and releases below them; the end saves none.
vel_add_host_check(search_result_window_check SCRIPT check_search_result_window.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  set_tests_properties(search_result_window_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
