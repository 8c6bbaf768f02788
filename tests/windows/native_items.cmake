# Host build of the item-command table and the choice of the other window,
# with their tests in one program: included by native/CMakeLists.txt.
add_executable(windows_item_rules_test ${VEL_ROOT}/tests/windows/item_rules_test.cpp
  ${VEL_ROOT}/windows/items/item_command_table.cpp ${VEL_ROOT}/windows/other/other_window_choice.cpp)
target_include_directories(windows_item_rules_test PRIVATE ${VEL_ROOT})
target_compile_options(windows_item_rules_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_item_rules_test PRIVATE GTest::gtest_main)
add_test(NAME windows_item_rules_test COMMAND windows_item_rules_test)
set_tests_properties(windows_item_rules_test PROPERTIES TIMEOUT 300)
