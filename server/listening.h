// The sockets vantord listens on: every address that ADDR names, an IPv4 or IPv6 address
// ("192.168.10.5", "::", "fd00::5") or a host name ("localhost", "records.ward.example").
// "::" takes IPv4 peers as well; an IPv6 address of its own, IPv6 peers alone.
#pragma once

#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "server/address_range.h"
#include "server/unique_fd.h"

namespace vantord {

struct listening_socket {
    unique_fd fd;
    std::string where;  // "192.168.10.5:6234", "[fd00::5]:6234"
    bool loopback = false;
};

// Listens on port on each address of host; empty with a message in error when none can be, or
// when one that exists here cannot be (in use, say). An address of the name that this system
// does not have (IPv6 switched off, say) is passed over while another one serves.
std::vector<listening_socket> listen_on(const std::string& host, int port, std::string& error);

// A peer's address as text ("10.20.3.7", "fd00::7"; an IPv4 peer reaching an IPv6 socket as
// its IPv4 address), and as --allow's ranges match it.
struct peer_address {
    std::string host;
    std::string with_port;  // "10.20.3.7:50012", "[fd00::7]:50012"
    ip_address address{};
};
peer_address describe_peer(const sockaddr_storage& from);

}  // namespace vantord
