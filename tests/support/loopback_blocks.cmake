# Who owns which loopback addresses. The record file server's port is fixed (6234), so every
# server a test starts listens on an address of its own, 127.61.<block>.<host>. A block belongs to
# the tests named here alone: they take the block's lock (CTest never runs two of them at once),
# they learn their blocks from QUORLIN_TEST_LOOPBACK_BLOCKS (the test servers refuse any other),
# and support_loopback_blocks fails when a file names a block that is not its tests' own.
#
#   quorlin_loopback_block(<block> [TESTS <CTest name>...] [FILES <path from the top folder>...])
#     TESTS  the tests that bind or name addresses of the block (their sources may name it)
#     FILES  other files that name it: benchmarks, scripts, data, and the sources of tests that
#            only some builds make (Windows, RADOS)
#
# A new test takes a block nobody has; a block is never listed twice.

# The library against scripted servers, native and under wine64 (the cross build's own tests).
quorlin_loopback_block(1 TESTS transfer_exchanges transfer_local_files windows_x86_64_tests)
quorlin_loopback_block(2 TESTS server_vantord)
quorlin_loopback_block(4 TESTS server_command_line)
quorlin_loopback_block(5 TESTS tools_command_line)
quorlin_loopback_block(6 TESTS server_vantord_signals)
quorlin_loopback_block(9 FILES bench/transfer/bench_transfer.cpp)
# The address the record_server database names for the record server.
quorlin_loopback_block(10 TESTS e2e_road e2e_real_word_processor e2e_runs e2e_install packaging_debian
                          FILES tests/support/test-database tests/support/test_database.h)
quorlin_loopback_block(11 TESTS transfer_time_limits windows_x86_64_tests)
quorlin_loopback_block(12 TESTS transfer_windows_files windows_x86_64_tests
                          FILES tests/transfer/windows_files_test.cpp)
quorlin_loopback_block(13 TESTS windows_round_trip windows_cli_arguments windows_x86_64_tests
                          FILES tests/windows/CMakeLists.txt tests/windows/cli-arguments
                                tests/windows/round_trip_test.cpp)
quorlin_loopback_block(14 TESTS hospital_demo_hospital)
quorlin_loopback_block(23 TESTS server_vantord_limits)
quorlin_loopback_block(24 TESTS server_vantord_disk)
quorlin_loopback_block(31 TESTS browser_w_quorlin)
quorlin_loopback_block(32 FILES bench/ward/bench_ward.cpp)
quorlin_loopback_block(33 TESTS browser_ward)
quorlin_loopback_block(35 TESTS browser_hostile_keys)
quorlin_loopback_block(37 TESTS browser_pane)
quorlin_loopback_block(51 TESTS server_storage server_storage_failover
                          FILES tests/server/storage_test.cpp tests/server/storage_failover_test.cpp)
quorlin_loopback_block(52 FILES bench/storage/bench_storage.cpp)
