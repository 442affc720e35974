/*
 * Parses addresses and CIDR ranges and tests addresses against them. IPv4 and IPv6 text both end
 * up as 16 bytes with a prefix counted over 128 bits, so matching needs no case for the family.
 * Single addresses and comma-separated lists go through the same range parser.
 */
#include "server/address_range.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>

namespace vantord {
namespace {

// Whether the bits of a from bit `from` on are all zero.
bool zero_beyond(const ip_address& a, int from)
{
    for (int bit = from; bit < 128; ++bit)
        if ((a[static_cast<std::size_t>(bit / 8)] >> (7 - bit % 8)) & 1)
            return false;
    return true;
}

std::optional<address_range> parse_range(std::string_view text)
{
    const std::size_t slash = text.find('/');
    // Copied because inet_pton needs a terminated string; without a slash, npos takes the whole
    // text.
    const std::string address(text.substr(0, slash));
    in_addr four{};
    in6_addr six{};
    address_range range;
    int longest;
    if (::inet_pton(AF_INET, address.c_str(), &four) == 1) {
        range.network = mapped_ipv4(ntohl(four.s_addr));
        longest = 32;
    } else if (::inet_pton(AF_INET6, address.c_str(), &six) == 1) {
        std::memcpy(range.network.data(), six.s6_addr, 16);
        longest = 128;
    } else {
        return std::nullopt;
    }
    int prefix = longest;
    if (slash != std::string_view::npos) {
        std::string_view digits = text.substr(slash + 1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || prefix < 0 ||
            prefix > longest)
            return std::nullopt;
    }
    range.prefix = prefix + (128 - longest);
    if (!zero_beyond(range.network, range.prefix))
        return std::nullopt;
    return range;
}

}  // namespace

ip_address mapped_ipv4(std::uint32_t address)
{
    ip_address a{};
    a[10] = a[11] = 0xff;
    for (int i = 0; i < 4; ++i)
        a[static_cast<std::size_t>(12 + i)] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
    return a;
}

std::optional<ip_address> parse_address(std::string_view text)
{
    auto range = parse_range(text);
    if (!range || text.find('/') != std::string_view::npos || (range->prefix != 128))
        return std::nullopt;
    return range->network;
}

bool address_range::contains(const ip_address& address) const
{
    // Whole bytes compare under mask 0xff, the last one perhaps under less: prefix 12 gives 0xff,
    // then 0xf0. Prefix 0 matches every address.
    for (int bit = 0; bit < prefix; bit += 8) {
        const int bits = prefix - bit < 8 ? prefix - bit : 8;
        const auto mask = static_cast<std::uint8_t>(0xff << (8 - bits));
        const auto i = static_cast<std::size_t>(bit / 8);
        if ((address[i] & mask) != (network[i] & mask))
            return false;
    }
    return true;
}

std::optional<std::vector<address_range>> parse_ranges(std::string_view list, std::string& error)
{
    std::vector<address_range> ranges;
    for (;;) {
        // Parts are not trimmed, so a space after a comma, a trailing comma or an empty list is
        // refused.
        std::size_t comma = list.find(',');
        std::string_view part = list.substr(0, comma);
        auto range = parse_range(part);
        if (!range) {
            error = "not an address range: \"" + std::string(part) +
                    "\" (use ADDR/BITS, e.g. 10.20.0.0/16 or fd00:20::/32)";
            return std::nullopt;
        }
        ranges.push_back(*range);
        if (comma == std::string_view::npos)
            return ranges;
        list.remove_prefix(comma + 1);
    }
}

bool in_any(const std::vector<address_range>& ranges, const ip_address& address)
{
    // No ranges gives false, whereas an empty admission::allowed means every peer, so the caller
    // must test for that first.
    for (const address_range& r : ranges)
        if (r.contains(address))
            return true;
    return false;
}

}  // namespace vantord
