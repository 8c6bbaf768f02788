# Tests of the file dialogs (see the file name).
# The file-selection dialog's lists on real listings: the rows and their
# indent, the path edit written from each list, the listing's events, the
# file made current by name, and the release for an operation with the
# reload afterwards.
vel_add_test(file_selection_lists_test SOURCES file_selection_lists_test.cpp $<TARGET_OBJECTS:vel_ui_resources>
  TIMEOUT 300 LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  add_test(NAME selection_list_fixtures
           COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/make_selection_list_fixtures.py
                   ${CMAKE_CURRENT_BINARY_DIR}/selection-list-fixtures)
  set_tests_properties(selection_list_fixtures PROPERTIES FIXTURES_SETUP selection_list_archive)
  set_tests_properties(file_selection_lists_test PROPERTIES FIXTURES_REQUIRED selection_list_archive)
  vel_uses_display(file_selection_lists_test)
endif()
# The release for an operation in velwin_rec: the probe takes the shown
# archive away and brings the dialog back, with the archive kept or
# deleted meanwhile, and Velwin ends with a dialog open.
vel_add_host_check(file_selection_release_check SCRIPT check_file_selection_release.py TIMEOUT 600)
if(VEL_TARGET_RUNS)
  set_tests_properties(file_selection_release_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
