# Tests of the file dialogs (see the file name).
# The file-selection dialog's lists on real listings: the rows and their
# indent, the path edit written from each list, the listing's events, the
# file made current by name, and the release for an operation with the
# reload afterwards.
vel_add_test(file_selection_lists_test SOURCES file_selection_lists_test.cpp $<TARGET_OBJECTS:vel_ui_resources>
  TIMEOUT 300 LIBS vel_file_window_work vel_file_windows vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  add_test(NAME file_selection_fixtures
           COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/make_file_selection_fixtures.py
                   ${CMAKE_CURRENT_BINARY_DIR}/file-selection-fixtures)
  set_tests_properties(file_selection_fixtures PROPERTIES FIXTURES_SETUP file_selection_archive)
  set_tests_properties(file_selection_lists_test PROPERTIES FIXTURES_REQUIRED file_selection_archive)
  vel_uses_display(file_selection_lists_test)
endif()
