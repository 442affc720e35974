// The operating system's stream sockets behind one small surface, so the protocol code is the
// same on POSIX and Windows Sockets.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

namespace vantor {

#if defined(_WIN32)
using socket_handle = SOCKET;
inline constexpr socket_handle invalid_socket = INVALID_SOCKET;
#else
using socket_handle = int;
inline constexpr socket_handle invalid_socket = -1;
#endif

// One send or receive that never blocks: it waits for the socket to be ready, at most
// the stall limit (time_limits.h); interrupted calls are retried, a vanished peer never raises
// SIGPIPE. The result is what the call returned: bytes moved, 0, or -1 on failure, and -1 when
// not one byte could move within the limit.
long send_some(socket_handle s, const void* bytes, std::size_t count);
long recv_some(socket_handle s, void* buffer, std::size_t count);

// Owns one socket and closes it exactly once.
class socket_guard {
public:
    socket_guard() = default;
    explicit socket_guard(socket_handle s) : s_(s) {}
    socket_guard(const socket_guard&) = delete;
    socket_guard& operator=(const socket_guard&) = delete;
    ~socket_guard();
    socket_handle get() const { return s_; }
    void close();
    void reset(socket_handle s)
    {
        close();
        s_ = s;
    }
    socket_handle release()
    {
        socket_handle s = s_;
        s_ = invalid_socket;
        return s;
    }

private:
    socket_handle s_ = invalid_socket;
};

// Holds the socket library for one call (Windows Sockets 1.1); a no-op elsewhere.
class socket_library {
public:
    socket_library();
    socket_library(const socket_library&) = delete;
    socket_library& operator=(const socket_library&) = delete;
    ~socket_library();
    bool started() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace vantor
