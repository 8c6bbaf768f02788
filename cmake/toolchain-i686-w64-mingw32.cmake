# Cross build for 32-bit Windows: compiled and linked only (32-bit programs
# cannot run on the test machines).
set(VEL_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
# The win32 thread model links no threads library: the posix one brings
# winpthreads, whose imports (and the runtime's) are newer than the oldest
# systems the 32-bit programs load on. Product code uses the system's threads.
set(VEL_THREAD_MODEL win32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
