# Host build of the entry counts and status texts: included by native/CMakeLists.txt.
add_library(vel_window_status_native STATIC ${VEL_ROOT}/windows/status/status_texts.cpp
  ${VEL_ROOT}/windows/status/entry_counters.cpp ${VEL_ROOT}/windows/status/status_labels.cpp)
target_include_directories(vel_window_status_native PUBLIC ${VEL_ROOT})
target_compile_options(vel_window_status_native PRIVATE -Werror)
foreach(test_name texts counters labels)
  set(target windows_status_${test_name}_test)
  add_executable(${target} ${VEL_ROOT}/tests/windows/status_${test_name}_test.cpp)
  target_compile_options(${target} PRIVATE -Werror -fno-sanitize=vptr)
  target_link_libraries(${target} PRIVATE vel_window_status_native GTest::gtest_main)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES TIMEOUT 300)
endforeach()
