# The editor's loading and saving through the file-system layer under Wine,
# on a host folder and in containers made by the real tools before it
# (zip, mkfs.fat, mcopy) and judged by them after it (unzip, mtype, mcopy,
# cmp, fsck.fat).
vel_add_test(editor_file_io_test SOURCES file_io_test.cpp TIMEOUT 300
  LIBS vel_editor_file vel_archive vel_fs_test_support vel_fs vel_foundation)
if(VEL_TARGET_RUNS)
  add_test(NAME editor_file_io_fixtures
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/file_io_fixtures.py
                   ${CMAKE_CURRENT_BINARY_DIR}/file-io-fixtures)
  set_tests_properties(editor_file_io_fixtures PROPERTIES FIXTURES_SETUP editor_file_containers)
  set_tests_properties(editor_file_io_test PROPERTIES FIXTURES_REQUIRED editor_file_containers)
  add_test(NAME editor_file_io_check
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/file_io_check.py
                   ${CMAKE_CURRENT_BINARY_DIR}/file-io-fixtures)
  set_tests_properties(editor_file_io_check PROPERTIES DEPENDS editor_file_io_test
                       FIXTURES_REQUIRED editor_file_containers)
endif()
# The edit-history ring's hooks into the program's start and end.
vel_add_test(editor_file_ring_test SOURCES file_ring_test.cpp LIBS vel_editor_ring vel_editor_text vel_app)
