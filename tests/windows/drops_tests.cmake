# Tests of the file windows' drops, listing texts and drop-file blocks.
# The listing lines and the drop choices without a window, on the target as
# well (the host build runs them under the sanitizers: native_drops.cmake).
vel_add_test(drops_choice_test SOURCES listing_layout_test.cpp drop_choice_test.cpp
  ${PROJECT_SOURCE_DIR}/windows/listing/listing_layout.cpp ${PROJECT_SOURCE_DIR}/windows/drops/drop_choice.cpp
  ${PROJECT_SOURCE_DIR}/windows/entrylist/entry_row_texts.cpp ${PROJECT_SOURCE_DIR}/windows/status/status_texts.cpp)
# Listing texts, drop-file blocks and drops of real directory windows; the
# archive row copies A.ZIP from the containers the real tools made.
vel_add_test(drops_window_test SOURCES drops_window_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  set_tests_properties(drops_window_test PROPERTIES FIXTURES_REQUIRED file_window_containers)
  vel_uses_display(drops_window_test)
endif()
# Drops handed to velwin_rec's drop delivery and the listing on the
# clipboard, in the one shell-desktop prefix.
vel_add_host_check(file_window_drops_check SCRIPT check_file_window_drops.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  set_tests_properties(file_window_drops_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
