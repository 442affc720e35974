// A record file server on one loopback address, port 6234, that sends one large document slowly:
// `size` bytes in blocks of 16384, no faster than `bytes_per_second`, made up as they go (nothing
// that size is held). Its log says of each fetch how far it got and how it ended: "complete",
// or "cut" when the client gave up before the end (a closing request or a dropped connection),
// with the moment it did. One client at a time, one after the other. POSIX only.
#pragma once

#include "tests/support/test_socket.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantor_test {

class paced_server {
public:
    paced_server(const std::string& address, std::uint64_t size, std::uint64_t bytes_per_second);
    paced_server(const paced_server&) = delete;
    paced_server& operator=(const paced_server&) = delete;
    ~paced_server();

    struct fetch {
        std::string name;
        std::uint64_t sent = 0;
        bool complete = false;
        std::chrono::steady_clock::time_point ended;
    };
    // The fetches that have ended, in order.
    std::vector<fetch> log() const;

private:
    void run();
    void serve(test_socket fd);

    test_socket listen_fd_ = no_socket;
    std::uint64_t size_;
    std::uint64_t rate_;
    mutable std::mutex lock_;
    std::vector<fetch> log_;
    std::thread thread_;
};

}  // namespace vantor_test
