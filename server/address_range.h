// Address ranges a site lets reach the server, written as CIDR: "10.20.0.0/16", "10.20.3.7"
// (one host), "fd00:20::/32", "fd00:20::7" (one host). An IPv4 address is held as IPv6 holds it
// (::ffff:a.b.c.d), so an IPv4 peer that reaches an IPv6 socket falls in the same ranges.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantord {

using ip_address = std::array<std::uint8_t, 16>;

// An IPv4 address (host byte order) as an IPv4-mapped IPv6 one.
ip_address mapped_ipv4(std::uint32_t address);
// "10.20.3.7", "fd00::7" (no range, no zone); empty when it is neither.
std::optional<ip_address> parse_address(std::string_view text);

struct address_range {
    ip_address network{};
    int prefix = 0;  // bits of network that count, 0 to 128
    bool contains(const ip_address& address) const;
};

// A comma-separated list of ranges. Empty with a message in error when a part is not a range or
// has bits set beyond its prefix (a typing slip that would widen or narrow what was meant).
std::optional<std::vector<address_range>> parse_ranges(std::string_view list, std::string& error);

// Whether address lies in any of the ranges.
bool in_any(const std::vector<address_range>& ranges, const ip_address& address);

}  // namespace vantord
