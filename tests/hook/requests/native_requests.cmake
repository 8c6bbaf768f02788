# Host build of the shell-hook library's request checker with its table:
# included by native/CMakeLists.txt.
set(VEL_SHELL_REQUEST_SOURCES ${VEL_ROOT}/hook/requests/shell_requests.cpp ${VEL_ROOT}/hook/requests/request_forms.cpp)
add_executable(hook_shell_requests_test ${VEL_ROOT}/tests/hook/requests/shell_requests_test.cpp
  ${VEL_SHELL_REQUEST_SOURCES})
target_include_directories(hook_shell_requests_test PRIVATE ${VEL_ROOT})
target_compile_options(hook_shell_requests_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(hook_shell_requests_test PRIVATE GTest::gtest_main)
add_test(NAME hook_shell_requests_test COMMAND hook_shell_requests_test)
set_tests_properties(hook_shell_requests_test PROPERTIES TIMEOUT 300)
