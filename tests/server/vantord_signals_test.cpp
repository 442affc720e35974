// vantord told to stop while documents are on their way, and told to reload its settings:
// the real server, the real library and raw connections.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vantord_process.h"
#include "transfer/vantor.h"

using namespace vantor_test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Builds the opening message of a fetch by hand: type 2, the name's length in 16 bits, then the
// name's bytes with no terminator. "B:\\slow.bin" is 11 characters, so it goes out as 2, 11 and
// the 11 bytes.
std::string get_request(const std::string& name)
{
    return be16(2) + be16(static_cast<unsigned>(name.size())) + name;
}

// Whether the file holds exactly these bytes, read a block at a time (a document this big is
// slow to read whole through a stream iterator under the sanitizers).
bool holds(const std::string& path, const std::string& expected)
{
    std::ifstream in(path, std::ios::binary);
    std::string block(1u << 20, '\0');
    std::size_t at = 0;
    // The last read usually comes up short and fails the stream though it delivered bytes;
    // gcount() lets that tail through. The read after it delivers nothing and ends the loop.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        // Checking the length first makes a file longer than expected fail here, and keeps at
        // within expected for compare, which throws when started past the end.
        if (at + n > expected.size() || expected.compare(at, n, block, 0, n) != 0)
            return false;
        at += n;
    }
    // A file cut short matches every block it has; only the total tells it from a whole one. A
    // file that cannot be opened leaves at 0 and so equals only an empty expectation.
    return at == expected.size();
}

// Asks for the next block of a fetch already begun with get_request. The server sends nothing
// further by itself, so a raw client sets the pace of its transfer by when it sends this.
std::string data_request()
{
    return be16(13) + be32(16384);
}

