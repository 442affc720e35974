# The loopback check on small trees of its own: what it must refuse, and what it must let pass.
#   cmake -DSCRATCH=<folder> -P loopback_refusals.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/loopback_check.cmake)
set(net "127.61")  # so that this file itself names no block

# One case: the table (CMake code), files (PATH=TEXT, PATH from the case's top), the manifest's
# lines (TEST=PATH), and a pattern the problems must match ("" for none).
set(failures 0)
function(check_case name table files manifest expected)
  set(top ${SCRATCH}/${name})
  file(REMOVE_RECURSE ${top})
  foreach(entry IN LISTS files)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} path)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 text)
    file(WRITE ${top}/${path} "${text}\n")
  endforeach()
  set(lines)
  foreach(entry IN LISTS manifest)
    string(REPLACE "=" "=${top}/" entry "${entry}")
    string(APPEND lines "${entry}\n")
  endforeach()
  file(WRITE ${top}/manifest "${lines}")
  quorlin_loopback_forget()
  cmake_language(EVAL CODE "${table}")
  quorlin_loopback_problems(problems TOP ${top} MANIFEST ${top}/manifest)
  if(expected STREQUAL "" AND problems)
    message("${name}: refused what it should let pass: ${problems}")
    math(EXPR failures "${failures} + 1")
  elseif(NOT expected STREQUAL "" AND NOT problems MATCHES "${expected}")
    message("${name}: expected a problem matching '${expected}', got: ${problems}")
    math(EXPR failures "${failures} + 1")
  else()
    message("${name}: as expected")
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

set(two_tests "quorlin_loopback_block(7 TESTS a_one)\nquorlin_loopback_block(8 TESTS b_two)")
check_case(own_blocks "${two_tests}"
           "tests/a/one.cpp=server(\"${net}.7.1\");tests/b/two.cpp=server(\"${net}.8.1\")"
           "a_one=tests/a/one.cpp;b_two=tests/b/two.cpp" "")
check_case(another_tests_block "${two_tests}"
           "tests/a/one.cpp=server(\"${net}.7.1\");tests/b/two.cpp=server(\"${net}.7.2\")"
           "a_one=tests/a/one.cpp;b_two=tests/b/two.cpp" "tests/b/two.cpp names ${net}.7, the block of a_one, but is a source of b_two")
check_case(a_source_shared_with_a_test_outside_the_block "${two_tests}"
           "tests/a/one.cpp=server(\"${net}.7.1\")" "a_one=tests/a/one.cpp;b_two=tests/a/one.cpp"
           "is a source of b_two")
check_case(a_block_listed_twice "${two_tests}\nquorlin_loopback_block(7 TESTS b_two)"
           "tests/a/one.cpp=server(\"${net}.7.1\")" "a_one=tests/a/one.cpp" "block 7 is listed twice")
check_case(a_block_nobody_owns "${two_tests}"
           "tests/a/one.cpp=server(\"${net}.9.1\")" "a_one=tests/a/one.cpp" "names ${net}.9, a block nobody owns")
check_case(a_file_of_no_test "${two_tests}"
           "scripts/serve=listen ${net}.7.3" "" "scripts/serve names ${net}.7 \\(of a_one\\), yet is none")
check_case(a_file_the_block_lists "quorlin_loopback_block(7 TESTS a_one FILES scripts/serve)"
           "scripts/serve=listen ${net}.7.3" "" "")
check_case(a_block_put_together_at_run_time "${two_tests}"
           "tests/a/one.cpp=server(\"${net}.\" + std::to_string(7) + \".1\")" "a_one=tests/a/one.cpp"
           "puts a block's number into an address at run time")
check_case(no_block_number "quorlin_loopback_block(300 TESTS a_one)" "" "" "block 300 is no number from 0 to 255")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} cases of the loopback check went wrong")
endif()
