# Host build of the file windows' instance numbers and titles, with their
# tests in one program: included by native/CMakeLists.txt.
add_executable(windows_titles_test ${VEL_ROOT}/tests/windows/titles_instance_numbers_test.cpp
  ${VEL_ROOT}/tests/windows/titles_texts_test.cpp ${VEL_ROOT}/windows/titles/instance_numbers.cpp
  ${VEL_ROOT}/windows/titles/window_titles.cpp)
target_include_directories(windows_titles_test PRIVATE ${VEL_ROOT})
target_compile_options(windows_titles_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_titles_test PRIVATE GTest::gtest_main)
add_test(NAME windows_titles_test COMMAND windows_titles_test)
set_tests_properties(windows_titles_test PROPERTIES TIMEOUT 300)
