# Shared part of the two mingw-w64 toolchain files; expects VEL_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR, and VEL_THREAD_MODEL (Debian's compilers come in a
# posix and a win32 thread model); static runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER   ${VEL_TRIPLE}-gcc-${VEL_THREAD_MODEL})
set(CMAKE_CXX_COMPILER ${VEL_TRIPLE}-g++-${VEL_THREAD_MODEL})
set(CMAKE_RC_COMPILER  ${VEL_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VEL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
