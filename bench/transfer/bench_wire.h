// The benchmark's own socket and byte helpers, apart from the library under measurement.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "transfer/codec.h"

namespace bench {

// Largest payload of one store or fetch. serve_peer sizes its buffer from it and ends the
// connection when a longer one is announced.
constexpr std::size_t block = 16384;

// Returns a listening descriptor that the caller owns and must close.
inline int listen_on(const char* address, unsigned short port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR has to be set before bind: it lets a new run take the port while connections of
    // the last run linger in TIME_WAIT.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0)
        throw std::runtime_error(std::string("cannot listen on ") + address);
    return fd;
}

inline int connect_to(const char* address, unsigned short port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error(std::string("cannot connect to ") + address);
    return fd;
}

// Loops because recv may hand over less than asked. False means the stream ended or failed,
// perhaps with part of the buffer already filled; n of 0 succeeds without touching the socket.
inline bool read_exact(int fd, void* p, std::size_t n)
{
    auto* c = static_cast<char*>(p);
    while (n > 0) {
        ssize_t got = ::recv(fd, c, n, 0);
        if (got <= 0)
            return false;
        c += got;
        n -= std::size_t(got);
    }
    return true;
}

inline bool write_all(int fd, const void* p, std::size_t n)
{
    const auto* c = static_cast<const char*>(p);
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed return; without it
        // SIGPIPE would end the process.
        ssize_t put = ::send(fd, c, n, MSG_NOSIGNAL);
        if (put <= 0)
            return false;
        c += put;
        n -= std::size_t(put);
    }
    return true;
}

// The twin of write_all for files, since send works on sockets alone.
inline bool write_file_all(int fd, const void* p, std::size_t n)
{
    const auto* c = static_cast<const char*>(p);
    while (n > 0) {
        ssize_t put = ::write(fd, c, n);
        if (put <= 0)
            return false;
        c += put;
        n -= std::size_t(put);
    }
    return true;
}

using vantor::get_u32;
using vantor::put_u16;
using vantor::put_u32;

}  // namespace bench
