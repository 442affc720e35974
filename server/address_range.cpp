#include "server/ipv4_range.h"

#include <arpa/inet.h>
#include <charconv>

namespace vantord {
namespace {

std::optional<ipv4_range> parse_range(std::string_view text)
{
    std::size_t slash = text.find('/');
    std::string address(text.substr(0, slash));
    int prefix = 32;
    if (slash != std::string_view::npos) {
        std::string_view digits = text.substr(slash + 1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || prefix < 0 || prefix > 32)
            return std::nullopt;
    }
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        return std::nullopt;
    ipv4_range range;
    range.mask = prefix == 0 ? 0 : ~std::uint32_t(0) << (32 - prefix);
    range.network = ntohl(parsed.s_addr);
    if ((range.network & ~range.mask) != 0)
        return std::nullopt;
    return range;
}

}  // namespace

std::optional<std::vector<ipv4_range>> parse_ranges(std::string_view list, std::string& error)
{
    std::vector<ipv4_range> ranges;
    for (;;) {
        std::size_t comma = list.find(',');
        std::string_view part = list.substr(0, comma);
        auto range = parse_range(part);
        if (!range) {
            error = "not an address range: \"" + std::string(part) + "\" (use ADDR/BITS, e.g. 10.20.0.0/16)";
            return std::nullopt;
        }
        ranges.push_back(*range);
        if (comma == std::string_view::npos)
            return ranges;
        list.remove_prefix(comma + 1);
    }
}

bool in_any(const std::vector<ipv4_range>& ranges, std::uint32_t address)
{
    for (const ipv4_range& r : ranges)
        if (r.contains(address))
            return true;
    return false;
}

}  // namespace vantord
