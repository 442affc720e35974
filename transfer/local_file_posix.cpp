/*
 * The POSIX form of the local file, holding one descriptor in fd_, with -1 for closed. Opens,
 * reads and writes interrupted by a signal are repeated, so callers see only real results. Opening
 * again closes the earlier file first, and the destructor closes the last one.
 */
#include "transfer/local_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vantor {
namespace {

constexpr int read_flags = O_RDONLY | O_CLOEXEC;
// A link at the file's own name is refused, never followed: a document is written to the file the
// caller named, not to wherever someone else's link points.
constexpr int write_flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW;
constexpr int owner_only = 0600;

int open_retrying(const char* path, int flags, int mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

local_file::~local_file()
{
    close();
}

bool local_file::is_open() const
{
    return fd_ >= 0;
}

bool local_file::close()
{
    if (fd_ < 0)
        return true;
    // Not repeated on EINTR: the number may already be free and reused by another thread.
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
}

bool local_file::open_for_reading(const char* path)
{
    close();
    fd_ = open_retrying(path, read_flags);
    return fd_ >= 0;
}

bool local_file::create_or_empty(const char* path, bool exclusive)
{
    close();
    // With O_EXCL an existing name makes the open fail before O_TRUNC could empty it.
    fd_ = open_retrying(path, write_flags | (exclusive ? O_EXCL : 0), owner_only);
    return fd_ >= 0;
}

long local_file::read_some(void* buffer, std::size_t count)
{
    for (;;) {
        ssize_t n = ::read(fd_, buffer, count);
        if (n >= 0 || errno != EINTR)
            return n < 0 ? -1 : static_cast<long>(n);
    }
}

bool local_file::write_all(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        ssize_t n = ::write(fd_, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A short write continues behind the bytes taken: if 1000 of 4096 went out, 3096 remain.
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace vantor
