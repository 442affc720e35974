#pragma once
// open(2) of a path in the file system's own encoding, retried when a signal interrupts it.

#ifndef _WIN32

#include <QByteArray>
#include <cerrno>
#include <fcntl.h>
#include <sys/types.h>

namespace platform {

inline int open_retrying(const QByteArray& path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace platform

#endif
