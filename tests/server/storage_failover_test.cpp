// A disk or host of the pool dies while workstations store and fetch through vantord: the pool's
// other copies carry on, no operation fails, and every document acknowledged is there whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vantord_process.h"
#include "transfer/vantor.h"

using namespace vantor_test;

namespace {

std::string cluster(const std::string& command)
{
    const char* state = std::getenv("QUORLIN_TEST_CEPH_STATE");
    return std::string(CEPH_CLUSTER_SCRIPT) + " " + command + " " + (state ? state : "/nonexistent");
}

TEST(storage_failover, an_osd_killed_mid_run_costs_no_operation_and_no_document)
{
    const char* state = std::getenv("QUORLIN_TEST_CEPH_STATE");
    ASSERT_NE(state, nullptr) << "QUORLIN_TEST_CEPH_STATE is not set";
    temp_dir scratch;
    const char* host = "127.61.51.6";
    vantord_process server(host, "rados:" + std::string(state) + "/ceph.conf:vantor", scratch.file("vantord.log"));
    ASSERT_TRUE(server.listening()) << server.log();

    std::map<std::string, std::string> acknowledged;
    int failed = 0;
    auto slowest = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < 200; ++i) {
        if (i == 60) {
            ASSERT_EQ(std::system((cluster("kill-osd") + " 1").c_str()), 0);
        }
        const std::string name = "F:\\failover\\" + std::to_string(i) + ".doc";
        const std::string content = pattern(200 * 1024 + std::size_t(i), unsigned(i));
        write_file(scratch.file("out"), content);
        const auto start = std::chrono::steady_clock::now();
        const int stored = put_file(host, scratch.file("out").c_str(), name.c_str(), 0);
        int fetched = 0;
        if (!acknowledged.empty()) {
            // An earlier document, read back while the pool is short of a copy.
            const auto& [earlier, bytes] = *std::next(acknowledged.begin(), i % acknowledged.size());
            fetched = get_file(host, earlier.c_str(), scratch.file("back").c_str(), 1);
            if (fetched == 0 && read_file(scratch.file("back")) != bytes)
                fetched = 1;
        }
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        if (stored == 0)
            acknowledged[name] = content;
        failed += (stored != 0) + (fetched != 0);
    }
    EXPECT_EQ(failed, 0) << server.log();
    // Within the library's own limit on a transfer that moves no byte.
    EXPECT_LT(slowest, std::chrono::seconds(VANTOR_STALL_TIMEOUT_SECONDS));
    std::printf("slowest store and fetch: %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));

    ASSERT_EQ(std::system((cluster("start-osd") + " 1").c_str()), 0);
    int lost = 0;
    for (const auto& [name, content] : acknowledged) {
        if (get_file(host, name.c_str(), scratch.file("back").c_str(), 1) != 0 ||
            read_file(scratch.file("back")) != content)
            ++lost;
    }
    EXPECT_EQ(acknowledged.size(), 200u);
    EXPECT_EQ(lost, 0);
}

}  // namespace
