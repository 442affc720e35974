/*
 * Starts programs with fork and exec, collects their exit statuses, and offers a bare TCP client
 * for port 6234. The vantord_process constructor starts the server and then polls its log file
 * until it reports that it is listening, so a test can connect as soon as the object exists. A
 * child's status can be collected only once: when wait_for_log gets it first, early_status_ keeps
 * it, and signal() and wait() look there before using the pid. run_to_end joins spawn and
 * wait_exit for programs that end by themselves.
 */
#include "tests/support/vantord_process.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/loopback_blocks.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"

namespace vantor_test {

int spawn(const std::vector<std::string>& argv, const std::string& output_file, std::uint64_t file_size_limit,
          const std::string& error_file)
{
    // The pointers refer to the strings in argv, which stay alive through the call. The list is
    // built before fork because a child of a multithreaded process should not allocate memory.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // A test that dies must not leave its server behind holding CTest's output pipe.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal will come. The changed
        // parent pid reveals this.
        if (::getppid() != parent)
            ::_exit(127);
        // O_CLOEXEC closes the extra descriptor at exec, while the copy dup2 makes on descriptor 1
        // stays open. A setup step that fails here ends the child with 127, the same status as a
        // failed exec.
        int fd = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, 1) < 0)
            ::_exit(127);
        // Without an error file, the program keeps the test's own standard error.
        if (!error_file.empty()) {
            int err = ::open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (err < 0 || ::dup2(err, 2) < 0)
                ::_exit(127);
        }
        if (file_size_limit > 0) {
            // Soft and hard limit are equal, so an unprivileged program cannot raise it again. It
            // covers the redirected output as well, so a log file counts against it.
            rlimit limit{file_size_limit, file_size_limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(127);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

std::size_t entries(const std::filesystem::path& folder)
{
    std::size_t n = 0;
    // Throws when the folder does not exist. A link to a folder counts as one entry and is not
    // followed.
    for (auto it = std::filesystem::recursive_directory_iterator(folder);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        ++n;
    return n;
}

std::string be16(unsigned v)
{
    // Each char keeps the low eight bits: 6234 is 0x185A and gives the bytes 18 5A. Bits above the
    // sixteenth are dropped.
    return {char(v >> 8), char(v)};
}
std::string be32(unsigned v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

int wait_exit(int pid)
{
    // A process that does not end within peer_wait_ms is killed and counts as failed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(peer_wait_ms);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // Death by a signal gives -1, which keeps it apart from any status the program itself
        // returned.
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // There is no such child to wait for, for example because its status was already
        // collected.
        if (r < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

finished_run run_to_end(const std::vector<std::string>& argv, const std::string& folder)
{
    const std::string out = folder + "/run.out", err = folder + "/run.err";
    finished_run r;
    r.status = wait_exit(spawn(argv, out, 0, err));
    // A file that was never created reads as "", so a failed start shows only in the status.
    r.out = read_file(out).value_or("");
    r.err = read_file(err).value_or("");
    return r;
}

vantord_process::vantord_process(const std::string& address, const std::string& root, const std::string& log_file,
                                 std::vector<std::string> extra, std::uint64_t file_size_limit)
    : log_file_(log_file)
{
    // No process is started: pid_ stays -1 and listening() false, and log() returns the reason.
    if (const std::string refusal = loopback_refusal(address); !refusal.empty()) {
        write_file(log_file, "not started: " + refusal + "\n");
        return;
    }
    // A root of the form rados:CONF:POOL serves that pool in place of a folder.
    std::vector<std::string> argv = {VANTORD_PATH, root.starts_with("rados:") ? "--storage" : "--root", root,
                                     "--listen", address};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid_ = spawn(argv, log_file, file_size_limit);
    // Blocks for up to the default 60 s, but returns early if the server exits first.
    listening_ = pid_ > 0 && wait_for_log(" listening ");
}

vantord_process::~vantord_process()
{
    stop();
}

int vantord_process::stop()
{
    // If the server is already gone, this sends nothing and wait() returns the stored status. A
    // second stop() returns -1, so the destructor may follow an explicit one.
    signal(SIGTERM);
    return wait();
}

void vantord_process::signal(int number) const
{
    // -2 means the status is not collected yet. Afterwards the system may give the pid to another
    // process, which must not get the signal.
    if (pid_ > 0 && early_status_ == -2)
        ::kill(pid_, number);
}

int vantord_process::wait()
{
    if (pid_ <= 0)
        return -1;
    int status = early_status_;
    if (status == -2)
        status = wait_exit(pid_);
    // Forgetting the pid keeps later calls from signalling or waiting for it again.
    pid_ = -1;
    return status;
}

std::string vantord_process::log() const
{
    return read_file(log_file_).value_or("");
}

bool vantord_process::wait_for_log(const std::string& text, std::chrono::milliseconds bound) const
{
    auto give_up = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < give_up) {
        // The whole log is searched each time, so text from before the call matches at once. To
        // wait for a repeated event, look for text that is new.
        if (log().find(text) != std::string::npos)
            return true;
        int status = 0;
        if (pid_ <= 0 || early_status_ != -2)
            return false;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            early_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            // Read once more, since the server may have written the text between the last look and
            // its end.
            return log().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Any failure to bind or connect leaves fd_ at -1, which connected() reports.
raw_client::raw_client(const std::string& address, const std::string& source)
{
    if (address.find(':') != std::string::npos) {
        // An IPv6 server address: from the system's own source address.
        fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(6234);
        ::inet_pton(AF_INET6, address.c_str(), &a.sin6_addr);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        return;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!source.empty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        // The port in from is zero, so the system picks a free one and only the source address is
        // fixed.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(6234);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

raw_client::~raw_client()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool raw_client::send(const std::string& bytes)
{
    return write_all(fd_, bytes);
}

bool raw_client::receive(std::size_t n, std::string& bytes)
{
    // bytes has length n even when the call returns false, so its length does not tell how much
    // arrived.
    bytes.assign(n, '\0');
    return read_exact(fd_, bytes.data(), n);
}

bool raw_client::closed_by_server()
{
    char c;
    // A connection reset counts as closed too. A waiting reply byte gives false and is consumed.
    return wait_ready(fd_, POLLIN) && ::recv(fd_, &c, 1, 0) <= 0;
}

bool raw_client::closed_within(std::chrono::milliseconds bound)
{
    auto give_up = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // The deadline is fixed at the start, so replies do not extend it: with a bound of 1000
        // ms, a byte after 300 ms leaves 700.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char c;
        if (::recv(fd_, &c, 1, 0) <= 0)
            return true;  // a reply byte before the end is read and dropped
    }
}

bool raw_client::quiet_for(std::chrono::milliseconds bound)
{
    pollfd p{fd_, POLLIN, 0};
    // poll ignores a negative descriptor and would time out, making a failed connection look
    // quiet; hence the check on fd_.
    return fd_ >= 0 && ::poll(&p, 1, static_cast<int>(bound.count())) == 0;
}

bool raw_client::trickle_until_closed(const std::string& bytes, std::chrono::milliseconds pause)
{
    for (char c : bytes) {
        // A failed send is taken as the server having closed.
        if (!send(std::string(1, c)))
            return true;
        pollfd p{fd_, POLLIN, 0};
        // The poll is also the pause between bytes. A reply byte cuts it short and is dropped, and
        // sending goes on.
        if (::poll(&p, 1, static_cast<int>(pause.count())) > 0) {
            char reply;
            if (::recv(fd_, &reply, 1, 0) <= 0)
                return true;
        }
    }
    return false;
}

}  // namespace vantor_test
