# Host build of the compare operation's platform-free parts: the contents
# comparer, the criteria, the pairing walk and the show button's viewer ids.
# Included by native/CMakeLists.txt.
set(VEL_COMPARE_SOURCES ${VEL_ROOT}/operations/compare/compare_result.cpp
  ${VEL_ROOT}/operations/compare/compare_criteria.cpp ${VEL_ROOT}/operations/compare/contents_comparer.cpp
  ${VEL_ROOT}/operations/compare/compare_viewers.cpp)
add_library(vel_compare_native STATIC ${VEL_COMPARE_SOURCES})
target_include_directories(vel_compare_native PUBLIC ${VEL_ROOT})
target_compile_options(vel_compare_native PRIVATE -Werror -fno-exceptions -fno-rtti)
foreach(test_name compare_contents_test compare_criteria_test compare_pairing_test)
  add_executable(operations_${test_name} ${VEL_ROOT}/tests/operations/${test_name}.cpp)
  target_link_libraries(operations_${test_name} PRIVATE vel_compare_native GTest::gtest_main)
  target_compile_options(operations_${test_name} PRIVATE -Werror -fno-sanitize=vptr)
  add_test(NAME operations_${test_name} COMMAND operations_${test_name})
  set_tests_properties(operations_${test_name} PROPERTIES TIMEOUT 300)
endforeach()
