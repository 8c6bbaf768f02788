# Tests of the search-result window and its list of found directories.
vel_add_test(search_result_test SOURCES search_result_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(search_result_test)
endif()
