# Host build of the file-selection lists' row rules: included by native/CMakeLists.txt.
add_library(vel_selection_rows_native STATIC ${VEL_ROOT}/windows/selection/selection_row_rules.cpp)
target_include_directories(vel_selection_rows_native PUBLIC ${VEL_ROOT})
target_compile_options(vel_selection_rows_native PRIVATE -Werror)
add_executable(windows_selection_row_rules_test ${VEL_ROOT}/tests/windows/selection_row_rules_test.cpp)
target_compile_options(windows_selection_row_rules_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_selection_row_rules_test PRIVATE vel_selection_rows_native GTest::gtest_main)
add_test(NAME windows_selection_row_rules_test COMMAND windows_selection_row_rules_test)
set_tests_properties(windows_selection_row_rules_test PROPERTIES TIMEOUT 300)
