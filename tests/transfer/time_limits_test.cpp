// The library against servers that stop answering, answer slowly or never accept, built with
// its time limits shortened (600 ms to connect, 600 ms without a byte moving).
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

#if !defined(_WIN32)
#include "transfer/protocol.h"
#include "transfer/readiness.h"
#endif
#include "tests/support/scripted_server.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"
#include "transfer/vantor.h"

using namespace vantor_test;

namespace {

const std::string doc = "D:\\MRDATA\\78\\00123456\\3.doc";

// Far beyond any limit of this build: a call still running by then hangs.
constexpr auto hang = std::chrono::seconds(30);

// A byte every 120 ms keeps a transfer moving, well inside the 600 ms limit.
constexpr int slow_byte_ms = 120;

// Runs call on a thread of its own; nothing when it has not returned within `hang`, after
// `give_up` has been run to set the call free.
template <typename Call, typename GiveUp>
std::optional<int> bounded(Call call, GiveUp give_up)
{
    std::packaged_task<int()> task(call);
    std::future<int> result = task.get_future();
    std::thread runner(std::move(task));
    const bool returned = result.wait_for(hang) == std::future_status::ready;
    if (!returned)
        give_up();
    runner.join();
    if (!returned)
        return std::nullopt;
    return result.get();
}

enum class op { put, get, del };

struct stalled_exchange {
    const char* label;
    op operation;
    std::string local_before;  // put: the file sent
    std::vector<step> script;
    int result;
    std::vector<std::string> messages;
    std::optional<std::string> local_after;  // get: what the local file holds afterwards
};

const std::string slow_text = "slow but steady";

const std::vector<stalled_exchange> stalled_exchanges = {
    {"fetch_request_never_answered", op::get, "", {keep_silent()}, -1, {get_req(doc)}, ""},
    {"fetch_stalls_in_the_middle_of_a_block",
     op::get,
     "",
     {status(0), data(0, "hello"), data_header(0, 100, std::string(50, 'z')), keep_silent()},
     -1,
     {get_req(doc), data_request(), data_request(), close_request()},
     "hello"},
    {"fetch_stalls_before_the_final_reply",
     op::get,
     "",
     {status(0), data(0, "hello"), keep_silent()},
     -1,
     {get_req(doc), data_request(), data_request()},
     "hello"},
    {"fetch_closing_reply_never_comes",
     op::get,
     "",
     {status(0), data(1, ""), keep_silent()},
     -1,
     {get_req(doc), data_request(), close_request()},
     ""},
    {"store_request_never_answered", op::put, "x", {keep_silent()}, -1, {put_req(doc, 1)}, {}},
    {"store_block_never_acknowledged",
     op::put,
     "x",
     {status(0), keep_silent()},
     -1,
     {put_req(doc, 1), block("x"), close_request()},
     {}},
    {"delete_request_never_answered", op::del, "", {keep_silent()}, -1, {del_req(doc)}, {}},

    // Several times the limit in all, but never a pause as long as the limit.
    {"fetch_slow_but_moving_succeeds",
     op::get,
     "",
     {trickled(status(0), slow_byte_ms), trickled(data(0, slow_text), slow_byte_ms), data(1, ""), status(0)},
     0,
     {get_req(doc), data_request(), data_request(), close_request()},
     slow_text},
    {"store_slowly_acknowledged_succeeds",
     op::put,
     "x",
     {trickled(status(0), slow_byte_ms), trickled(status(0), slow_byte_ms), trickled(status(0), slow_byte_ms),
      status(0)},
     0,
     {put_req(doc, 1), block("x"), end_of_data(), close_request()},
     {}},
};

class stalled_exchange_test : public testing::TestWithParam<std::size_t> {};

// Each case has its own loopback address (the port is fixed), 127.61.11.10 onwards.
std::string address_of(std::size_t index)
{
    return "127.61.11." + std::to_string(10 + index);
}

TEST_P(stalled_exchange_test, ends_in_time_with_its_result)
{
    const stalled_exchange& c = stalled_exchanges[GetParam()];
    temp_dir dir;
    const std::string local = dir.file("local");
    if (c.operation == op::put)
        write_file(local, c.local_before);
    const std::string host = address_of(GetParam());
    scripted_server server(host, c.script);

    std::optional<int> result = bounded(
        [&] {
            return c.operation == op::put   ? put_file(host.c_str(), local.c_str(), doc.c_str(), 1)
                   : c.operation == op::get ? get_file(host.c_str(), doc.c_str(), local.c_str(), 1)
                                            : delete_file(host.c_str(), doc.c_str());
        },
        [&] { server.drop(); });
    server.finish();

    ASSERT_TRUE(result.has_value()) << "the call was still waiting after 30 s";
    EXPECT_EQ(*result, c.result);
    EXPECT_EQ(server.messages(), c.messages);
    if (c.local_after) {
        EXPECT_EQ(read_file(local), c.local_after);
    }
}

INSTANTIATE_TEST_SUITE_P(table, stalled_exchange_test, testing::Range<std::size_t>(0, stalled_exchanges.size()),
                         [](const auto& info) { return std::string(stalled_exchanges[info.param].label); });

#if !defined(_WIN32)
// The rest leans on POSIX: a full listen queue that drops connects (Windows refuses them at
// once) and socket pairs.

// A listener on address:6234 that never accepts, its queue filled, so that the next connect
// stays unanswered: the kernel drops SYNs to a listener whose queue is full.
class full_listener {
public:
    explicit full_listener(const std::string& address)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(6234);
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 0) != 0)
            throw std::runtime_error("cannot listen on " + address + ":6234");
        // Fill the queue until a connect of our own stays pending for a while.
        for (int i = 0; i < 8 && !stalled_; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            fillers_.push_back(fd);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                continue;
            vantor::deadline probe(300);
            stalled_ = !vantor::wait_until_ready(fd, vantor::readiness::writable, probe);
        }
    }
    ~full_listener()
    {
        for (int fd : fillers_)
            ::close(fd);
        ::close(listener_);
    }
    full_listener(const full_listener&) = delete;
    full_listener& operator=(const full_listener&) = delete;
    bool stalled() const { return stalled_; }

