# Host build of the path menu's lines and the menu bar's item codes, with
# their tests in one program: included by native/CMakeLists.txt.
add_executable(windows_menubar_test ${VEL_ROOT}/tests/windows/menubar_codes_test.cpp
  ${VEL_ROOT}/windows/menubar/path_menu_text.cpp ${VEL_ROOT}/windows/menubar/menu_codes.cpp
  ${VEL_ROOT}/ui/menus/menu_text.cpp)
target_include_directories(windows_menubar_test PRIVATE ${VEL_ROOT})
target_compile_options(windows_menubar_test PRIVATE -Werror -fno-sanitize=vptr)
target_link_libraries(windows_menubar_test PRIVATE GTest::gtest_main)
add_test(NAME windows_menubar_test COMMAND windows_menubar_test)
set_tests_properties(windows_menubar_test PROPERTIES TIMEOUT 300)
