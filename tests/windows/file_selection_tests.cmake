# Tests of the file dialogs (see the file name).
# The file-selection dialog on real listings: start directories and their
# fall-backs, accepted results, keys through the input loop, handed-in
# drops, the recent directories and the contract of a derived dialog.
vel_add_test(file_selection_test SOURCES file_selection_test.cpp memory_default_root.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  add_test(NAME file_selection_fixtures
           COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/make_file_selection_fixtures.py
                   ${CMAKE_CURRENT_BINARY_DIR}/file-selection-fixtures)
  set_tests_properties(file_selection_fixtures PROPERTIES FIXTURES_SETUP file_selection_containers)
  set_tests_properties(file_selection_test PROPERTIES
                       FIXTURES_REQUIRED "file_window_containers;file_selection_containers")
  vel_uses_display(file_selection_test)
endif()
# The dialog in velwin_rec by real input: opened by the probe as a browse
# button opens it, rows clicked, the mask typed, Backspace, a handed-in
# drop, a double click, Cancel, a drive tab and directory mode.
vel_add_host_check(file_selection_check SCRIPT check_file_selection.py TIMEOUT 600)
if(VEL_TARGET_RUNS)
  set_tests_properties(file_selection_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
