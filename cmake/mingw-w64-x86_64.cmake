# Cross build for 64-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build/windows-x86_64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Its test programs run under wine64 when it is installed.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(quorlin_mingw_triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
find_program(QUORLIN_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUORLIN_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORLIN_WINE64})
endif()
