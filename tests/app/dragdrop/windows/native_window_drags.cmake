# Host build of the choice of what a hold on a row drags, with its test:
# included by native/CMakeLists.txt.
add_executable(dragdrop_row_drag_choice_test ${VEL_ROOT}/tests/app/dragdrop/windows/row_drag_choice_test.cpp
  ${VEL_ROOT}/windows/keys/row_drag_choice.cpp ${VEL_ROOT}/windows/keys/item_operand.cpp)
target_include_directories(dragdrop_row_drag_choice_test PRIVATE ${VEL_ROOT})
target_compile_options(dragdrop_row_drag_choice_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(dragdrop_row_drag_choice_test PRIVATE GTest::gtest_main)
add_test(NAME dragdrop_row_drag_choice_test COMMAND dragdrop_row_drag_choice_test)
set_tests_properties(dragdrop_row_drag_choice_test PROPERTIES TIMEOUT 300)
