# Host build of the source-path-part rules of the copy's target dialogs:
# included by native/CMakeLists.txt.
add_executable(operations_target_directory_path_part_test
  ${VEL_ROOT}/operations/copy/source_path_part.cpp
  ${VEL_ROOT}/tests/operations/target_directory_path_part_test.cpp)
target_include_directories(operations_target_directory_path_part_test PRIVATE ${VEL_ROOT})
target_compile_options(operations_target_directory_path_part_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(operations_target_directory_path_part_test PRIVATE GTest::gtest_main)
add_test(NAME operations_target_directory_path_part_test COMMAND operations_target_directory_path_part_test)
set_tests_properties(operations_target_directory_path_part_test PROPERTIES TIMEOUT 300)
