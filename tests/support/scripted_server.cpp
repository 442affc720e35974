/*
 * Plays a scripted conversation with one client on a background thread, while the test drives the
 * real client from its own. Opening the port happens in the constructor, so a client may connect
 * as soon as that returns. The thread then reads a message, records it and sends the next scripted
 * reply, until the script, the client or a time-out ends it. The records are written without a
 * lock, so they are to be read only after finish() has joined the thread; only the connection's
 * socket is guarded, for drop().
 */
#include "tests/support/scripted_server.h"

#include "tests/support/loopback_blocks.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#if !defined(_WIN32)
#include <poll.h>
#endif
#include <stdexcept>

namespace vantor_test {
namespace {

#if defined(_WIN32)
// The test's own sockets need the socket library for the whole run, apart from the library's
// start and release in each of its calls.
struct socket_library_for_tests {
    // The one static instance is built before main and destroyed after it, so the library stays
    // started between the calls of the code under test.
    socket_library_for_tests()
    {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~socket_library_for_tests() { ::WSACleanup(); }
} socket_library_for_tests_instance;
#endif

std::string be16(std::uint16_t v)
{
    return {char(v >> 8), char(v)};
}
std::string be32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::uint32_t read_be(const std::string& m, std::size_t at, int size)
{
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | static_cast<unsigned char>(m[at + i]);
    return v;
}

// A trickled reply goes out one send per byte with a pause after each, so 10 bytes at 5 ms take at
// least 50 ms. It stops at the first byte that cannot be sent.
bool send_reply(test_socket fd, const step& s)
{
    if (s.pause_ms == 0)
        return write_all(fd, s.bytes);
    for (char c : s.bytes) {
        if (!write_all(fd, std::string(1, c)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(s.pause_ms));
    }
    return true;
}

}  // namespace

// An error or hang-up also counts as ready, so true does not promise data: the recv, send or
// accept that follows finds out. An interrupted poll starts again with the full wait.
bool wait_ready(test_socket fd, short events)
{
#if defined(_WIN32)
    WSAPOLLFD p{fd, events, 0};
    return ::WSAPoll(&p, 1, peer_wait_ms) > 0;
#else
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, peer_wait_ms);
        if (r < 0 && errno == EINTR)
            continue;  // the interrupting steps signal the client thread, but be safe
        return r > 0;
    }
#endif
}

// The time limit applies to each piece, not to the whole count: a peer that keeps moving bytes may
// take longer. A count of 0 succeeds without touching the socket.
bool read_exact(test_socket fd, void* buffer, std::size_t count)
{
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
        if (!wait_ready(fd, POLLIN))
            return false;
        auto n = ::recv(fd, p, static_cast<int>(count), 0);
        if (n <= 0)
            return false;
        p += n;
        count -= std::size_t(n);
    }
    return true;
}

