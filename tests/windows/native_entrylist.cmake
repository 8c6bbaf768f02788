# Host build of the entry list's row texts: included by native/CMakeLists.txt.
add_executable(windows_entrylist_row_texts_test ${VEL_ROOT}/tests/windows/entrylist_row_texts_test.cpp
  ${VEL_ROOT}/windows/entrylist/entry_row_texts.cpp ${VEL_ROOT}/windows/status/status_texts.cpp)
target_include_directories(windows_entrylist_row_texts_test PRIVATE ${VEL_ROOT})
target_compile_options(windows_entrylist_row_texts_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_entrylist_row_texts_test PRIVATE GTest::gtest_main)
add_test(NAME windows_entrylist_row_texts_test COMMAND windows_entrylist_row_texts_test)
set_tests_properties(windows_entrylist_row_texts_test PROPERTIES TIMEOUT 300)
