/*
 * Streams a made-up document at a limited rate from a thread of its own and notes how each fetch
 * ended. The constructor opens the port before it starts the thread; the thread then takes one
 * connection at a time, plays the whole conversation and adds one entry to the log. The log is the
 * state shared with the test, so a lock guards it. Socket helpers and reply bytes come from the
 * scripted server.
 */
#include "tests/support/paced_server.h"

#include "tests/support/scripted_server.h"


namespace vantor_test {

namespace {

constexpr std::size_t block_size = 16384;

std::uint32_t be(const unsigned char* p, int size)
{
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

}  // namespace

paced_server::paced_server(const std::string& address, std::uint64_t size, std::uint64_t bytes_per_second)
    : size_(size), rate_(bytes_per_second)
{
    listen_fd_ = listen_on_record_port(address);
    thread_ = std::thread([this] { run(); });
}

// The join also waits for a conversation still under way, and the socket is closed only once the
// thread no longer uses it.
paced_server::~paced_server()
{
    ::shutdown(listen_fd_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    ::close(listen_fd_);
}

std::vector<paced_server::fetch> paced_server::log() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return log_;
}

void paced_server::run()
{
    for (;;) {
        const test_socket fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0)
            return;
        serve(fd);
        ::close(fd);
    }
}

// An entry is logged however the conversation goes; one that does not open with a get_request
// leaves the name empty.
void paced_server::serve(test_socket fd)
{
    fetch f;
    unsigned char head[6];
    // get_request: type 2, the name's length, the name.
    if (read_exact(fd, head, 4) && be(head, 2) == 2) {
        f.name.resize(be(head + 2, 2));
        if (read_exact(fd, f.name.data(), f.name.size()) && write_all(fd, status(0).bytes)) {
            const std::string block = pattern(block_size, 3);
            const auto start = std::chrono::steady_clock::now();
            // Each data_request (type 13, a length) is answered with the next block, then the end.
            while (read_exact(fd, head, 2) && be(head, 2) == 13 && read_exact(fd, head + 2, 4)) {
                if (f.sent == size_) {
                    f.complete = write_all(fd, data(1, "").bytes) && read_exact(fd, head, 2) && be(head, 2) == 20 &&
                                 write_all(fd, status(0).bytes);
                    break;
                }
                // A size of 40000 goes out as 16384, 16384 and 7232 bytes; the request after that
                // gets status 1.
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block_size, size_ - f.sent));
                if (!write_all(fd, data(0, block.substr(0, n)).bytes))
                    break;
                f.sent += n;
                // The deadline counts from the start, so a late block does not delay those after
                // it. At 16384 bytes a second the second block waits until one second in. `rate_`
                // must not be 0.
                std::this_thread::sleep_until(start + std::chrono::microseconds(f.sent * 1000000 / rate_));
            }
            // Anything else (the closing request of a client that gave up, or nothing) ends it.
            if (!f.complete && be(head, 2) == 20)
                write_all(fd, status(0).bytes);
        }
    }
    f.ended = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> hold(lock_);
    log_.push_back(f);
}

}  // namespace vantor_test
