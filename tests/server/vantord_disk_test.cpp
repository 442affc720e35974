// vantord's disk work beside the network: a store's blocks are answered before they are written,
// so a failed write is answered at the next message and such a store never gets its name; a
// fetch answers each request from the block it read ahead. The disk fails for real here: the
// server runs under a file size limit, as on a full disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <unistd.h>

#include "tests/support/vantord_process.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "transfer/vantor.h"

using namespace vantor_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::uint32_t u32_at(const std::string& bytes, std::size_t at)
{
    auto byte = [&](std::size_t i) { return std::uint32_t((unsigned char)bytes[at + i]); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}
std::int32_t status_of(const std::string& reply)
{
    return std::int32_t(u32_at(reply, 2));
}

constexpr std::uint64_t limit = 1 << 20;  // 64 blocks of 16384 bytes

class vantord_disk : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch = new temp_dir;
        fs::create_directory(scratch->path() / "root");
        server = new vantord_process(host, root(), scratch->file("log"), {}, limit);
        ASSERT_TRUE(server->listening()) << server->log();
    }
    static void TearDownTestSuite()
    {
        EXPECT_EQ(server->stop(), 0);  // the failed writes did not end it
        delete server;
        delete scratch;
    }
    static std::string root() { return scratch->file("root"); }

    static inline const std::string host = "127.61.24.1";
    static temp_dir* scratch;
    static vantord_process* server;
    temp_dir local;
};
temp_dir* vantord_disk::scratch = nullptr;
vantord_process* vantord_disk::server = nullptr;

struct failing_store {
    const char* name;
    int blocks;  // sent one by one while the answers are 0
    std::vector<std::int32_t> answers;  // to the blocks sent, then to end_of_data
    bool stored;
};

TEST_F(vantord_disk, a_failed_write_is_answered_at_the_next_message_and_stores_nothing)
{
    for (const failing_store& c :
         std::vector<failing_store>{{"T:\\fits.doc", 64, std::vector<std::int32_t>(65, 0), true},
                                    {"T:\\last block fails.doc", 65,
                                     [] {
                                         std::vector<std::int32_t> a(65, 0);
                                         a.push_back(-2);
                                         return a;
                                     }(),
                                     false},
                                    {"T:\\fails half-way.doc", 80,
                                     [] {
                                         std::vector<std::int32_t> a(65, 0);
                                         a.push_back(-2);  // block 66, the first after the failed write
                                         a.push_back(-2);  // end_of_data
                                         return a;
                                     }(),
                                     false}}) {
        SCOPED_TRACE(c.name);
        raw_client client(host);
        std::string reply;
        ASSERT_TRUE(client.send(put_req(c.name, 1)));
        ASSERT_TRUE(client.receive(6, reply));
        ASSERT_EQ(status_of(reply), 0);
        std::string content = pattern(std::size_t(c.blocks) * 16384, unsigned(c.blocks));
        std::vector<std::int32_t> answers;
        for (int b = 0; b < c.blocks; ++b) {
            ASSERT_TRUE(client.send(block(content.substr(std::size_t(b) * 16384, 16384))));
            ASSERT_TRUE(client.receive(6, reply));
            answers.push_back(status_of(reply));
            if (answers.back() < 0)
                break;  // where the library stops too
        }
        ASSERT_TRUE(client.send(end_of_data()));
        ASSERT_TRUE(client.receive(6, reply));
        answers.push_back(status_of(reply));
        EXPECT_EQ(answers, c.answers);
        ASSERT_TRUE(client.send(close_request()));
        ASSERT_TRUE(client.receive(6, reply));
        EXPECT_EQ(status_of(reply), 0);

        std::string stored = root() + "/T/" + std::string(c.name).substr(3);
        if (c.stored)
            EXPECT_TRUE(read_file(stored) == content);
        else
            EXPECT_FALSE(fs::exists(stored));
    }
    EXPECT_EQ(entries(fs::path(root()) / "T"), 1u);  // the one that fitted, no temporary file
    EXPECT_TRUE(server->wait_for_log("put \"T:\\fails half-way.doc\" 1048576 -2\n", 10s));
}