private:
    int listener_ = -1;
    std::vector<int> fillers_;
    bool stalled_ = false;
};

TEST(unanswered_connect, gives_minus_2_and_the_connect_line_from_every_operation)
{
    full_listener server("127.61.11.200");
    ASSERT_TRUE(server.stalled()) << "connects to a full queue are answered here";
    temp_dir dir;
    write_file(dir.file("local"), "x");
    const char* host = "127.61.11.200";
    for (op which : {op::put, op::get, op::del}) {
        test_support::StderrCapture err;
        std::optional<int> result = bounded(
            [&] {
                return which == op::put   ? put_file(host, dir.file("local").c_str(), doc.c_str(), 1)
                       : which == op::get ? get_file(host, doc.c_str(), dir.file("fetched").c_str(), 1)
                                          : delete_file(host, doc.c_str());
            },
            [] {});
        ASSERT_TRUE(result.has_value()) << "the connect was still waiting after 30 s";
        EXPECT_EQ(*result, -2);
        EXPECT_EQ(err.text(), "Connect: Connection timed out\n");
    }
    EXPECT_FALSE(read_file(dir.file("fetched")));  // nothing is created before connecting
}

// The sending side, apart from any reply: a peer that stops reading.
struct socket_pair {
    socket_pair()
    {
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, fd);
        vantor::make_non_blocking(fd[0]);
    }
    ~socket_pair()
    {
        for (int f : fd)
            ::close(f);
    }
    int fd[2] = {-1, -1};
};

TEST(stalled_send, peer_that_never_reads_fails_the_send)
{
    socket_pair p;
    static unsigned char bytes[4 << 20];
    std::optional<int> sent = bounded([&] { return vantor::send_all(p.fd[0], bytes, sizeof bytes); },
                                      [&] { ::shutdown(p.fd[1], SHUT_RDWR); });
    ASSERT_TRUE(sent.has_value()) << "the send was still waiting after 30 s";
    EXPECT_EQ(*sent, -1);
}

TEST(stalled_send, peer_that_reads_slowly_gets_everything)
{
    socket_pair p;
    static unsigned char bytes[1 << 20];
    std::size_t received = 0;
    std::thread reader([&] {
        char chunk[1 << 16];
        for (;;) {
            ::usleep(slow_byte_ms * 1000);
            ssize_t n = ::read(p.fd[1], chunk, sizeof chunk);
            if (n <= 0)
                return;
            received += static_cast<std::size_t>(n);
            if (received == sizeof bytes)
                return;
        }
    });
    std::optional<int> sent = bounded([&] { return vantor::send_all(p.fd[0], bytes, sizeof bytes); },
                                      [&] { ::shutdown(p.fd[1], SHUT_RDWR); });
    ::shutdown(p.fd[0], SHUT_WR);  // a reader still waiting sees the end
    reader.join();
    ASSERT_TRUE(sent.has_value()) << "the send was still waiting after 30 s";
    EXPECT_EQ(*sent, int(sizeof bytes));
    EXPECT_EQ(received, sizeof bytes);
}

#endif

}  // namespace
