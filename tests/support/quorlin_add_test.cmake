# quorlin_add_test(NAME n SOURCES s... [LIBS l...] [QT] [DATABASE] [TIMEOUT seconds]
#                  [WRAPPER command...])
#   NAME      <folder>_<subject> in snake_case: the folder under tests/, then what it tests
#             (server_vantord, platform_text, login_w_login); CTest shows the same name
#   QT        the test uses widgets: main() makes a QApplication (offscreen)
#   DATABASE  the test needs the private PostgreSQL cluster and the SQLite file
#             (the fixture test_database starts and stops them)
#   OUTAGE_DATABASE  the same databases on a cluster of the test's own, which it may stop,
#             restart and freeze (the fixture outage_database)
#   WRAPPER   a command that runs the test program (given as its last arguments)
# A test that listens on loopback addresses takes a block of them in
# tests/support/loopback_blocks.cmake.
function(quorlin_add_test)
  cmake_parse_arguments(T "QT;DATABASE;OUTAGE_DATABASE" "NAME;TIMEOUT" "SOURCES;LIBS;WRAPPER" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE quorlin_test_support_qt_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE GTest::gmock ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  if(MINGW)
    target_link_options(${T_NAME} PRIVATE -static)  # runs where no compiler runtime is installed
  endif()
  if(T_WRAPPER)
    add_test(NAME ${T_NAME}
             COMMAND ${T_WRAPPER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # LeakSanitizer reports the memory our code loses; it stays off for the database tests alone,
  # whose runs lose memory in code of others: the PostgreSQL ODBC driver drops blocks of the
  # statements it executes, the program on a real display (tests/e2e) loses some in Qt's D-Bus
  # thread, and Qt drops its mouse event when an error unwinds through it to the application
  # object (app_system_error).
  if(T_DATABASE OR T_OUTAGE_DATABASE)
    set(detect_leaks 0)
  else()
    set(detect_leaks 1)
  endif()
  # The user's own settings (where a window remembers its place) and cache (the splash's kept
  # pictures): folders of the test's own in the build tree, never the developer's.
  set(env "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8" "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.config"
          "XDG_CACHE_HOME=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.cache"
          "ASAN_OPTIONS=detect_leaks=${detect_leaks}:abort_on_error=1"
          "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
          ${QUORLIN_EMULATOR_ENVIRONMENT})
  if(T_DATABASE)
    get_property(db_env GLOBAL PROPERTY QUORLIN_TEST_DB_ENV)
    list(APPEND env ${db_env})
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED test_database)
  endif()
  if(T_OUTAGE_DATABASE)
    get_property(db_env GLOBAL PROPERTY QUORLIN_OUTAGE_DB_ENV)
    list(APPEND env ${db_env})
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED outage_database RESOURCE_LOCK outage_database)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set_property(TEST ${T_NAME} APPEND PROPERTY FIXTURES_REQUIRED emulator)
  endif()
  quorlin_loopback_test(${T_NAME} SOURCES ${T_SOURCES} ${T_WRAPPER})
endfunction()
