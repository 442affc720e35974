// vantord against hostile and unwelcome peers: trickled messages, peers hogging slots, floods of
// refused connections, peers outside --allow, stores and deletes on a --read-only server. The
// library connects from 127.0.0.1; raw clients connect from addresses of their own in 127.61.23.x
// to be other peers.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/support/vantord_process.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "transfer/vantor.h"

using namespace vantor_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A server of its own on host with a fresh root.
struct served {
    served(const std::string& host, std::vector<std::string> options)
        : root(dir.file("root")), server((fs::create_directory(root), host), root, dir.file("log"), std::move(options))
    {
    }
    temp_dir dir;
    std::string root;
    vantord_process server;
};

// The good client's errand: a store and a fetch of the same document through the library.
void expect_served(const std::string& host, const temp_dir& local, const std::string& name)
{
    std::string content = pattern(100000, 5);
    write_file(local.file("good"), content);
    ASSERT_EQ(put_file(host.c_str(), local.file("good").c_str(), name.c_str(), 1), 0);
    ASSERT_EQ(get_file(host.c_str(), name.c_str(), local.file("good-back").c_str(), 1), 0);
    EXPECT_TRUE(read_file(local.file("good-back")) == content);
}

struct trickled {
    const char* what;
    std::string at_once;  // sent in one go
    std::size_t replies;  // status replies to read after it
    std::string then_slowly;  // then sent a byte at a time
    std::chrono::milliseconds pause;
    const char* logged;
};

TEST(vantord_deadlines, a_message_trickled_byte_by_byte_is_cut_at_its_deadline)
{
    const std::string host = "127.61.23.1";
    served s(host, {"--message-timeout", "1", "--idle-timeout", "2"});
    ASSERT_TRUE(s.server.listening()) << s.server.log();
    fs::create_directories(fs::path(s.root) / "L");
    write_file(s.root + "/L/there.doc", pattern(50000));
    temp_dir local;

    for (const trickled& t : std::vector<trickled>{
             {"a long name", be16(2) + be16(16396), 0, std::string(100, 'n'), 100ms,
              "timed-out no complete message in time"},
             {"a type code", "", 0, std::string(1, '\0'), 100ms, "timed-out no complete message in time"},
             {"a block of a store", put_req("L:\\slow.doc", 1), 1, block(pattern(100)), 100ms,
              "put \"L:\\slow.doc\" 0 timed-out"},
             {"a data request of a fetch", get_req("L:\\there.doc"), 1, data_request(), 400ms,
              "get \"L:\\there.doc\" 0 timed-out"},
             {"nothing at all", "", 0, "", 100ms, "timed-out no complete message in time"}}) {
        SCOPED_TRACE(t.what);
        std::size_t before = count_of(s.server.log(), t.logged);
        raw_client slow(host, "127.61.23.100");
        ASSERT_TRUE(slow.connected());
        std::string reply;
        ASSERT_TRUE(slow.send(t.at_once));
        for (std::size_t i = 0; i < t.replies; ++i)
            ASSERT_TRUE(slow.receive(6, reply));
        // Every byte is on time for an idle limit that restarts with each one; the message's
        // own deadline is not.
        EXPECT_TRUE(slow.trickle_until_closed(t.then_slowly, t.pause) || slow.closed_within(10s));
        EXPECT_TRUE(s.server.wait_for_log(t.logged, 10s));
        EXPECT_EQ(count_of(s.server.log(), t.logged), before + 1);
    }
    EXPECT_FALSE(fs::exists(fs::path(s.root) / "L" / "slow.doc"));
    EXPECT_EQ(entries(fs::path(s.root) / "L"), 1u);  // nor a temporary file
    expect_served(host, local, "L:\\good.doc");
}

TEST(vantord_deadlines, slow_peers_never_lock_a_good_client_out)
{
    const std::string host = "127.61.23.2";
    served s(host,
             {"--max-clients", "8", "--max-per-peer", "2", "--max-waiting-per-peer", "1", "--message-timeout", "1"});
    ASSERT_TRUE(s.server.listening()) << s.server.log();
    temp_dir local;

    // Three hostile peers, four connections each (two served, one waiting, one turned away),
    // every one trickling a name that would take half an hour, reconnecting as soon as they are
    // dropped or turned away.
    std::atomic<bool> stop{false};
    std::vector<std::thread> attackers;
    for (int peer = 0; peer < 3; ++peer)
        for (int c = 0; c < 4; ++c)
            attackers.emplace_back([&, peer] {
                std::string source = "127.61.23." + std::to_string(101 + peer);
                while (!stop) {
                    raw_client slow(host, source);
                    if (!slow.connected() || !slow.send(be16(2) + be16(16396))) {
                        std::this_thread::sleep_for(10ms);
                        continue;
                    }
                    while (!stop && !slow.trickle_until_closed(std::string(5, 'n'), 50ms)) {}
                    std::this_thread::sleep_for(10ms);
                }
            });
    EXPECT_TRUE(s.server.wait_for_log("refused too many connections from this peer", 20s));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        expect_served(host, local, "N:\\good\\" + std::to_string(round) + ".doc");
    }
    // The slow ones were dropped at their deadline, not left to hold their slots.
    EXPECT_TRUE(s.server.wait_for_log("timed-out no complete message in time", 20s));
    stop = true;
    for (auto& a : attackers)
        a.join();
}

