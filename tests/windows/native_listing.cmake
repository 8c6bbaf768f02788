# Host build of the listing lines of file windows, with their test:
# included by native/CMakeLists.txt.
add_executable(windows_listing_layout_test ${VEL_ROOT}/tests/windows/listing_layout_test.cpp
  ${VEL_ROOT}/windows/listing/listing_layout.cpp ${VEL_ROOT}/windows/entrylist/entry_row_texts.cpp
  ${VEL_ROOT}/windows/status/status_texts.cpp)
target_include_directories(windows_listing_layout_test PRIVATE ${VEL_ROOT})
target_compile_options(windows_listing_layout_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_listing_layout_test PRIVATE GTest::gtest_main)
add_test(NAME windows_listing_layout_test COMMAND windows_listing_layout_test)
set_tests_properties(windows_listing_layout_test PROPERTIES TIMEOUT 300)
