# Host build of the placement search and the re-layout rounds: included by native/CMakeLists.txt.
add_library(vel_window_placement_native STATIC ${VEL_ROOT}/windows/placement/placement_search.cpp
  ${VEL_ROOT}/windows/placement/relayout_loop.cpp)
target_include_directories(vel_window_placement_native PUBLIC ${VEL_ROOT})
target_compile_options(vel_window_placement_native PRIVATE -Werror)
foreach(test_name search relayout)
  set(target windows_placement_${test_name}_test)
  add_executable(${target} ${VEL_ROOT}/tests/windows/placement_${test_name}_test.cpp)
  target_compile_options(${target} PRIVATE -Werror -fno-sanitize=vptr)
  target_link_libraries(${target} PRIVATE vel_window_placement_native GTest::gtest_main)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES TIMEOUT 300)
endforeach()
