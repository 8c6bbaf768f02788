# Tests of the tree model.
vel_add_test(tree_model_test SOURCES tree_model_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_file_windows vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  add_test(NAME tree_model_fixtures
           COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/make_tree_model_fixtures.py
                   ${CMAKE_CURRENT_BINARY_DIR}/tree-model-fixtures)
  set_tests_properties(tree_model_fixtures PROPERTIES FIXTURES_SETUP tree_model_containers)
  set_tests_properties(tree_model_test PROPERTIES FIXTURES_REQUIRED tree_model_containers)
  vel_uses_display(tree_model_test)
endif()
