# Host build of the placement search: included by native/CMakeLists.txt.
add_library(vel_window_placement_native STATIC ${VEL_ROOT}/windows/placement/placement_search.cpp)
target_include_directories(vel_window_placement_native PUBLIC ${VEL_ROOT})
target_compile_options(vel_window_placement_native PRIVATE -Werror)
add_executable(windows_placement_search_test ${VEL_ROOT}/tests/windows/placement_search_test.cpp)
target_compile_options(windows_placement_search_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_placement_search_test PRIVATE vel_window_placement_native GTest::gtest_main)
add_test(NAME windows_placement_search_test COMMAND windows_placement_search_test)
set_tests_properties(windows_placement_search_test PROPERTIES TIMEOUT 300)
