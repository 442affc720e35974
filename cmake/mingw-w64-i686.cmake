# Cross build for 32-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build/windows-i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# Nothing here runs its programs (wine64 runs 64-bit programs only).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(quorlin_mingw_triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
