# Compiler settings and helpers shared by every library, program and test.

if(NOT CMAKE_CROSSCOMPILING OR NOT WIN32)
  message(FATAL_ERROR "Velwin is built with a mingw-w64 toolchain file (see cmake/).")
endif()

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VEL_TARGET_RUNS ON)   # the x86_64 build runs under Wine
else()
  set(VEL_TARGET_RUNS OFF)  # the i686 build is compiled and linked only
endif()

# Test programs, probes and checks: built where they run (x86_64); the i686
# build compiles the programs and tools alone.
option(VEL_BUILD_TESTS "Build the test programs and probes and register the checks" ${VEL_TARGET_RUNS})
if(VEL_BUILD_TESTS AND NOT VEL_TARGET_RUNS)
  message(STATUS "Velwin: test programs are built but not registered (32-bit programs do not run here)")
endif()

# The exit code with which a test program or check reports itself skipped
# (a tool it compares with is not installed, or a test skipped itself):
# CTest shows it as skipped, and .ci/run fails on any skipped test.
set(VEL_SKIP_RETURN_CODE 77)

# Everything is linked statically: the programs must run without the
# compiler's runtime DLLs. RTTI is off everywhere (tests derive from product
# classes, so both sides must agree on it); exceptions are off for product code.
add_compile_options(-fno-rtti -Wall -Wextra)
add_compile_definitions(NOMINMAX STRICT)
# The 32-bit programs load on Windows 95 and NT 4.0: their platform headers
# show only what those systems have, with their structure sizes. Calls of
# later systems are bound at start (GetProcAddress) with a fallback.
if(VEL_TARGET_RUNS)
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)
else()
  add_compile_definitions(_WIN32_WINNT=0x0400 WINVER=0x0400 _WIN32_IE=0x0400)
endif()
add_link_options(-static)

set(VEL_PRODUCT_FLAGS -fno-exceptions)

# vel_add_library(NAME SOURCES... [LIBS libs...])
# A static library of product code.
function(vel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VEL_PRODUCT_FLAGS} -Werror)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# A hung program (a task waiting for ever, a lost wake-up) fails after this
# many seconds instead of stalling the run.
function(vel_set_test_timeout name timeout)
  if(NOT timeout)
    set(timeout 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} SKIP_RETURN_CODE ${VEL_SKIP_RETURN_CODE})
endfunction()

# Relative sources and scripts are found beside the list file that names
# them (inside a function CMAKE_CURRENT_LIST_DIR is the caller's), so a
# unit's .cmake file can sit in a subfolder of its test folder.
macro(vel_sources_beside_caller variable)
  set(vel_resolved_sources "")
  foreach(vel_source ${${variable}})
    if(NOT IS_ABSOLUTE "${vel_source}" AND EXISTS "${CMAKE_CURRENT_LIST_DIR}/${vel_source}")
      list(APPEND vel_resolved_sources "${CMAKE_CURRENT_LIST_DIR}/${vel_source}")
    else()
      list(APPEND vel_resolved_sources "${vel_source}")
    endif()
  endforeach()
  set(${variable} ${vel_resolved_sources})
endmacro()

# vel_add_test(NAME SOURCES... LIBS libs...)
# A GoogleTest program; on the x86_64 build it is registered with CTest and
# run through Wine (CMAKE_CROSSCOMPILING_EMULATOR). Test programs are only
# declared where VEL_BUILD_TESTS is on.
function(vel_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  vel_sources_beside_caller(ARG_SOURCES)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vel_test_support)
  if(VEL_TARGET_RUNS)
    add_test(NAME ${name} COMMAND ${name})
    vel_set_test_timeout(${name} "${ARG_TIMEOUT}")
  endif()
endfunction()

if(VEL_TARGET_RUNS)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CMAKE_BINARY_DIR})
  enable_testing()
endif()

# vel_add_probe(NAME SOURCES... LIBS libs...)
# A small Windows program that a host-side check drives (it is no test by
# itself): it does one thing of the product on request and prints or writes
# the result, so that tools nobody here wrote can judge it.
function(vel_add_probe name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  vel_sources_beside_caller(ARG_SOURCES)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# vel_uses_display(TEST...)
# Tests that show windows on the run's display take turns on it (focus and
# activation are shared); the display check that changes the screen size
# runs after all of them. Other locks of such a test are appended
# (set_property(TEST ... APPEND PROPERTY RESOURCE_LOCK ...)): once the
# directory is read, a test that lost the display lock stops the configure.
function(vel_uses_display)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_LOCK x_display)
  set_property(GLOBAL APPEND PROPERTY VEL_DISPLAY_TESTS ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY VEL_DIRECTORY_DISPLAY_TESTS ${ARGN})
  get_property(check_scheduled DIRECTORY PROPERTY VEL_DISPLAY_LOCK_CHECK_SCHEDULED)
  if(NOT check_scheduled)
    set_property(DIRECTORY PROPERTY VEL_DISPLAY_LOCK_CHECK_SCHEDULED TRUE)
    cmake_language(DEFER CALL vel_require_display_locks)
  endif()
endfunction()

# Runs at the end of a directory that registered display tests.
function(vel_require_display_locks)
  get_property(display_tests DIRECTORY PROPERTY VEL_DIRECTORY_DISPLAY_TESTS)
  foreach(test_name ${display_tests})
    get_test_property(${test_name} RESOURCE_LOCK locks)
    if(NOT "x_display" IN_LIST locks)
      message(FATAL_ERROR "${test_name} no longer holds the x_display lock (its locks: ${locks}); "
                          "append its other locks instead of setting them")
    endif()
  endforeach()
endfunction()

# vel_add_host_check(NAME SCRIPT script.py [TIMEOUT seconds])
# A Python check that runs on the host: it starts probes under Wine through
# tests/support/winerun.py and compares their output with real tools.
function(vel_add_host_check name)
  cmake_parse_arguments(ARG "" "SCRIPT;TIMEOUT" "" ${ARGN})
  if(VEL_TARGET_RUNS)
    add_test(NAME ${name}
             COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/${ARG_SCRIPT}
                     --build-dir ${CMAKE_BINARY_DIR} --source-dir ${PROJECT_SOURCE_DIR})
    vel_set_test_timeout(${name} "${ARG_TIMEOUT}")
  endif()
endfunction()
