# Host build of the directory browser's rows and filter: included by native/CMakeLists.txt.
add_executable(windows_browser_filter_test ${VEL_ROOT}/tests/windows/browser_filter_test.cpp
  ${VEL_ROOT}/windows/browser/browser_filter.cpp)
target_include_directories(windows_browser_filter_test PRIVATE ${VEL_ROOT})
target_compile_options(windows_browser_filter_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_browser_filter_test PRIVATE GTest::gtest_main)
add_test(NAME windows_browser_filter_test COMMAND windows_browser_filter_test)
set_tests_properties(windows_browser_filter_test PROPERTIES TIMEOUT 300)
