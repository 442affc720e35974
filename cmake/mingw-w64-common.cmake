# Shared part of the mingw-w64 toolchain files: set quorlin_mingw_triple before including.
# The -posix compilers are the ones whose C++ runtime has std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${quorlin_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${quorlin_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${quorlin_mingw_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${quorlin_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
