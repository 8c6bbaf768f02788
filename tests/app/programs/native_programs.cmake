# Host build of the program header readers: included by native/CMakeLists.txt.
set(VEL_PROGRAM_READER_SOURCES ${VEL_ROOT}/app/programs/ne_module.cpp ${VEL_ROOT}/app/programs/version_block.cpp)
add_executable(programs_readers_test ${VEL_ROOT}/tests/app/programs/program_readers_test.cpp
  ${VEL_PROGRAM_READER_SOURCES})
target_include_directories(programs_readers_test PRIVATE ${VEL_ROOT})
target_compile_options(programs_readers_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(programs_readers_test PRIVATE GTest::gtest_main)
add_test(NAME programs_readers_test COMMAND programs_readers_test)
set_tests_properties(programs_readers_test PROPERTIES TIMEOUT 300)
