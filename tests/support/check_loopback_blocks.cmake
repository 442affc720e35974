# Fails when a file names loopback addresses outside its tests' own blocks, or the table of blocks
# (loopback_blocks.cmake) has a fault.
#   cmake -DTOP=<source folder> -DMANIFEST=<each test's sources, TEST=FILE a line> -P check_loopback_blocks.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/loopback_check.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/loopback_blocks.cmake)
# The table and its machinery describe addresses without using any.
set(exempt ${CMAKE_CURRENT_LIST_DIR}/loopback_blocks.cmake ${CMAKE_CURRENT_LIST_DIR}/loopback_check.cmake
           ${CMAKE_CURRENT_LIST_FILE} ${CMAKE_CURRENT_LIST_DIR}/loopback_blocks.h)
quorlin_loopback_problems(problems TOP ${TOP} MANIFEST ${MANIFEST} EXEMPT ${exempt})
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Loopback addresses outside their tests' own blocks (tests/support/loopback_blocks.cmake):\n  ${text}")
endif()
get_property(blocks GLOBAL PROPERTY QUORLIN_LOOPBACK_BLOCKS)
list(LENGTH blocks count)
message(STATUS "${count} loopback blocks, each file within its own")