TEST(vantord_admission, beyond_its_share_a_peer_waits_for_its_own_slots)
{
    const std::string host = "127.61.23.3";
    served s(host,
             {"--max-clients", "10", "--max-per-peer", "2", "--max-waiting-per-peer", "1", "--message-timeout", "3"});
    ASSERT_TRUE(s.server.listening()) << s.server.log();
    std::string reply;
    auto served_now = [&](raw_client& c) { return c.connected() && c.send(del_req("x")) && c.receive(6, reply); };
    raw_client a1(host, "127.61.23.110"), a2(host, "127.61.23.110");
    ASSERT_TRUE(served_now(a1));
    ASSERT_TRUE(served_now(a2));
    // The third waits, its request unanswered; a fourth finds the waiting room full.
    raw_client a3(host, "127.61.23.110");
    ASSERT_TRUE(a3.send(del_req("x")));
    EXPECT_TRUE(a3.quiet_for(500ms));
    raw_client a4(host, "127.61.23.110");
    EXPECT_TRUE(a4.closed_within(10s));
    EXPECT_TRUE(s.server.wait_for_log(" refused too many connections from this peer\n", 10s)) << s.server.log();
    // Other peers are served meanwhile.
    raw_client b1(host, "127.61.23.111");
    EXPECT_TRUE(served_now(b1));
    temp_dir local;
    expect_served(host, local, "P:\\other peer.doc");

    // Once one of its connections ends, the one that waited is served.
    ASSERT_TRUE(a1.send(close_request()));
    ASSERT_TRUE(a1.receive(6, reply));
    EXPECT_TRUE(a1.closed_within(10s));
    EXPECT_TRUE(a3.receive(6, reply));
    // One that finds no slot before its message deadline is closed.
    raw_client a5(host, "127.61.23.110");
    ASSERT_TRUE(a5.send(del_req("x")));
    EXPECT_TRUE(a5.closed_within(20s));
    EXPECT_TRUE(s.server.wait_for_log(" refused no slot of its peer in time\n", 10s)) << s.server.log();
}

TEST(vantord_admission, a_burst_beyond_the_share_of_one_address_is_served_whole)
{
    // A terminal server: 24 ward users fetching at once from one address, 8 slots for it. The
    // slots are held first, so every fetch has to wait for one.
    const std::string host = "127.61.23.7";
    served s(host, {"--max-per-peer", "8"});
    ASSERT_TRUE(s.server.listening()) << s.server.log();
    temp_dir local;
    const std::string content = pattern(1024 * 1024 + 7, 24);
    write_file(local.file("doc"), content);
    ASSERT_EQ(put_file(host.c_str(), local.file("doc").c_str(), "T:\\burst.doc", 0), 0);
    std::vector<std::unique_ptr<raw_client>> holders;
    std::string reply;
    for (int i = 0; i < 8; ++i) {
        holders.push_back(std::make_unique<raw_client>(host));
        ASSERT_TRUE(holders.back()->send(del_req("x")) && holders.back()->receive(6, reply));
    }
    std::vector<int> pids;
    for (int i = 0; i < 24; ++i) {
        std::string n = std::to_string(i);
        pids.push_back(
            spawn({VANTOR_CLI_PATH, "get", host, "T:\\burst.doc", local.file("copy" + n)}, local.file("out" + n)));
    }
    std::this_thread::sleep_for(500ms);
    for (auto& h : holders)
        ASSERT_TRUE(h->send(close_request()));
    for (int i = 0; i < 24; ++i) {
        std::string n = std::to_string(i);
        EXPECT_EQ(wait_exit(pids[std::size_t(i)]), 0) << read_file(local.file("out" + n)).value_or("");
        EXPECT_TRUE(read_file(local.file("copy" + n)) == content) << n;
    }
    EXPECT_EQ(count_of(s.server.log(), " get \"T:\\burst.doc\" 1048583 0\n"), 24u) << s.server.log();
    EXPECT_EQ(count_of(s.server.log(), " refused "), 0u) << s.server.log();
}

