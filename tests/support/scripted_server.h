// A fake record file server on one loopback address, port 6234: it accepts connections, records
// every message a client sends (framed by its type code, independently of the library) and
// answers each with the next step of its script. A hang-up step takes effect as soon as the
// reply before it is sent.
#pragma once

#if !defined(_WIN32)
#include <pthread.h>
#endif

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_socket.h"

namespace vantor_test {

struct step {
    enum kind { reply, stop_replying, keep_silent, reset, interrupt_then_reply, act_then_reply } what = reply;
    std::string bytes;  // sent for reply, interrupt_then_reply and act_then_reply
    int pause_ms = 0;  // between single bytes of a reply, when it trickles
    std::function<void()> action;  // act_then_reply: run on the server's thread first
};

// The script's building blocks.
step status(std::int32_t s);
step data(std::int32_t s, const std::string& payload);  // length = payload size
step data_header(std::int32_t s, std::uint32_t announced, const std::string& payload = {});
step stop_replying();  // half-close: the client's next receive fails, its sends still recorded
step keep_silent();  // no reply ever again, the connection left open: only the client ends it
step reset();  // abortive close (RST) at once
step interrupted(step s);  // POSIX only
step trickled(step s, int pause_ms);  // the reply a byte at a time, pause_ms after each byte
// Runs action while the client waits for this reply (to look at its local file mid-transfer).
step acted(std::function<void()> action, step s);

// Expected client messages.
std::string put_req(const std::string& name, std::int32_t option);
std::string get_req(const std::string& name);
std::string del_req(const std::string& name);
std::string block(const std::string& payload);
std::string end_of_data();
std::string data_request();
std::string close_request();

class scripted_server {
public:
#if defined(_WIN32)
    scripted_server(const std::string& address, std::vector<step> script);
#else
    // Listens on address:6234 at once; interrupt steps signal the thread `client` with SIGUSR1.
    scripted_server(const std::string& address, std::vector<step> script, pthread_t client = pthread_self());
#endif
    scripted_server(const scripted_server&) = delete;
    scripted_server& operator=(const scripted_server&) = delete;
    ~scripted_server();

    // Stops listening and waits for the conversation to end; then the records below are final.
    void finish();
    // Cuts the conversation, so a client the test gave up on is not left waiting.
    void drop();
    const std::vector<std::string>& messages() const
    {
        return messages_;
    }
    int connections() const
    {
        return connections_;
    }
    int interruptions() const
    {
        return interruptions_;
    }

private:
    void run();
    bool read_message(test_socket fd, std::string& message);
    void listen_on(const std::string& address);

    test_socket listen_fd_ = no_socket;
    std::mutex connection_lock_;
    test_socket connection_fd_ = no_socket;
    std::vector<step> script_;
#if !defined(_WIN32)
    pthread_t client_;
#endif
    std::vector<std::string> messages_;
    int connections_ = 0;
    int interruptions_ = 0;
    std::thread thread_;
};

// A socket listening on address:6234 (throws when it cannot).
test_socket listen_on_record_port(const std::string& address);

// Bytes repeated deterministically, so a shifted or lost byte shows.
std::string pattern(std::size_t size, unsigned seed = 1);

// The longest a test peer waits for its other side to move a byte (or for a process to show or
// end): a fault fails the test then, instead of hanging it to CTest's limit.
inline constexpr int peer_wait_ms = 20000;

// Waits until fd is ready for events (POLLIN or POLLOUT), at most peer_wait_ms; false on time-out.
bool wait_ready(test_socket fd, short events);

// The test peers' own socket I/O, apart from the library's routines under test: the whole count
// or false when the peer closes or fails, or moves no byte within peer_wait_ms.
bool read_exact(test_socket fd, void* buffer, std::size_t count);
bool write_all(test_socket fd, const std::string& bytes);

}  // namespace vantor_test
