// Address ranges a site lets reach the server, written as CIDR: "10.20.0.0/16", "10.20.3.7"
// (one host, /32).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantord {

struct ipv4_range {
    std::uint32_t network = 0;  // host byte order
    std::uint32_t mask = 0;
    bool contains(std::uint32_t address) const { return (address & mask) == network; }
};

// A comma-separated list of ranges. Empty with a message in error when a part is not a range or
// has bits set beyond its prefix (a typing slip that would widen or narrow what was meant).
std::optional<std::vector<ipv4_range>> parse_ranges(std::string_view list, std::string& error);

// Whether address (host byte order) lies in any of the ranges.
bool in_any(const std::vector<ipv4_range>& ranges, std::uint32_t address);

}  // namespace vantord