TEST_F(vantord_disk, the_library_reports_a_store_that_did_not_reach_the_disk)
{
    write_file(local.file("big"), pattern(3 * limit + 5, 3));
    EXPECT_EQ(put_file(host.c_str(), local.file("big").c_str(), "U:\\big.doc", 0), -1);
    EXPECT_FALSE(fs::exists(root() + "/U/big.doc"));
    EXPECT_EQ(entries(fs::path(root()) / "U"), 0u);
    // The trail says why, not only that the client gave up.
    EXPECT_TRUE(server->wait_for_log(
        " store-failed \"U:\\big.doc\" write failed: " + std::string(std::strerror(EFBIG)) + "\n", 10s))
        << server->log();
    // The server goes on serving what fits.
    write_file(local.file("small"), pattern(40000, 4));
    EXPECT_EQ(put_file(host.c_str(), local.file("small").c_str(), "U:\\small.doc", 0), 0);
    EXPECT_EQ(read_file(root() + "/U/small.doc"), pattern(40000, 4));
}

TEST_F(vantord_disk, a_fetch_answers_requests_of_any_size_from_its_read_ahead)
{
    std::string content = pattern(20000, 6);
    fs::create_directories(fs::path(root()) / "V");
    write_file(root() + "/V/doc", content);
    struct reply_header {
        std::int32_t status;
        std::uint32_t length;
        bool operator==(const reply_header&) const = default;
    };
    raw_client client(host);
    std::string reply;
    ASSERT_TRUE(client.send(get_req("V:\\doc")));
    ASSERT_TRUE(client.receive(6, reply));
    ASSERT_EQ(status_of(reply), 0);
    std::vector<reply_header> headers;
    std::string fetched;
    // 0 and more than a block both stand for a whole block.
    for (std::uint32_t wanted : {1000u, 16384u, 10u, 0u, 20000u}) {
        ASSERT_TRUE(client.send(be16(13) + be32(wanted)));
        ASSERT_TRUE(client.receive(10, reply));
        reply_header h{status_of(reply), u32_at(reply, 6)};
        headers.push_back(h);
        std::string data;
        ASSERT_TRUE(client.receive(h.length, data));
        fetched += data;
    }
    EXPECT_EQ(headers, (std::vector<reply_header>{{0, 1000}, {0, 16384}, {0, 10}, {0, 2606}, {1, 0}}));
    EXPECT_TRUE(fetched == content);
}

}  // namespace

// A store cut off when an earlier server ended (killed, a power cut) leaves its temporary file;
// the next start removes it, with a line in the trail, and nothing else: not a file a store
// still holds (locked), nor a file of another kind. The process number in a name says nothing:
// a server run as a container's first process always has the same one.
TEST(vantord_start, removes_the_temporary_files_no_store_holds)
{
    temp_dir scratch;
    const fs::path root = scratch.path() / "root";
    fs::create_directories(root / "D" / "MRDATA" / "78");
    fs::create_directories(root / "E");
    // A process number no system gives (above the largest pid_max): its server is gone.
    const std::string gone = ".vantor-store-4194305-7.part";
    const std::string living_pid = ".vantor-store-1-0.part";
    const std::string held = ".vantor-store-" + std::to_string(::getpid()) + "-1.part";
    const fs::path files[] = {root / "D" / "MRDATA" / "78" / gone,
                              root / gone,
                              root / living_pid,
                              root / "E" / held,
                              root / "E" / ".vantor-store-notes.part",
                              root / "E" / "3.doc.part"};
    for (const fs::path& f : files)
        std::ofstream(f) << "half a document";
    // As a store being written holds it.
    const int holder = ::open(files[3].c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    fs::create_directory_symlink(root / "D", root / "E" / "link");

    vantord_process server("127.61.24.2", root.string(), scratch.file("log"));
    ASSERT_TRUE(server.listening()) << server.log();
    ASSERT_TRUE(server.wait_for_log("3 stale stores removed")) << server.log();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(fs::exists(files[i])) << files[i];
    for (std::size_t i = 3; i < std::size(files); ++i)
        EXPECT_TRUE(fs::exists(files[i])) << files[i];
    const std::string log = server.log();
    EXPECT_NE(log.find("stale store D/MRDATA/78/" + gone), std::string::npos) << log;
    EXPECT_NE(log.find("stale store " + gone), std::string::npos) << log;
    EXPECT_NE(log.find("stale store " + living_pid), std::string::npos) << log;
    EXPECT_EQ(server.stop(), 0);
    ::close(holder);
}
