# Shared part of the two mingw-w64 toolchain files; expects VEL_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR. Debian's posix-threads compilers, static runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER   ${VEL_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEL_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${VEL_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VEL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