bool write_all(test_socket fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (!wait_ready(fd, POLLOUT))
            return false;
        // A send may take only part of the bytes, so the loop goes on from `done`.
        auto n = ::send(fd, bytes.data() + done, static_cast<int>(bytes.size() - done), no_sigpipe);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

step status(std::int32_t s)
{
    return {step::reply, std::string(2, '\0') + be32(std::uint32_t(s)), 0, {}};
}
step data(std::int32_t s, const std::string& payload)
{
    return data_header(s, std::uint32_t(payload.size()), payload);
}
// `announced` goes out as given, even when it differs from the payload: data_header(0, 100, "abc")
// promises 100 bytes and carries 3.
step data_header(std::int32_t s, std::uint32_t announced, const std::string& payload)
{
    return {step::reply, std::string(2, '\0') + be32(std::uint32_t(s)) + be32(announced) + payload, 0, {}};
}
step stop_replying()
{
    return {step::stop_replying, {}, 0, {}};
}
step keep_silent()
{
    return {step::keep_silent, {}, 0, {}};
}
step reset()
{
    return {step::reset, {}, 0, {}};
}
// Changes only the kind, so the bytes and any trickling of the given reply are kept.
step interrupted(step s)
{
    s.what = step::interrupt_then_reply;
    return s;
}
step trickled(step s, int pause_ms)
{
    s.pause_ms = pause_ms;
    return s;
}
step acted(std::function<void()> action, step s)
{
    s.what = step::act_then_reply;
    s.action = std::move(action);
    return s;
}

// put_req("ab", 0) is 00 01, 00 02, 'a' 'b', 00 00 00 00. The name's length has 16 bits, so names
// must stay below 65536 bytes.
std::string put_req(const std::string& name, std::int32_t option)
{
    return be16(1) + be16(std::uint16_t(name.size())) + name + be32(std::uint32_t(option));
}
std::string get_req(const std::string& name)
{
    return be16(2) + be16(std::uint16_t(name.size())) + name;
}
std::string del_req(const std::string& name)
{
    return be16(3) + be16(std::uint16_t(name.size())) + name;
}
std::string block(const std::string& payload)
{
    return be16(11) + be32(std::uint32_t(payload.size())) + payload;
}
std::string end_of_data()
{
    return be16(12);
}
std::string data_request()
{
    return be16(13) + be32(16384);
}
std::string close_request()
{
    return be16(20);
}

// A linear congruential generator on wrapping unsigned arithmetic: the same size and seed give the
// same bytes, and a shorter pattern is the beginning of a longer one.
std::string pattern(std::size_t size, unsigned seed)
{
    std::string s(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return s;
}

#if defined(_WIN32)
scripted_server::scripted_server(const std::string& address, std::vector<step> script) : script_(std::move(script))
{
    listen_on(address);
}
#else
scripted_server::scripted_server(const std::string& address, std::vector<step> script, pthread_t client)
    : script_(std::move(script)), client_(client)
{
    listen_on(address);
}
#endif

// The address is checked against the test's own blocks before a socket is made. The caller owns
// the returned socket and has to close it.
test_socket listen_on_record_port(const std::string& address)
{
    if (const std::string refusal = loopback_refusal(address); !refusal.empty())
        throw std::runtime_error("fake server: " + refusal);
#if defined(_WIN32)
    const test_socket fd = ::socket(AF_INET, SOCK_STREAM, 0);
#else
    const test_socket fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets a test bind the address again while closed connections of an earlier server still
    // linger on it.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(6234);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
#if defined(_WIN32)
        // Read before close_socket, which could replace the error.
        const std::string reason = "error " + std::to_string(::WSAGetLastError());
#else
        // Taken already: by another listener in this network namespace, or one on every address.
        const std::string reason = std::strerror(errno);
#endif
        close_socket(fd);
        throw std::runtime_error("fake server cannot listen on " + address + ":6234: " + reason);
    }
    return fd;
}

void scripted_server::listen_on(const std::string& address)
{
    listen_fd_ = listen_on_record_port(address);
    thread_ = std::thread([this] { run(); });
}

scripted_server::~scripted_server()
{
    finish();
}

// Can be called again, as the destructor does after a test's own call: the socket is marked gone
// and the thread is joined once. It does not cut a conversation already accepted, so a client that
// stays connected holds it up until a wait times out or drop() is called.
void scripted_server::finish()
{
#if defined(_WIN32)
    // Only closing a listening socket wakes a pending accept on Windows.
    if (listen_fd_ != no_socket)
        close_socket(listen_fd_);
    listen_fd_ = no_socket;
    if (thread_.joinable())
        thread_.join();
#else
    // Shutdown first, close last: the thread may still be using the descriptor until it is joined,
    // and a number closed early could be given to another socket.
    if (listen_fd_ >= 0)
        ::shutdown(listen_fd_, SHUT_RDWR);  // wakes a pending accept
    if (thread_.joinable())
        thread_.join();
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
    listen_fd_ = -1;
#endif
}

// Shuts the connection down but leaves closing it to the server thread, whose read or send then
// fails and ends the conversation. Does nothing before a client is accepted or after the thread
// has closed it.
void scripted_server::drop()
{
    std::lock_guard<std::mutex> hold(connection_lock_);
    if (connection_fd_ != no_socket)
        ::shutdown(connection_fd_, shut_both);
}

// Reads the two-byte type, then grows `m` by what that type calls for, taking lengths from the
// bytes just read. For put_req("ab", 0) that is 2, 2, 2 and 4 bytes. False when the message is cut
// short; such a message is not recorded.
bool scripted_server::read_message(test_socket fd, std::string& m)
{
    m.assign(2, '\0');
    if (!read_exact(fd, m.data(), 2))
        return false;
    auto more = [&](std::size_t n) {
        std::size_t at = m.size();
        m.resize(at + n);
        return read_exact(fd, m.data() + at, n);
    };
    switch (read_be(m, 0, 2)) {
    case 1:
        return more(2) && more(read_be(m, 2, 2)) && more(4);
    case 2:
    case 3:
        return more(2) && more(read_be(m, 2, 2));
    case 11:
        return more(4) && more(read_be(m, 2, 4));
    case 13:
        return more(4);
    default:  // 12, 20 and anything unknown: the type code alone
        return true;
    }
}

// Serves a single connection. Steps that hang up or fall silent are taken before the next read;
// the others each wait for a message and answer it.
void scripted_server::run()
{
    // finish() wakes a pending accept; a client that never comes fails the test at peer_wait_ms.
    if (!wait_ready(listen_fd_, POLLIN))
        return;
    // After finish() has shut the listening socket down, the wait above ends and this accept
    // fails, so the thread leaves.
    test_socket fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd == no_socket)
        return;
    {
        std::lock_guard<std::mutex> hold(connection_lock_);
        connection_fd_ = fd;
    }
    ++connections_;
    std::size_t next = 0;
    bool replying = true;
    std::string m;
    for (;;) {
        // Hang-ups happen as soon as the reply before them went out: the client may be waiting
        // for more bytes of that reply.
        if (replying && next < script_.size() && script_[next].what == step::stop_replying) {
            ++next;
            ::shutdown(fd, shut_write);
            // From here on messages are still read and recorded, but no further step of the script
            // is taken.
            replying = false;
        }
        if (replying && next < script_.size() && script_[next].what == step::keep_silent) {
            ++next;
            replying = false;
        }
        if (replying && next < script_.size() && script_[next].what == step::reset) {
            // Lingering for zero seconds makes the close below send a reset instead of an orderly
            // end.
            linger l{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
            break;
        }
        if (!read_message(fd, m))
            break;
        messages_.push_back(m);
        if (!replying)
            continue;
        if (next == script_.size())
            break;  // nothing scripted: hang up
        const step& s = script_[next++];
        if (s.what == step::act_then_reply)
            s.action();
#if !defined(_WIN32)
        if (s.what == step::interrupt_then_reply) {
            // About 50 ms of signals while the client waits for its reply, 50 for each such step.
            // The test needs a SIGUSR1 handler in place, as the default action ends the process.
            for (int i = 0; i < 50; ++i) {
                ::pthread_kill(client_, SIGUSR1);
                ++interruptions_;
                ::usleep(1000);
            }
        }
#endif
        if (!send_reply(fd, s))
            break;
    }
    // Closing and clearing under one lock keeps drop() from shutting down a descriptor number that
    // has since been reused.
    std::lock_guard<std::mutex> hold(connection_lock_);
    close_socket(fd);
    connection_fd_ = no_socket;
}

}  // namespace vantor_test
