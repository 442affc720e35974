#include "platform/core/pipe_to_file.h"

#ifndef _WIN32

#include "platform/core/fd_io.h"
#include "platform/core/open_retrying.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void close_if_open(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

PipeToFile::PipeToFile(const QByteArray& fifo, const QByteArray& file) : fifo_(fifo)
{
    // Non-blocking: the read end opens at once, and so, with it open, does a write end of our own,
    // which keeps the pipe from reading as ended before the writer has even opened it.
    read_end_ = open_retrying(fifo, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (read_end_ < 0 || ::fstat(read_end_, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        close_if_open(read_end_);
        return;
    }
    own_write_end_ = open_retrying(fifo, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    file_ = open_retrying(file, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat target {};
    if (own_write_end_ < 0 || file_ < 0 || ::fstat(file_, &target) != 0 || !S_ISREG(target.st_mode) ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        close_if_open(read_end_);
        close_if_open(own_write_end_);
        close_if_open(file_);
        return;
    }
    thread_ = std::thread([this] { copy(); });
}

PipeToFile::~PipeToFile()
{
    cut();
    writer_done();
    finish();
    close_if_open(own_write_end_);
    close_if_open(file_);
    close_if_open(wake_[0]);
    close_if_open(wake_[1]);
}

void PipeToFile::copy()
{
    char buffer[65536];
    for (;;) {
        pollfd ready[2] = {{read_end_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (ready[1].revents != 0)
            break;  // cut
        const ssize_t n = ::read(read_end_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n == 0) {
            whole_ = true;  // every writer has closed its end
            break;
        }
        if (n < 0 || !write_all(file_, buffer, static_cast<std::size_t>(n)))
            break;
        copied_ += n;
    }
    // Nobody reads any more: the writer's next write fails.
    close_if_open(read_end_);
    if (!whole_)
        let_writers_fail();
}

// A writer that opens the pipe only now (cut before it came) would wait in its open for a reader
// for ever, and with it every later fetch: until it is done, a reader comes and goes now and then,
// which lets its open through, so that its first write fails as any after a cut.
void PipeToFile::let_writers_fail()
{
    std::unique_lock<std::mutex> lock(writer_lock_);
    while (!writer_done_) {
        const int reader = open_retrying(fifo_, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (reader >= 0)
            ::close(reader);
        writer_left_.wait_for(lock, std::chrono::milliseconds(20), [this] { return writer_done_; });
    }
}

void PipeToFile::cut()
{
    if (wake_[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
    }
}

void PipeToFile::writer_done()
{
    {
        const std::lock_guard<std::mutex> lock(writer_lock_);
        writer_done_ = true;
    }
    writer_left_.notify_all();
    close_if_open(own_write_end_);
}

bool PipeToFile::finish()
{
    if (thread_.joinable())
        thread_.join();
    return whole_;
}

ScopedNoSigpipe::ScopedNoSigpipe()
{
    sigset_t pipe, before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    was_blocked_ = sigismember(&before, SIGPIPE) == 1;
}

ScopedNoSigpipe::~ScopedNoSigpipe()
{
    if (was_blocked_)
        return;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Taken away, so that unblocking does not deliver it.
    const timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {}
    pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

}  // namespace platform

#endif
