// The real vantord binary, started on one loopback address for a test and stopped with SIGTERM.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vantor_test {

class vantord_process {
public:
    // root: a folder, or rados:CONF:POOL for a RADOS pool. file_size_limit: no file the server writes may grow beyond it (0: no limit), as on a
    // full disk.
    vantord_process(const std::string& address, const std::string& root, const std::string& log_file,
                    std::vector<std::string> extra = {}, std::uint64_t file_size_limit = 0);
    ~vantord_process();
    vantord_process(const vantord_process&) = delete;
    vantord_process& operator=(const vantord_process&) = delete;

    bool listening() const { return listening_; }
    // SIGTERM and wait: the exit status, or -1 when it did not exit normally.
    int stop();
    // A signal alone (SIGHUP, or SIGTERM to stop without waiting); then wait() for the end.
    void signal(int number) const;
    int wait();
    std::string log() const;
    // Waits until the log holds a line containing text (false if the server is gone first or
    // the bound passes).
    bool wait_for_log(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(60)) const;

private:
    int pid_ = -1;
    mutable int early_status_ = -2;  // set when the server was found gone while waiting
    std::string log_file_;
    bool listening_ = false;
};

// How many files and folders lie below folder, at any depth.
std::size_t entries(const std::filesystem::path& folder);

// Starts a program with its standard output in a file; wait_exit gives its exit status.
// With error_file, its standard error goes there too.
int spawn(const std::vector<std::string>& argv, const std::string& output_file, std::uint64_t file_size_limit = 0,
          const std::string& error_file = {});
int wait_exit(int pid);

// A program run to its end, with what it wrote (kept in files inside folder).
struct finished_run {
    int status = -1;
    std::string out;
    std::string err;
};
finished_run run_to_end(const std::vector<std::string>& argv, const std::string& folder);

// Big-endian fields, for the messages the library never sends.
std::string be16(unsigned v);
std::string be32(unsigned v);

// A raw protocol client for what the library never sends.
class raw_client {
public:
    // From source (a local address to connect from) when given: a peer of its own. An address
    // with a colon is an IPv6 one.
    explicit raw_client(const std::string& address, const std::string& source = {});
    ~raw_client();
    raw_client(const raw_client&) = delete;
    raw_client& operator=(const raw_client&) = delete;
    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // Receives exactly n bytes; false when the connection ends first.
    bool receive(std::size_t n, std::string& bytes);
    // True when the server has closed the connection (a read returns end of stream).
    bool closed_by_server();
    // The same, waiting at most bound for the server to close.
    bool closed_within(std::chrono::milliseconds bound);
    // True when nothing arrives, neither a byte nor the end, within bound.
    bool quiet_for(std::chrono::milliseconds bound);
    // Sends bytes one at a time, pause apart, until the server closes the connection (true) or
    // all are sent (false).
    bool trickle_until_closed(const std::string& bytes, std::chrono::milliseconds pause);

private:
    int fd_ = -1;
};

}  // namespace vantor_test
