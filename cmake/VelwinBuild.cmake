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

# Everything is linked statically: the programs must run without the
# compiler's runtime DLLs. RTTI is off everywhere (tests derive from product
# classes, so both sides must agree on it); exceptions are off for product code.
add_compile_options(-fno-rtti -Wall -Wextra)
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX STRICT)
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

# vel_add_test(NAME SOURCES... LIBS libs...)
# A GoogleTest program; on the x86_64 build it is registered with CTest and
# run through Wine (CMAKE_CROSSCOMPILING_EMULATOR), on i686 only built.
function(vel_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vel_test_support)
  if(VEL_TARGET_RUNS)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
      set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

if(VEL_TARGET_RUNS)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CMAKE_BINARY_DIR})
  enable_testing()
endif()
