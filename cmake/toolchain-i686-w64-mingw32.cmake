# Cross build for 32-bit Windows: compiled and linked only (32-bit programs
# cannot run on the test machines).
set(VEL_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