TEST(server_vantord_signals, a_fetch_in_progress_at_sigterm_completes_whole_and_then_the_server_ends)
{
    const std::string host = "127.61.6.1";
    temp_dir scratch, local;
    fs::create_directories(scratch.path() / "root" / "B");
    // 300 MiB, so that the fetch is still well short of its end when the signal is sent.
    const std::string big = pattern(300u << 20, 27);
    write_file(scratch.file("root/B/big.bin"), big);
    write_file(scratch.file("root/B/small.doc"), "small");
    vantord_process server(host, scratch.file("root"), scratch.file("log"));
    ASSERT_TRUE(server.listening()) << server.log();

    const std::string back = local.file("big.bin");
    // launch::async is needed: a deferred fetch would not start before get(), and the wait below
    // would see no file. Declared after the server, the future is destroyed first, so a failed
    // assertion waits for the fetch while the server object still exists.
    auto fetch = std::async(std::launch::async, [&] { return get_file(host.c_str(), "B:\\big.bin", back.c_str(), 1); });
    // A connection that never asks for anything does not hold the stop up.
    raw_client silent(host);
    ASSERT_TRUE(silent.connected());
    // Waits up to 10 s (2000 times 5 ms) for 8 MiB to arrive, proof that the transfer is under
    // way. exists() goes first because file_size() throws on a missing file.
    for (int i = 0; i < 2000 && (!fs::exists(back) || fs::file_size(back) < (8u << 20)); ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_LT(fs::file_size(back), big.size()) << "the fetch was over before the stop";

    server.signal(SIGTERM);
    // The signal is handled in another process at its own time; without this wait the fetch below
    // could still be accepted.
    ASSERT_TRUE(server.wait_for_log(" draining ", 10s)) << server.log();
    // Stopping: no new connection is taken.
    EXPECT_EQ(get_file(host.c_str(), "B:\\small.doc", local.file("small").c_str(), 1), -2);
    EXPECT_TRUE(silent.closed_within(5s));

    ASSERT_EQ(fetch.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(fetch.get(), 0);
    EXPECT_EQ(server.wait(), 0);
    EXPECT_TRUE(holds(back, big)) << "the fetched document differs";
    // Read only after the server has exited, so its closing lines are in the file.
    const std::string log = read_file(scratch.file("log")).value_or("");
    EXPECT_NE(log.find(" get \"B:\\big.bin\" " + std::to_string(big.size()) + " 0\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(" cut "), std::string::npos) << log;
    EXPECT_NE(log.find(" stopped -\n"), std::string::npos) << log;
}

// The raw client asks for one block at a time and then stops asking, which leaves a transfer that
// cannot finish by itself. The 4 MiB document is 256 blocks of 16384 bytes, and only four are ever
// requested.
TEST(server_vantord_signals, a_transfer_still_running_at_the_drain_bound_is_cut_and_logged)
{
    const std::string host = "127.61.6.2";
    temp_dir scratch;
    fs::create_directories(scratch.path() / "root" / "B");
    write_file(scratch.file("root/B/slow.bin"), pattern(4u << 20, 5));
    vantord_process server(host, scratch.file("root"), scratch.file("log"), {"--drain-seconds", "2"});
    ASSERT_TRUE(server.listening()) << server.log();

    raw_client slow(host);
    std::string reply;
    ASSERT_TRUE(slow.send(get_request("B:\\slow.bin")));
    ASSERT_TRUE(slow.receive(6, reply));
    ASSERT_TRUE(slow.send(data_request()));
    ASSERT_TRUE(slow.receive(10 + 16384, reply));

    // Taken before the signal, so the measured time cannot come out shorter than the server's own
    // drain.
    const auto told = std::chrono::steady_clock::now();
    server.signal(SIGTERM);
    // Still served while the bound lasts, a block at a time.
    for (int i = 0; i < 3; ++i) {
        // Three pauses of 300 ms come to 0.9 s, well inside the 2 s bound.
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(slow.send(data_request()));
        ASSERT_TRUE(slow.receive(10 + 16384, reply)) << i;
    }
    EXPECT_TRUE(slow.closed_within(5s));
    EXPECT_EQ(server.wait(), 0);
    const auto took = std::chrono::steady_clock::now() - told;
    // The lower limit shows the server did not give up early, with 100 ms of slack below the 2 s;
    // the upper one shows it did not wait for the client.
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 5s);
    const std::string log = read_file(scratch.file("log")).value_or("");
    EXPECT_NE(log.find(" cut transfer still running when the server stopped, after 2 s\n"), std::string::npos) << log;
    // 65536 is four blocks of 16384: the one before the signal and the three after it.
    EXPECT_NE(log.find(" get \"B:\\slow.bin\" 65536 cut-at-stop\n"), std::string::npos) << log;
}

TEST(server_vantord_signals, sighup_takes_a_changed_allow_list_and_keeps_serving)
{
    const std::string host = "127.61.6.3";
    temp_dir scratch, local;
    fs::create_directories(scratch.path() / "root" / "B");
    write_file(scratch.file("root/B/1.doc"), "note");
    const std::string settings = scratch.file("vantord.default");
    write_file(settings, "# as the package has it\nVANTORD_OPTIONS=--allow 127.61.6.0/24 --read-only\n");
    vantord_process server(host, scratch.file("root"), scratch.file("log"),
                           {"--settings", settings, "--allow", "127.61.6.0/24", "--read-only"});
    ASSERT_TRUE(server.listening()) << server.log();
    const std::string back = local.file("back");

    struct step {
        std::string file;  // the settings file's text before SIGHUP
        std::string logged;
        int get, put;  // from 127.0.0.1
    };
    // The steps share one server and build on each other, so their order matters: the failed
    // reload expects 0 and 0 because the settings of the step before it stay in force. With the
    // option line commented out, the command line's --allow and --read-only do not come back
    // either.
    for (const step& s : std::vector<step>{
             {"VANTORD_OPTIONS=\"--allow=127.0.0.0/8 --read-only\"\n", "allowing 127.0.0.0/8; read-only", 0, -4},
             {"VANTORD_OPTIONS=--allow 127.0.0.0/8\n", "allowing 127.0.0.0/8; stores and deletes served", 0, 0},
             {"VANTORD_OPTIONS=--max-clients=zero\n", "reload-failed", 0, 0},  // a slip changes nothing
             {"#VANTORD_OPTIONS=--allow 10.0.0.0/8\n", "every peer allowed; stores and deletes served", 0, 0},
             {"VANTORD_OPTIONS='--allow 10.0.0.0/8'\n", "allowing 10.0.0.0/8", -1, -1},
         }) {
        SCOPED_TRACE(s.file);
        write_file(settings, s.file);
        // Searching from here on keeps a line logged at start or by an earlier step from passing
        // for this reload.
        const std::size_t before = server.log().size();
        server.signal(SIGHUP);
        // Up to 5 s for the reload to be logged; a fetch sent sooner could meet the old settings.
        for (int i = 0; i < 1000 && server.log().find(s.logged, before) == std::string::npos; ++i)
            std::this_thread::sleep_for(5ms);
        EXPECT_NE(server.log().find(s.logged, before), std::string::npos) << server.log();
        const int got = get_file(host.c_str(), "B:\\1.doc", back.c_str(), 1);
        EXPECT_EQ(got, s.get);
        write_file(local.file("up"), "new");
        const int put = put_file(host.c_str(), local.file("up").c_str(), "B:\\2.doc", 1);
        // A refused peer's connection is closed at once: -1 (the request gets no answer).
        EXPECT_EQ(put, s.put);
    }
    EXPECT_EQ(server.stop(), 0);
}

// A stand-in for systemd's notification socket: the datagrams vantord sends to it.
class notify_socket {
public:
    // Publishes the path in this process's environment, which spawned servers inherit, so the
    // object has to exist before the server is spawned.
    explicit notify_socket(const std::string& path) : path_(path)
    {
        // Datagrams keep each notification a message of its own; close-on-exec keeps the
        // descriptor out of the spawned servers.
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // copy() adds no terminator; the zeroed structure and the byte held back supply it.
        path.copy(a.sun_path, sizeof a.sun_path - 1);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
    }
    // Clears the variable so that servers spawned by later tests do not notify a socket that is
    // gone.
    ~notify_socket()
    {
        ::unsetenv("NOTIFY_SOCKET");
        ::close(fd_);
    }
    bool bound() const { return bound_; }
    // The next datagram, or empty when none comes within bound.
    std::string next(std::chrono::milliseconds bound)
    {
        pollfd p{fd_, POLLIN, 0};
        // Zero is a timeout and a negative result an error; both read as no datagram.
        if (::poll(&p, 1, static_cast<int>(bound.count())) <= 0)
            return {};
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

private:
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
};

#if defined(VANTORD_WITH_SYSTEMD)
TEST(server_vantord_signals, systemd_hears_ready_once_every_address_listens_and_never_when_one_cannot)
{
    const std::string host = "127.61.6.4";
    temp_dir scratch;
    fs::create_directory(scratch.path() / "root");
    notify_socket systemd(scratch.file("notify"));
    ASSERT_TRUE(systemd.bound());
    const int pid = spawn({VANTORD_PATH, "--root", scratch.file("root"), "--listen", host}, scratch.file("log"));
    // Connecting right after this message, with no retry, tests that it is sent only once the
    // address listens.
    const std::string ready = systemd.next(20s);
    EXPECT_EQ(ready, "READY=1\nSTATUS=listening on " + host + ":6234");
    raw_client at_once(host);
    EXPECT_TRUE(at_once.connected());

    // The address is taken: the second server fails to start and never says it is ready.
    const finished_run second =
        run_to_end({VANTORD_PATH, "--root", scratch.file("root"), "--listen", host}, scratch.path().string());
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "vantord: cannot listen on " + host + " port 6234: " + host +
                              ":6234: " + std::strerror(EADDRINUSE) + "\n");
    // The second server inherited the same socket and has already exited, so anything it sent
    // would be queued by now; a short wait is enough.
    EXPECT_EQ(systemd.next(200ms), "");

    ::kill(pid, SIGHUP);
    EXPECT_EQ(systemd.next(10s), "RELOADING=1");
    EXPECT_EQ(systemd.next(10s), "READY=1\nSTATUS=reloaded");
    ::kill(pid, SIGTERM);
    EXPECT_EQ(systemd.next(10s), "STOPPING=1\nSTATUS=finishing the transfers in progress");
    EXPECT_EQ(wait_exit(pid), 0);
}
#endif

// JOURNAL_STREAM as systemd sets it for a service whose output goes to the journal.
std::string journal_stream(const std::string& file)
{
    // The file must exist before it has an inode to report. The server has to be given this same
    // file as its output, since the device and inode pair is how it recognises the journal's
    // stream.
    write_file(file, "");
    struct stat st;
    ::stat(file.c_str(), &st);
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

TEST(server_vantord_signals, into_the_journal_lines_carry_priorities_and_no_time)
{
    const std::string host = "127.61.6.5";
    temp_dir scratch, local;
    fs::create_directory(scratch.path() / "root");
    const std::string log = scratch.file("log");
    ::setenv("JOURNAL_STREAM", journal_stream(log).c_str(), 1);
    const int pid = spawn({VANTORD_PATH, "--root", scratch.file("root"), "--listen", host}, log);
    for (int i = 0; i < 2000 && read_file(log).value_or("").find(" listening ") == std::string::npos; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(get_file(host.c_str(), "A:\\missing.doc", local.file("x").c_str(), 1), -4);
    raw_client odd(host);
    EXPECT_TRUE(odd.send(be16(99)));
    EXPECT_TRUE(odd.closed_within(5s));
    // Standard error too, when it is the journal's stream.
    const std::string err = scratch.file("err");
    ::setenv("JOURNAL_STREAM", journal_stream(err).c_str(), 1);
    // The running server keeps the value it was started with; only this one sees the new value,
    // which names its standard error and not its standard output. Its root does not exist, so it
    // exits with 1.
    EXPECT_EQ(wait_exit(spawn({VANTORD_PATH, "--root", scratch.file("none")}, scratch.file("out"), 0, err)), 1);
    ::unsetenv("JOURNAL_STREAM");
    ::kill(pid, SIGTERM);
    EXPECT_EQ(wait_exit(pid), 0);

    const std::string text = read_file(log).value_or("");
    for (const std::string& line :
         {"<6>" + host + ":6234 listening root " + scratch.file("root") + "\n", std::string("<6>127.0.0.1:"),
          std::string(" get \"A:\\missing.doc\" 0 -1\n"), std::string("<4>127.0.0.1:"),
          std::string(" malformed unexpected message type 99\n"), "<6>" + host + ":6234 stopped -\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("Z "), std::string::npos) << "a time of our own:\n" << text;
    // rfind with position 0 tries only the start of the text, so the error, at priority 3, must be
    // the first thing written.
    EXPECT_EQ(read_file(err).value_or("").rfind("<3>vantord: cannot serve " + scratch.file("none") + ": ", 0), 0u)
        << read_file(err).value_or("");
}

}  // namespace
