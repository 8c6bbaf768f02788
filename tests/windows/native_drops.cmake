# Host build of the file windows' listing lines and drop choices, with
# their tests: included by native/CMakeLists.txt.
add_executable(windows_drops_test ${VEL_ROOT}/tests/windows/listing_layout_test.cpp
  ${VEL_ROOT}/tests/windows/drop_choice_test.cpp ${VEL_ROOT}/windows/listing/listing_layout.cpp
  ${VEL_ROOT}/windows/drops/drop_choice.cpp ${VEL_ROOT}/windows/entrylist/entry_row_texts.cpp
  ${VEL_ROOT}/windows/status/status_texts.cpp)
target_include_directories(windows_drops_test PRIVATE ${VEL_ROOT})
target_compile_options(windows_drops_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_drops_test PRIVATE GTest::gtest_main)
add_test(NAME windows_drops_test COMMAND windows_drops_test)
set_tests_properties(windows_drops_test PROPERTIES TIMEOUT 300)
