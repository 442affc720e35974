#include "transfer/readiness.h"

#include <cerrno>

#if defined(_WIN32)
#include <windows.h>
#include <winsock2.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#endif

namespace vantor {
namespace {

// Milliseconds modulo 2^32: only differences of two readings are used, and they stay right
// across the wrap.
std::uint32_t clock_ms()
{
#if defined(_WIN32)
    return static_cast<std::uint32_t>(::GetTickCount());
#else
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(now.tv_sec) * 1000u +
                                      static_cast<unsigned long long>(now.tv_nsec) / 1000000u);
#endif
}

}  // namespace

deadline::deadline(int limit_ms) : start_ms_(clock_ms()), limit_ms_(limit_ms < 0 ? 0 : limit_ms)
{
}

int deadline::remaining_ms() const
{
    const std::uint32_t elapsed = clock_ms() - start_ms_;
    return elapsed >= static_cast<std::uint32_t>(limit_ms_) ? 0 : limit_ms_ - static_cast<int>(elapsed);
}

#if defined(_WIN32)

bool wait_until_ready(socket_handle s, readiness r, const deadline& until)
{
    // A failed connect shows in the exception set, not the write set.
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    const int remaining = until.remaining_ms();
    timeval limit{remaining / 1000, (remaining % 1000) * 1000};
    const int n = ::select(0, r == readiness::readable ? &ready : nullptr, r == readiness::writable ? &ready : nullptr,
                           &failed, &limit);
    if (n == 0) {
        errno = ETIMEDOUT;
        ::WSASetLastError(WSAETIMEDOUT);  // where Windows Sockets' diagnostics look
    }
    return n > 0;
}

bool make_non_blocking(socket_handle s)
{
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}

#else

bool wait_until_ready(socket_handle s, readiness r, const deadline& until)
{
    pollfd p{s, static_cast<short>(r == readiness::readable ? POLLIN : POLLOUT), 0};
    for (;;) {
        const int n = ::poll(&p, 1, until.remaining_ms());
        if (n > 0)
            return true;  // also on an error or hang-up: the next call reports it
        if (n == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR)
            return false;
    }
}

bool make_non_blocking(socket_handle s)
{
    const int flags = ::fcntl(s, F_GETFL);
    return flags != -1 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

#endif

}  // namespace vantor
