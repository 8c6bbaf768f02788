# The command-line window, its execution and the process watcher.
# Host build of the command line's name tables: included by native/CMakeLists.txt.

# --- command-line execution and the process watcher ---
add_executable(cmdline_internal_commands_test ${VEL_ROOT}/tests/app/cmdline/internal_commands_test.cpp
  ${VEL_ROOT}/app/cmdline/internal_commands.cpp)
target_include_directories(cmdline_internal_commands_test PRIVATE ${VEL_ROOT})
target_compile_options(cmdline_internal_commands_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(cmdline_internal_commands_test PRIVATE GTest::gtest_main)
add_test(NAME cmdline_internal_commands_test COMMAND cmdline_internal_commands_test)
set_tests_properties(cmdline_internal_commands_test PROPERTIES TIMEOUT 300)
