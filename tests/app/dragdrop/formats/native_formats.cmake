# Host build of the reader of drop-file blocks, with its tests: included by
# native/CMakeLists.txt.
set(VEL_DROP_FILE_RECORD_SOURCES ${VEL_ROOT}/app/dragdrop/formats/drop_file_records.cpp)
add_executable(dragdrop_formats_native_test ${VEL_ROOT}/tests/app/dragdrop/formats/drop_file_records_test.cpp
  ${VEL_DROP_FILE_RECORD_SOURCES})
target_include_directories(dragdrop_formats_native_test PRIVATE ${VEL_ROOT})
target_compile_options(dragdrop_formats_native_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(dragdrop_formats_native_test PRIVATE GTest::gtest_main)
add_test(NAME dragdrop_formats_native_test COMMAND dragdrop_formats_native_test)
set_tests_properties(dragdrop_formats_native_test PROPERTIES TIMEOUT 300)
