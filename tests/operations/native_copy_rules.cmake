# Host build of the copy operation's rules that need no windows (the copy
# dialog's field rules and the attribute word): included by
# native/CMakeLists.txt.
add_executable(operations_copy_fields_test ${VEL_ROOT}/tests/operations/copy_fields_test.cpp
  ${VEL_ROOT}/tests/operations/copy_dialog_rules_test.cpp ${VEL_ROOT}/operations/copy/copy_dialog_rules.cpp
  ${VEL_ROOT}/operations/copy/copy_fields.cpp ${VEL_ROOT}/operations/copy/attribute_changes.cpp)
target_include_directories(operations_copy_fields_test PRIVATE ${VEL_ROOT})
target_compile_options(operations_copy_fields_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(operations_copy_fields_test PRIVATE GTest::gtest_main)
add_test(NAME operations_copy_fields_test COMMAND operations_copy_fields_test)
set_tests_properties(operations_copy_fields_test PROPERTIES TIMEOUT 300)
