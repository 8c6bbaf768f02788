# Host build of the found list's path rules: included by native/CMakeLists.txt.
add_executable(windows_found_path_rules_test ${VEL_ROOT}/tests/windows/found_path_rules_test.cpp
  ${VEL_ROOT}/windows/search/found_path_rules.cpp)
target_include_directories(windows_found_path_rules_test PRIVATE ${VEL_ROOT})
target_compile_options(windows_found_path_rules_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_found_path_rules_test PRIVATE GTest::gtest_main)
add_test(NAME windows_found_path_rules_test COMMAND windows_found_path_rules_test)
set_tests_properties(windows_found_path_rules_test PROPERTIES TIMEOUT 300)
