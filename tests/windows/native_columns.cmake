# Host build of the column arithmetic and sort keys: included by native/CMakeLists.txt.
set(VEL_COLUMNS_SOURCES
  ${VEL_ROOT}/windows/columns/column_layout.cpp
  ${VEL_ROOT}/windows/columns/column_geometry.cpp
  ${VEL_ROOT}/windows/columns/sort_keys.cpp
  ${VEL_ROOT}/windows/columns/header_popup.cpp
  ${VEL_ROOT}/windows/columns/width_grips.cpp)
foreach(unit layout geometry sort_keys header_popup width_grips)
  add_executable(windows_columns_${unit}_test ${VEL_ROOT}/tests/windows/columns_${unit}_test.cpp ${VEL_COLUMNS_SOURCES})
  target_include_directories(windows_columns_${unit}_test PRIVATE ${VEL_ROOT})
  target_compile_options(windows_columns_${unit}_test PRIVATE -Werror -fno-sanitize=vptr)
  target_link_libraries(windows_columns_${unit}_test PRIVATE GTest::gtest_main)
  add_test(NAME windows_columns_${unit}_test COMMAND windows_columns_${unit}_test)
  set_tests_properties(windows_columns_${unit}_test PROPERTIES TIMEOUT 300)
endforeach()
