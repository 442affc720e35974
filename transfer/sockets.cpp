#include "transfer/sockets.h"

#include "transfer/readiness.h"
#include "transfer/time_limits.h"

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vantor {

#if defined(_WIN32)

long send_some(socket_handle s, const void* bytes, std::size_t count)
{
    // Set once per call, outside the loop, so repeated waits share one limit instead of each
    // starting anew.
    const deadline until(stall_limit_ms);
    for (;;) {
        int n = ::send(s, static_cast<const char*>(bytes), static_cast<int>(count), 0);
        if (n != SOCKET_ERROR)
            return n;
        if (::WSAGetLastError() != WSAEWOULDBLOCK || !wait_until_ready(s, readiness::writable, until))
            return -1;
    }
}

long recv_some(socket_handle s, void* buffer, std::size_t count)
{
    const deadline until(stall_limit_ms);
    for (;;) {
        int n = ::recv(s, static_cast<char*>(buffer), static_cast<int>(count), 0);
        if (n != SOCKET_ERROR)
            return n;
        // Only a would-block error leads to a wait; any other ends the call at once.
        if (::WSAGetLastError() != WSAEWOULDBLOCK || !wait_until_ready(s, readiness::readable, until))
            return -1;
    }
}

void socket_guard::close()
{
    if (s_ != invalid_socket) {
        ::closesocket(s_);
        s_ = invalid_socket;
    }
}

socket_library::socket_library()
{
    WSADATA data;
    started_ = ::WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

socket_library::~socket_library()
{
    // Each successful WSAStartup needs one WSACleanup; a failed one must have none.
    if (started_)
        ::WSACleanup();
}

#else

// Calls never block, whatever the socket's mode; the waits before them are bounded.
#if defined(MSG_DONTWAIT)
constexpr int no_wait = MSG_DONTWAIT;
#else
constexpr int no_wait = 0;  // the connect left the socket non-blocking
#endif
#if defined(MSG_NOSIGNAL)
// Sending to a closed connection then fails with EPIPE instead of raising a signal that ends the
// process by default.
constexpr int send_flags = MSG_NOSIGNAL | no_wait;
#else
constexpr int send_flags = no_wait;  // such systems get SO_NOSIGPIPE on the socket instead
#endif

namespace {
bool would_block(int error)
{
    // POSIX allows the two codes to differ, so both are tested.
    return error == EAGAIN || error == EWOULDBLOCK;
}
}  // namespace

long send_some(socket_handle s, const void* bytes, std::size_t count)
{
    const deadline until(stall_limit_ms);
    for (;;) {
        ssize_t n = ::send(s, bytes, count, send_flags);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        if (!would_block(errno) || !wait_until_ready(s, readiness::writable, until))
            return -1;
    }
}

long recv_some(socket_handle s, void* buffer, std::size_t count)
{
    const deadline until(stall_limit_ms);
    for (;;) {
        ssize_t n = ::recv(s, buffer, count, no_wait);
        // 0 from recv is the peer's orderly close, and it is passed on for the caller to judge.
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        if (!would_block(errno) || !wait_until_ready(s, readiness::readable, until))
            return -1;
    }
}

void socket_guard::close()
{
    if (s_ != invalid_socket) {
        ::close(s_);  // not retried on EINTR: the descriptor is released either way on Linux
        // Marks the socket as given up, so a second close, or the destructor after it, does
        // nothing.
        s_ = invalid_socket;
    }
}

socket_library::socket_library() : started_(true)
{
}
socket_library::~socket_library() = default;

#endif

socket_guard::~socket_guard()
{
    close();
}

}  // namespace vantor
