// The same requests answered alike whether vantord keeps its documents in a local folder or in a
// RADOS pool (the private test cluster of tests/support: QUORLIN_TEST_CEPH_CONF), and what only a
// pool shared by several front-ends must also hold.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <signal.h>

#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vantord_process.h"
#include "transfer/vantor.h"

using namespace vantor_test;
namespace fs = std::filesystem;

namespace {

// Storage tests own 127.61.51.x.
std::string ceph_conf()
{
    const char* conf = std::getenv("QUORLIN_TEST_CEPH_CONF");
    return conf ? conf : "";
}

// With the variable unset this gives "rados::vantor", so both fixtures assert that ceph_conf() is
// not empty before they start a server on it.
std::string pool_storage()
{
    return "rados:" + ceph_conf() + ":vantor";
}

// A name part of 255 bytes in UTF-8, the most a folder entry holds: 83 characters of three
// bytes and "ab.doc" (172 bytes in GBK).
std::string longest_chinese_part()
{
    std::string part;
    // The two bytes are the GBK form of the character, so the string built here is 83 * 2 + 6 =
    // 172 bytes long. It reaches the 255-byte limit once the name is turned into UTF-8: 83 * 3 +
    // 6.
    for (int i = 0; i < 83; ++i)
        part += "\xb2\xa1";  // 病
    return part + "ab.doc";
}

// One value of the test parameter: the name chooses the storage in SetUp and ends the test's name,
// the address is where that run's server listens.
struct backend {
    const char* name;
    const char* address;
};

// Runs its test body once per backend, each time against a newly started server, so a difference
// between folder and pool shows as one instance failing.
class storage_test : public testing::TestWithParam<backend> {
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp, and gtest then skips the test body: without a cluster
        // the pool instance fails at once instead of running against no server.
        if (std::string(GetParam().name) == "pool") {
            ASSERT_FALSE(ceph_conf().empty()) << "QUORLIN_TEST_CEPH_CONF is not set";
            storage_ = pool_storage();
        } else {
            fs::create_directory(scratch_.path() / "root");
            storage_ = scratch_.file("root");
        }
        server_ = std::make_unique<vantord_process>(GetParam().address, storage_, scratch_.file("vantord.log"));
        ASSERT_TRUE(server_->listening()) << server_->log();
    }
    // Each test's documents under a prefix of its own, so runs and backends never meet.
    std::string name(const std::string& rest) const
    {
        // For a parameterised test gtest's name includes the parameter, as in
        // stores_fetches_and_deletes_alike/pool, which is what keeps the backends apart.
        return std::string("T:\\") + testing::UnitTest::GetInstance()->current_test_info()->name() + "\\" + rest;
    }
    const char* host() const { return GetParam().address; }

    // Declared before server_ and so destroyed after it: the folder holding the storage root and
    // the log outlives the server object that uses them.
    temp_dir scratch_;
    std::string storage_;
    std::unique_ptr<vantord_process> server_;
};

