# Host build of the drive bar's choice of tabs, with its test: included by
# native/CMakeLists.txt.
add_executable(windows_holder_drive_tabs_test ${VEL_ROOT}/tests/windows/holder_drive_tabs_test.cpp
  ${VEL_ROOT}/windows/holder/drive_tabs.cpp)
target_include_directories(windows_holder_drive_tabs_test PRIVATE ${VEL_ROOT})
target_compile_options(windows_holder_drive_tabs_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_holder_drive_tabs_test PRIVATE GTest::gtest_main)
add_test(NAME windows_holder_drive_tabs_test COMMAND windows_holder_drive_tabs_test)
set_tests_properties(windows_holder_drive_tabs_test PROPERTIES TIMEOUT 300)