TEST(vantord_admission, a_flood_beyond_the_waiting_room_is_refused_while_others_are_served)
{
    const std::string host = "127.61.23.8";
    served s(host, {"--max-per-peer", "2", "--max-waiting-per-peer", "4", "--max-waiting", "6"});
    ASSERT_TRUE(s.server.listening()) << s.server.log();
    using clients = std::vector<std::unique_ptr<raw_client>>;
    std::string reply;
    // n connections from one address, each with a request: the first `served` are answered at
    // once, the next `waiting` stay quiet, the rest are closed.
    auto flood = [&](const std::string& from, int n, int served, int waiting, clients& answered, clients& queued) {
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            auto c = std::make_unique<raw_client>(host, from);
            ASSERT_TRUE(c->send(del_req("x")));
            if (i < served) {
                EXPECT_TRUE(c->receive(6, reply));
                answered.push_back(std::move(c));
            } else if (i < served + waiting) {
                EXPECT_TRUE(c->quiet_for(200ms));
                queued.push_back(std::move(c));
            } else {
                EXPECT_TRUE(c->closed_within(10s));
            }
        }
    };
    // The first peer fills its own waiting room; the second, the room of all.
    clients a_served, a_waiting, b_served, b_waiting;
    flood("127.61.23.130", 20, 2, 4, a_served, a_waiting);
    EXPECT_TRUE(s.server.wait_for_log(" refused too many connections from this peer\n", 10s)) << s.server.log();
    flood("127.61.23.131", 20, 2, 2, b_served, b_waiting);
    EXPECT_TRUE(s.server.wait_for_log(" refused too many connections waiting\n", 10s)) << s.server.log();
    temp_dir local;
    expect_served(host, local, "F:\\flooded.doc");

    // The waiting ones were kept, in their order: each is served as a slot of its peer ends.
    for (auto& c : a_served)
        ASSERT_TRUE(c->send(close_request()));
    for (auto& c : a_waiting) {
        EXPECT_TRUE(c->receive(6, reply));
        ASSERT_TRUE(c->send(close_request()));
    }
}

// Eight addresses holding every slot with silent connections (8 x 8 of --max-clients 64) lock
// no one out: a ninth address is served at once, in slots taken from the idle connections of the
// busiest peers, and the silent connections themselves go within the first-request bound.
TEST(vantord_admission, eight_flooding_addresses_never_lock_a_ninth_out)
{
    const std::string host = "127.61.23.9";
    served s(host, {});
    ASSERT_TRUE(s.server.listening()) << s.server.log();
    std::vector<std::unique_ptr<raw_client>> silent;
    const auto flooded = std::chrono::steady_clock::now();
    for (int peer = 0; peer < 8; ++peer)
        for (int i = 0; i < 8; ++i) {
            silent.push_back(std::make_unique<raw_client>(host, "127.61.23." + std::to_string(140 + peer)));
            ASSERT_TRUE(silent.back()->connected());
        }
    std::this_thread::sleep_for(300ms);  // every slot is taken now

    temp_dir local;
    const auto asked = std::chrono::steady_clock::now();
    expect_served(host, local, "F:\\ninth.doc");  // from 127.0.0.1
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s) << s.server.log();
    EXPECT_NE(s.server.log().find(" refused idle; its slot went to a peer holding fewer\n"), std::string::npos)
        << s.server.log();

    // What never asked for anything is closed by the first-request bound (10 s).
    for (auto& c : silent)
        EXPECT_TRUE(c->closed_within(15s));
    EXPECT_LT(std::chrono::steady_clock::now() - flooded, 13s);
    EXPECT_TRUE(s.server.wait_for_log(" timed-out no complete message in time\n", 5s)) << s.server.log();
}

TEST(vantord_admission, a_flood_of_refusals_is_logged_once_per_burst)
{
    const std::string host = "127.61.23.4";
    served s(host, {"--max-clients", "1"});
    ASSERT_TRUE(s.server.listening()) << s.server.log();
    raw_client holder(host);
    std::string reply;
    ASSERT_TRUE(holder.send(del_req("x")) && holder.receive(6, reply));
    for (int i = 0; i < 30; ++i) {
        raw_client refused(host);
        EXPECT_TRUE(refused.closed_within(10s));
    }
    EXPECT_EQ(count_of(s.server.log(), " refused too many clients\n"), 1u) << s.server.log();
    // The count follows once the flood has been quiet for a few seconds.
    EXPECT_TRUE(s.server.wait_for_log("127.0.0.1 refused too many clients: 29 more in this burst", 30s))
        << s.server.log();
}

struct allow_case {
    std::string allow;
    int put, get, del;  // what the library gets from 127.0.0.1
    bool raw_inside_served;  // a peer from 127.61.23.100
    bool raw_outside_served;  // a peer from 127.61.23.200
};

