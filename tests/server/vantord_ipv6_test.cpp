// IPv6 end to end: vantord listening on "::" serves IPv6 and IPv4 peers alike, an IPv6 address
// of its own serves IPv6 alone, --allow's IPv6 ranges pick the peers, and the library and
// vantor-cli reach a server by an IPv6 address. "::" takes port 6234 of every address, so this
// test runs alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/support/vantord_process.h"
#include "transfer/vantor.h"

using namespace vantor_test;
namespace fs = std::filesystem;

namespace {

struct ipv6_case {
    std::string listen;
    std::vector<std::string> extra;
    const char* logged;  // the listening line
    int from_v6, from_v4;  // get_file's result over ::1 and 127.0.0.1
};

TEST(server_vantord_ipv6, every_interface_serves_both_families_and_ranges_pick_the_peers)
{
    temp_dir scratch, local;
    fs::create_directories(scratch.path() / "root" / "B");
    write_file(scratch.file("root/B/1.doc"), "over either family");
    int run = 0;
    for (const ipv6_case& c : std::vector<ipv6_case>{
             {"::", {}, "[::]:6234 listening ", 0, 0},
             {"::1", {}, "[::1]:6234 listening ", 0, -2},
             {"::", {"--allow", "::1/128"}, "[::]:6234 allowing ::1/128\n", 0, -1},
             {"::", {"--allow", "127.0.0.0/8"}, "[::]:6234 allowing 127.0.0.0/8\n", -1, 0},
             {"::", {"--allow", "fd00::/8,127.0.0.1"}, "[::]:6234 allowing fd00::/8,127.0.0.1\n", -1, 0},
         }) {
        SCOPED_TRACE(c.listen + " " + testing::PrintToString(c.extra));
        vantord_process server(c.listen, scratch.file("root"), scratch.file("log" + std::to_string(++run)), c.extra);
        ASSERT_TRUE(server.listening()) << server.log();
        EXPECT_NE(server.log().find(c.logged), std::string::npos) << server.log();
        for (const auto& [host, expected] : {std::pair<std::string, int>{"::1", c.from_v6}, {"127.0.0.1", c.from_v4}}) {
            const std::string back = local.file("back");
            fs::remove(back);
            EXPECT_EQ(get_file(host.c_str(), "B:\\1.doc", back.c_str(), 1), expected) << host;
            if (expected == 0) {
                EXPECT_EQ(read_file(back), "over either family");
            }
        }
        const std::string log = server.log();
        if (c.from_v6 == 0) {
            EXPECT_NE(log.find("[::1]:"), std::string::npos) << log;
        }
        if (c.from_v4 == 0) {  // an IPv4 peer is named as such, not as ::ffff:127.0.0.1
            EXPECT_NE(log.find(" 127.0.0.1:"), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("::ffff:"), std::string::npos) << log;
        EXPECT_EQ(server.stop(), 0);
    }
}

TEST(server_vantord_ipv6, vantor_cli_stores_and_fetches_by_an_ipv6_address)
{
    temp_dir scratch, local;
    fs::create_directory(scratch.path() / "root");
    vantord_process server("::1", scratch.file("root"), scratch.file("log"));
    ASSERT_TRUE(server.listening()) << server.log();
    write_file(local.file("up"), "by IPv6");
    EXPECT_EQ(run_to_end({VANTOR_CLI_PATH, "put", "::1", local.file("up"), "C:\\6.doc"}, local.path().string()).status,
              0);
    const finished_run got =
        run_to_end({VANTOR_CLI_PATH, "get", "::1", "C:\\6.doc", local.file("down")}, local.path().string());
    EXPECT_EQ(got.status, 0) << got.out << got.err;
    EXPECT_EQ(read_file(local.file("down")), "by IPv6");
}

}  // namespace
