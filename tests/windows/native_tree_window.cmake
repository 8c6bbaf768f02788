# Host build of the tree windows' tables: included by native/CMakeLists.txt.
add_library(vel_tree_window_native STATIC ${VEL_ROOT}/windows/tree/window/tree_command_table.cpp
  ${VEL_ROOT}/windows/tree/window/tree_cascade.cpp)
target_include_directories(vel_tree_window_native PUBLIC ${VEL_ROOT})
target_compile_options(vel_tree_window_native PRIVATE -Werror)
add_executable(windows_tree_window_table_test ${VEL_ROOT}/tests/windows/tree_window_table_test.cpp)
target_compile_options(windows_tree_window_table_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_tree_window_table_test PRIVATE vel_tree_window_native GTest::gtest_main)
add_test(NAME windows_tree_window_table_test COMMAND windows_tree_window_table_test)
set_tests_properties(windows_tree_window_table_test PROPERTIES TIMEOUT 300)
