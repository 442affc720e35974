/*
 * Runs fdatasync on a worker thread each time a followed file has grown by a stride, leaving less
 * for the final sync.
 */
#include "server/background_sync.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace vantord {

void background_sync::follow(int fd)
{
    finish();
    fd_ = fd;
    requested_ = 0;
    failed_ = false;
}

void background_sync::advance(std::size_t length)
{
    if (fd_ < 0 || length - requested_ < stride || running_.load(std::memory_order_acquire))
        return;
    // The worker is done but still joinable; assigning a new thread over it would terminate the
    // program.
    if (worker_.joinable())
        worker_.join();
    requested_ = length;
    running_ = true;
    try {
        worker_ = std::thread([this] {
            if (::fdatasync(fd_) != 0 && errno != EINTR)
                failed_ = true;
            running_.store(false, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        running_ = false;  // out of threads: the final sync does all the work
    }
}

bool background_sync::finish()
{
    // The worker reads fd_, so it has to end before fd_ is reset or the caller closes the file.
    if (worker_.joinable())
        worker_.join();
    fd_ = -1;
    return !failed_;
}

}  // namespace vantord
