# Host build of the shortcut name rules: included by native/CMakeLists.txt.
add_executable(windows_shortcut_names_test ${VEL_ROOT}/tests/windows/shortcut_names_test.cpp
  ${VEL_ROOT}/windows/shortcuts/shortcut_names.cpp)
target_include_directories(windows_shortcut_names_test PRIVATE ${VEL_ROOT})
target_compile_options(windows_shortcut_names_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_shortcut_names_test PRIVATE GTest::gtest_main)
add_test(NAME windows_shortcut_names_test COMMAND windows_shortcut_names_test)
set_tests_properties(windows_shortcut_names_test PROPERTIES TIMEOUT 300)