TEST(vantord_admission, only_peers_in_the_allowed_ranges_are_served)
{
    const std::string host = "127.61.23.5";
    temp_dir local;
    for (const allow_case& c : {allow_case{"127.61.23.96/27", -1, -1, -1, true, false},
                                allow_case{"10.0.0.0/8,127.61.23.200", -1, -1, -1, false, true},
                                allow_case{"127.0.0.0/8", 0, 0, 0, true, true}}) {
        SCOPED_TRACE(c.allow);
        served s(host, {"--allow", c.allow});
        ASSERT_TRUE(s.server.listening()) << s.server.log();
        write_file(local.file("doc"), "for the ward");
        EXPECT_EQ(put_file(host.c_str(), local.file("doc").c_str(), "Q:\\a.doc", 0), c.put);
        EXPECT_EQ(get_file(host.c_str(), "Q:\\a.doc", local.file("back").c_str(), 1), c.get);
        EXPECT_EQ(delete_file(host.c_str(), "Q:\\a.doc"), c.del);
        EXPECT_EQ(entries(s.root), c.put == 0 ? 1u : 0u);  // the folder Q, or nothing

        std::string reply;
        raw_client inside(host, "127.61.23.100"), outside(host, "127.61.23.200");
        for (auto [client, expected] :
             {std::pair{&inside, c.raw_inside_served}, std::pair{&outside, c.raw_outside_served}}) {
            bool answered = client->send(del_req("x")) && client->receive(6, reply);
            EXPECT_EQ(answered, expected);
        }
        EXPECT_TRUE(s.server.wait_for_log("allowing " + c.allow + "\n", 10s));
        if (c.put != 0)
            EXPECT_EQ(count_of(s.server.log(), " refused peer not allowed\n"), 2u) << s.server.log();
        else
            EXPECT_EQ(count_of(s.server.log(), " refused "), 0u) << s.server.log();
    }
}

TEST(vantord_admission, a_read_only_server_serves_fetches_and_refuses_the_rest)
{
    const std::string host = "127.61.23.6";
    served s(host, {"--read-only"});
    ASSERT_TRUE(s.server.listening()) << s.server.log();
    fs::create_directories(fs::path(s.root) / "R");
    write_file(s.root + "/R/kept.doc", "the record");
    temp_dir local;
    write_file(local.file("doc"), "an overwrite");

    EXPECT_EQ(put_file(host.c_str(), local.file("doc").c_str(), "R:\\new.doc", 0), -4);
    EXPECT_EQ(put_file(host.c_str(), local.file("doc").c_str(), "R:\\kept.doc", 1), -4);
    EXPECT_EQ(delete_file(host.c_str(), "R:\\kept.doc"), -1);
    EXPECT_EQ(get_file(host.c_str(), "R:\\kept.doc", local.file("back").c_str(), 1), 0);
    EXPECT_EQ(read_file(local.file("back")), "the record");
    EXPECT_EQ(read_file(s.root + "/R/kept.doc"), "the record");
    EXPECT_EQ(entries(s.root), 2u);

    std::string log = s.server.log();
    EXPECT_NE(log.find(" read-only stores and deletes are refused\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" put \"R:\\new.doc\" 0 -1 read-only\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" put \"R:\\kept.doc\" 0 -1 read-only\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" delete \"R:\\kept.doc\" 0 -1 read-only\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" get \"R:\\kept.doc\" 10 0\n"), std::string::npos) << log;
}

struct command_line {
    std::vector<std::string> argv;
    int exit_status;
};

TEST(vantord_command_line, help_and_unusable_values)
{
    temp_dir dir;
    std::string root = dir.path().string();
    for (const command_line& c : std::vector<command_line>{{{"--help"}, 0},
                                                           {{"--root", root, "--allow", "10.20.3.7/16"}, 2},
                                                           {{"--root", root, "--allow", "ward-3"}, 2},
                                                           {{"--root", root, "--max-per-peer", "0"}, 2},
                                                           {{"--root", root, "--message-timeout", "soon"}, 2},
                                                           {{"--root", root, "--read-only", "--allow"}, 2}}) {
        std::vector<std::string> argv = {VANTORD_PATH};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        SCOPED_TRACE(argv.back());
        EXPECT_EQ(wait_exit(spawn(argv, dir.file("out"))), c.exit_status);
    }
    EXPECT_EQ(wait_exit(spawn({VANTORD_PATH, "--help"}, dir.file("help"))), 0);
    std::string help = read_file(dir.file("help")).value_or("");
    for (const char* line :
         {"usage: vantord --root DIR [--listen ADDR] [--allow CIDR[,CIDR...]] [--read-only]\n",
          "  --read-only              refuse stores and deletes (answered -1 and logged), serve fetches\n",
          "  --max-per-peer N         connections one peer address may hold at once (default 8); more\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
    EXPECT_EQ(wait_exit(spawn({VANTORD_PATH, "--version"}, dir.file("version"))), 0);
    EXPECT_EQ(read_file(dir.file("version")), "vantord " QUORLIN_VERSION "\n");
}

}  // namespace
