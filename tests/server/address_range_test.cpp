// --allow's ranges, IPv4 and IPv6: what parses, and which addresses each list lets in.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string>
#include <vector>

#include "server/address_range.h"

namespace {

struct ranges_case {
    const char* list;
    std::vector<const char*> inside;  // empty together with outside: the list is refused
    std::vector<const char*> outside;
};

vantord::ip_address address(const char* text)
{
    auto a = vantord::parse_address(text);
    EXPECT_TRUE(a) << text;
    return a.value_or(vantord::ip_address{});
}

class allow_list : public testing::TestWithParam<ranges_case> {};

TEST_P(allow_list, parses_and_matches)
{
    const ranges_case& c = GetParam();
    std::string error;
    auto ranges = vantord::parse_ranges(c.list, error);
    if (c.inside.empty() && c.outside.empty()) {
        EXPECT_FALSE(ranges) << c.list;
        EXPECT_NE(error, "");
        return;
    }
    ASSERT_TRUE(ranges) << error;
    for (const char* a : c.inside)
        EXPECT_TRUE(vantord::in_any(*ranges, address(a))) << a;
    for (const char* a : c.outside)
        EXPECT_FALSE(vantord::in_any(*ranges, address(a))) << a;
}

INSTANTIATE_TEST_SUITE_P(
    table, allow_list,
    testing::Values(
        ranges_case{
            "10.20.0.0/16", {"10.20.0.0", "10.20.255.255", "10.20.3.7"}, {"10.21.0.0", "10.19.255.255", "127.0.0.1"}},
        ranges_case{"10.30.4.7", {"10.30.4.7"}, {"10.30.4.6", "10.30.4.8"}},
        ranges_case{
            "10.30.4.7/32,192.168.1.0/24", {"10.30.4.7", "192.168.1.0", "192.168.1.255"}, {"192.168.2.1", "10.30.4.8"}},
        ranges_case{"0.0.0.0/0", {"0.0.0.0", "255.255.255.255", "10.1.2.3"}, {}},
        ranges_case{"127.0.0.0/8", {"127.0.0.1", "127.200.3.5"}, {"128.0.0.1", "126.255.255.255"}},
        ranges_case{"192.168.1.128/25", {"192.168.1.128", "192.168.1.255"}, {"192.168.1.127"}},
        // Refused: host bits beyond the prefix, bad prefixes, bad addresses, empty parts.
        ranges_case{"10.20.3.7/16", {}, {}}, ranges_case{"10.20.0.0/33", {}, {}}, ranges_case{"10.20.0.0/", {}, {}},
        ranges_case{"10.20.0.0/-1", {}, {}}, ranges_case{"10.20.0.0/1x", {}, {}}, ranges_case{"10.20.0/16", {}, {}},
        ranges_case{"ward-3", {}, {}}, ranges_case{"", {}, {}}, ranges_case{"10.0.0.0/8,", {}, {}},
        ranges_case{",10.0.0.0/8", {}, {}}, ranges_case{"10.0.0.0/8, 10.1.0.0/16", {}, {}},
        // IPv6, and IPv6 beside IPv4; an IPv4 peer reaching an IPv6 socket (::ffff:a.b.c.d) is
        // the IPv4 address, and an IPv6 address is never taken for an IPv4 one.
        ranges_case{"fd00:20::/32",
                    {"fd00:20::", "fd00:20:ffff:ffff::1", "fd00:20::7"},
                    {"fd00:21::", "fd00:1f::1", "::1", "10.0.0.1"}},
        ranges_case{"fd00:20::7", {"fd00:20::7"}, {"fd00:20::6", "fd00:20::8"}},
        ranges_case{"::1", {"::1"}, {"::2", "127.0.0.1"}},
        ranges_case{
            "10.0.0.0/8,fd00::/8", {"10.9.8.7", "::ffff:10.9.8.7", "fdff::1"}, {"::a09:807", "fe80::1", "11.0.0.1"}},
        ranges_case{"::/0", {"::", "10.1.2.3", "fe80::1"}, {}},
        ranges_case{"fe80::/10", {"fe80::1", "febf::1"}, {"fec0::1"}}, ranges_case{"fd00:20::7/64", {}, {}},
        ranges_case{"fd00::/129", {}, {}}, ranges_case{"fd00:::1", {}, {}}, ranges_case{"fd00::1%lo", {}, {}},
        ranges_case{"10.0.0.0/8,fd00::/", {}, {}}));

}  // namespace
