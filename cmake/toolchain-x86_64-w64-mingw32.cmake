# Cross build for 64-bit Windows: the build that runs and is tested under Wine.
set(VEL_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VEL_THREAD_MODEL posix)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
