#pragma once
// Whole reads and writes on a POSIX descriptor, interrupted calls resumed: false when the
// descriptor ends or fails (a non-blocking one that would block counts as failed).
// Header only, so that the page-drawing helper, which links nothing of ours, shares it too.

#ifndef _WIN32

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace platform {

inline bool write_all(int fd, const char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

inline bool read_all(int fd, char* into, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::read(fd, into, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform

#endif
