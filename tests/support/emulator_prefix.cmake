# Tests of a cross build run under wine64 (the toolchain's emulator). Wine keeps its state in a
# prefix, made on the first start: it lives in the build folder, and one fixture makes it before
# any test runs, so parallel tests never race to create it. No display is needed for console
# programs; wine's own debug output stays off.
set(QUORLIN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(QUORLIN_EMULATOR_ENVIRONMENT "WINEPREFIX=${QUORLIN_WINE_PREFIX}" "WINEDEBUG=-all" "DISPLAY=")
get_filename_component(wine_folder ${CMAKE_CROSSCOMPILING_EMULATOR} DIRECTORY)
find_program(QUORLIN_WINESERVER NAMES wineserver64 wineserver HINTS ${wine_folder}
             NO_CMAKE_FIND_ROOT_PATH)

add_test(NAME emulator_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot.exe --init)
set_tests_properties(emulator_prefix PROPERTIES FIXTURES_SETUP emulator TIMEOUT 120
                     ENVIRONMENT "${QUORLIN_EMULATOR_ENVIRONMENT}")
if(QUORLIN_WINESERVER)
  # Ends wine's server and what it still runs, so nothing of wine outlives the run (it may
  # have ended by itself already).
  add_test(NAME emulator_stop COMMAND sh -c "\"$0\" -k; exit 0" ${QUORLIN_WINESERVER})
  set_tests_properties(emulator_stop PROPERTIES FIXTURES_CLEANUP emulator TIMEOUT 60
                       ENVIRONMENT "${QUORLIN_EMULATOR_ENVIRONMENT}")
endif()
