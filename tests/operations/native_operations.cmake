# Host build of the operations' windows-free parts (percentages, bar fills,
# the pause and cancel rules of the progress windows, the large-delete
# test): included by native/CMakeLists.txt.
add_library(vel_operations_native STATIC ${VEL_ROOT}/operations/frame/progress_figures.cpp
  ${VEL_ROOT}/operations/frame/progress_gate.cpp
  ${VEL_ROOT}/operations/frame/automatic_continue.cpp
  ${VEL_ROOT}/operations/delete/large_delete.cpp)
target_include_directories(vel_operations_native PUBLIC ${VEL_ROOT})
target_compile_options(vel_operations_native PRIVATE -Werror -fno-exceptions -fno-rtti)
foreach(test_name frame_progress_figures frame_progress_gate frame_automatic_continue delete_large_delete)
  set(target operations_${test_name}_test)
  add_executable(${target} ${VEL_ROOT}/tests/operations/${test_name}_test.cpp)
  target_compile_options(${target} PRIVATE -Werror -fno-sanitize=vptr)
  target_link_libraries(${target} PRIVATE vel_operations_native GTest::gtest_main)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES TIMEOUT 300)
endforeach()
