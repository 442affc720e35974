#pragma once
// The loopback blocks of the running test (tests/support/loopback_blocks.cmake): CTest names them
// in QUORLIN_TEST_LOOPBACK_BLOCKS. A test server on an address 127.61.B.x of another block could
// meet the server of a test running beside it, so the test servers refuse such an address.

#include <cstdlib>
#include <string>

namespace vantor_test {

// Empty when the test may listen on `address`; otherwise why it may not. Outside CTest (no
// QUORLIN_TEST_LOOPBACK_BLOCKS) and outside 127.61.0.0/16 every address is allowed.
inline std::string loopback_refusal(const std::string& address)
{
    const char* blocks = std::getenv("QUORLIN_TEST_LOOPBACK_BLOCKS");
    const std::string net = "127.61.";
    if (blocks == nullptr || address.compare(0, net.size(), net) != 0)
        return {};
    const std::size_t end = address.find('.', net.size());
    const std::string block = address.substr(net.size(), end == std::string::npos ? end : end - net.size());
    if ((std::string(",") + blocks + ",").find("," + block + ",") != std::string::npos)
        return {};
    return address + " is in no loopback block of this test (its blocks: " + (*blocks ? blocks : "none") +
           "; tests/support/loopback_blocks.cmake)";
}

}  // namespace vantor_test