// The rows run in order against one server and build on each other. For a.doc: "first" is stored,
// a second store with option 0 gets -4 and must leave "first" readable, option 2 replaces it with
// "second", and after the delete a fetch gets -4 and another delete -1. Moving or removing a row
// changes what later rows must expect.
TEST_P(storage_test, stores_fetches_and_deletes_alike)
{
    // The first word of what selects the operation. content is the bytes to send for a store and
    // the bytes expected back for a fetch that succeeds; option is passed on for stores alone.
    struct step {
        const char* what;
        std::string remote;
        std::string content;  // for a store
        int option;
        int expected;
    };
    const std::string chinese = name(longest_chinese_part());
    const std::string big = pattern(5 * 1024 * 1024 + 3, 7);  // beyond one chunk of the pool's reads
    for (const step& s : std::vector<step>{
             {"store new", name("a.doc"), "first", 0, 0},
             {"store over without replace", name("a.doc"), "second", 0, -4},
             {"fetch keeps the first", name("a.doc"), "first", 0, 0},
             {"store over with replace", name("a.doc"), "second", 2, 0},
             {"fetch the replacement", name("a.doc"), "second", 0, 0},
             {"store empty", name("empty.doc"), "", 0, 0},
             {"fetch empty", name("empty.doc"), "", 0, 0},
             {"store one block and one byte", name("b.doc"), pattern(16385, 3), 0, 0},
             {"fetch one block and one byte", name("b.doc"), pattern(16385, 3), 0, 0},
             {"store big", name("big.doc"), big, 0, 0},
             {"fetch big", name("big.doc"), big, 0, 0},
             {"store a 255-byte Chinese name", chinese, "病历", 0, 0},
             {"fetch a 255-byte Chinese name", chinese, "病历", 0, 0},
             {"fetch missing", name("missing.doc"), "", 0, -4},
             {"delete", name("a.doc"), "", 0, 0},
             {"fetch deleted", name("a.doc"), "", 0, -4},
             {"delete again", name("a.doc"), "", 0, -1},
             {"store refused: leaves the root", "..\\escape.doc", "x", 1, -4},
             {"store refused: empty part", "D:\\\\x.doc", "x", 1, -4},
             {"store refused: staging name", "D:\\.vantor-store-1-1.part", "x", 1, -4},
             {"store refused: not GBK", "S:\\\xff.doc", "x", 1, -4},
             {"fetch refused: leaves the root", "D:\\..\\..\\x.doc", "", 0, -4},
         }) {
        SCOPED_TRACE(s.what);
        const std::string what = s.what;
        // A row whose text starts with neither "store" nor "fetch" is run as a delete, so the
        // wording of a new row matters.
        if (what.starts_with("store")) {
            write_file(scratch_.file("out"), s.content);
            EXPECT_EQ(put_file(host(), scratch_.file("out").c_str(), s.remote.c_str(), s.option), s.expected);
        } else if (what.starts_with("fetch")) {
            // Removes the previous row's result, so the bytes compared below can't be left over
            // from an earlier fetch.
            fs::remove(scratch_.file("back"));
            EXPECT_EQ(get_file(host(), s.remote.c_str(), scratch_.file("back").c_str(), 1), s.expected);
            if (s.expected == 0) {
                EXPECT_EQ(read_file(scratch_.file("back")), s.content);
            }
        } else {
            EXPECT_EQ(delete_file(host(), s.remote.c_str()), s.expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(backends, storage_test,
                         testing::Values(backend{"folder", "127.61.51.1"}, backend{"pool", "127.61.51.2"}),
                         [](const testing::TestParamInfo<backend>& info) { return std::string(info.param.name); });

// Two vantord on one pool, as two hosts of a hospital serve it.
class shared_pool : public testing::Test {
protected:
    // Both servers get the same pool and differ in address and log, so whatever one knows of the
    // other's stores must come through the pool.
    void SetUp() override
    {
        ASSERT_FALSE(ceph_conf().empty()) << "QUORLIN_TEST_CEPH_CONF is not set";
        a_ = std::make_unique<vantord_process>(a, pool_storage(), scratch_.file("a.log"));
        b_ = std::make_unique<vantord_process>(b, pool_storage(), scratch_.file("b.log"));
        ASSERT_TRUE(a_->listening()) << a_->log();
        ASSERT_TRUE(b_->listening()) << b_->log();
    }
    static constexpr const char* a = "127.61.51.3";
    static constexpr const char* b = "127.61.51.4";
    temp_dir scratch_;
    std::unique_ptr<vantord_process> a_, b_;
};

// First a plain store through a and fetch through b, then 300 fetches through b while a writer
// keeps swapping two versions through a. Every fetch must return one of the two versions complete.
TEST_F(shared_pool, what_one_front_end_stores_the_other_serves_whole_at_once)
{
    // The versions differ in pattern and by 9 bytes in length, so a truncated or mixed result
    // equals neither and is counted in others.
    const std::string old_version = pattern(200 * 1024, 1), new_version = pattern(200 * 1024 + 9, 2);
    write_file(scratch_.file("old"), old_version);
    write_file(scratch_.file("new"), new_version);
    const char* name = "P:\\shared\\replaced.doc";
    // Option 2 lets the store succeed even if the pool already holds a document of this name.
    ASSERT_EQ(put_file(a, scratch_.file("old").c_str(), name, 2), 0);
    ASSERT_EQ(get_file(b, name, scratch_.file("seen").c_str(), 1), 0);
    EXPECT_EQ(read_file(scratch_.file("seen")), old_version);

    // The replaces come from another process: the library's calls may not overlap in one.
    std::atomic<bool> done{false};
    std::atomic<int> replaced{0}, failed_replaces{0};
    std::thread writer([&] {
        for (int i = 0; !done; ++i) {
            // The old version is in place at the start, so i = 0 sends the new one and the two
            // then alternate: every successful replace changes the content.
            const std::string from = i % 2 ? scratch_.file("old") : scratch_.file("new");
            const int pid = spawn({VANTOR_CLI_PATH, "put", a, from, name, "--option", "2"}, scratch_.file("cli.out"));
            (wait_exit(pid) == 0 ? replaced : failed_replaces)++;
        }
    });
    // Results are counted, not asserted, while the writer runs: an ASSERT returning before join()
    // would destroy a joinable thread, which terminates the whole test program.
    int olds = 0, news = 0, others = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string back = scratch_.file("back");
        if (get_file(b, name, back.c_str(), 1) != 0) {
            ++others;
            continue;
        }
        // A file that can't be read becomes "", which matches neither version and so lands in
        // others.
        const std::string got = read_file(back).value_or("");
        (got == old_version ? olds : got == new_version ? news : others)++;
    }
    done = true;
    writer.join();
    EXPECT_EQ(others, 0) << "fetches neither whole version";
    EXPECT_EQ(failed_replaces, 0);
    // These lower bounds show that the race took place: without enough replaces, or with just one
    // version ever seen, the zero in others would prove little.
    EXPECT_GT(replaced, 10);
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
}

TEST_F(shared_pool, a_fetch_replaced_under_it_ends_rather_than_mix_two_versions)
{
    // Three chunks of the pool's reads; the replacement comes while the first is being sent.
    const std::string old_version = pattern(9 * 1024 * 1024, 3), new_version = pattern(9 * 1024 * 1024, 4);
    write_file(scratch_.file("old"), old_version);
    write_file(scratch_.file("new"), new_version);
    const char* name = "P:\\shared\\long.doc";
    ASSERT_EQ(put_file(a, scratch_.file("old").c_str(), name, 2), 0);

    // A raw connection lets the test pause between two blocks and replace the document there;
    // get_file would run the fetch through in one call.
    raw_client reader(b);
    ASSERT_TRUE(reader.connected());
    std::string reply;
    ASSERT_TRUE(reader.send(get_req(name)));
    ASSERT_TRUE(reader.receive(6, reply));
    std::string fetched;
    bool ended = false, replaced = false;
    while (!ended) {
        // A failed send or receive is the outcome wanted here: the server has dropped the
        // connection instead of sending further blocks.
        if (!reader.send(data_request()) || !reader.receive(10, reply)) {
            ended = true;
            break;
        }
        // The length is big-endian in bytes 6 to 9 of the reply: 00 00 40 00 gives 64 << 8 =
        // 16384. Going through uint8_t first matters where char is signed, as a byte of 0x80 or
        // more would otherwise spread its sign into the upper bits.
        const std::uint32_t length = (std::uint32_t(std::uint8_t(reply[6])) << 24) |
                                     (std::uint32_t(std::uint8_t(reply[7])) << 16) |
                                     (std::uint32_t(std::uint8_t(reply[8])) << 8) | std::uint8_t(reply[9]);
        // Length 0 is the regular end of a document. Leaving here keeps ended false, so a fetch
        // that completes despite the replacement fails the check below.
        if (length == 0)
            break;
        std::string data;
        ASSERT_TRUE(reader.receive(length, data));
        fetched += data;
        // Done once, after the first block has arrived, so the fetch is certain to have begun on
        // the old version.
        if (!replaced) {
            ASSERT_EQ(put_file(a, scratch_.file("new").c_str(), name, 2), 0);
            replaced = true;
        }
    }
    EXPECT_TRUE(ended) << "the fetch went on over the replacement";
    EXPECT_LT(fetched.size(), old_version.size());
    // What did arrive must be an unbroken prefix of the old version; both versions have the same
    // length, so size alone could not tell them apart.
    EXPECT_TRUE(old_version.starts_with(fetched)) << "bytes of the new version in the old one's fetch";
    EXPECT_TRUE(b_->wait_for_log("read-error"));
    ASSERT_EQ(get_file(b, name, scratch_.file("back").c_str(), 1), 0);
    EXPECT_TRUE(read_file(scratch_.file("back")) == new_version);
}

TEST_F(shared_pool, a_document_beyond_the_pools_largest_write_is_refused_and_logged)
{
    // The test cluster's osd_max_write_size is 16 MiB.
    write_file(scratch_.file("huge"), pattern(16 * 1024 * 1024 + 1, 5));
    // One byte over 16 MiB, 16777217 in all. The test asks for a failure without fixing its code,
    // then checks through the other server that the name gives -4, as a missing document does.
    EXPECT_NE(put_file(a, scratch_.file("huge").c_str(), "P:\\shared\\huge.doc", 0), 0);
    EXPECT_TRUE(a_->wait_for_log("larger than the pool's largest write"));
    EXPECT_EQ(get_file(b, "P:\\shared\\huge.doc", scratch_.file("back").c_str(), 1), -4);
}

TEST_F(shared_pool, a_front_end_killed_costs_no_read_of_the_other)
{
    const std::string content = pattern(200 * 1024, 6);
    write_file(scratch_.file("doc"), content);
    ASSERT_EQ(put_file(a, scratch_.file("doc").c_str(), "P:\\shared\\both.doc", 2), 0);
    const std::string address = "127.61.51.7";
    // Started by hand and not through the fixture because the test needs the process number to
    // kill it.
    const int doomed = spawn({VANTORD_PATH, "--storage", pool_storage(), "--listen", address}, scratch_.file("d.log"));
    // Polls the log for up to 2000 * 5 ms, about 10 seconds. Running out of tries is not reported
    // here; the fetches that follow would fail instead.
    for (int i = 0; i < 2000 && read_file(scratch_.file("d.log")).value_or("").find(" listening ") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int failed = 0;
    for (int i = 0; i < 60; ++i) {
        if (i == 20) {
            ::kill(doomed, SIGKILL);
            // wait_exit is expected to give -1 for a process ended by a signal. Waiting also makes
            // sure the server is gone before the next fetch tries it.
            EXPECT_EQ(wait_exit(doomed), -1);
        }
        // Workstations reading through both front-ends; the killed one's reads fail from then on.
        const int through_doomed = get_file(address.c_str(), "P:\\shared\\both.doc", scratch_.file("d").c_str(), 1);
        // Compares two truths, so it checks both halves: fetches 0 to 19 must succeed and 20 to 59
        // must fail.
        EXPECT_EQ(through_doomed == 0, i < 20) << i;
        if (get_file(b, "P:\\shared\\both.doc", scratch_.file("back").c_str(), 1) != 0 ||
            read_file(scratch_.file("back")) != content)
            ++failed;
    }
    EXPECT_EQ(failed, 0);
}

// Eight blocks, 131072 bytes, are sent and answered, but no end of data follows, so the store is
// still open when its server is killed.
TEST_F(shared_pool, a_front_end_killed_in_the_middle_of_a_store_leaves_nothing)
{
    const std::string address = "127.61.51.5";
    const int pid = spawn({VANTORD_PATH, "--storage", pool_storage(), "--listen", address}, scratch_.file("c.log"));
    for (int i = 0; i < 2000 && read_file(scratch_.file("c.log")).value_or("").find(" listening ") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        // The client lives until the server has been killed and waited for. Were it to disconnect
        // first, the server could see an abandoned store and the kill would no longer hit one in
        // progress.
        raw_client client(address);
        ASSERT_TRUE(client.connected());
        std::string reply;
        ASSERT_TRUE(client.send(put_req("P:\\shared\\cut.doc", 0)));
        ASSERT_TRUE(client.receive(6, reply));
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(client.send(block(pattern(16384, unsigned(i)))));
            ASSERT_TRUE(client.receive(6, reply));
        }
        ::kill(pid, SIGKILL);
        EXPECT_EQ(wait_exit(pid), -1);
    }
    // Asked through the surviving server: -4, as for a name never stored, so no part of the
    // document became visible in the pool.
    EXPECT_EQ(get_file(b, "P:\\shared\\cut.doc", scratch_.file("back").c_str(), 1), -4);
}

}  // namespace
