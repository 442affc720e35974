#include "transfer/connection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "transfer/diagnostic.h"
#include "transfer/protocol.h"
#include "transfer/readiness.h"
#include "transfer/time_limits.h"

#if defined(_WIN32)
#include <winsock.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace vantor {
namespace {

bool resolve(const char* host_addr, in_addr& address)
{
#if defined(_WIN32)
    unsigned long dotted = ::inet_addr(host_addr);
    if (dotted != INADDR_NONE) {
        address.s_addr = dotted;
        return true;
    }
#else
    if (::inet_pton(AF_INET, host_addr, &address) == 1)
        return true;
#endif
    const hostent* host = ::gethostbyname(host_addr);
    // Only an IPv4 result fits the socket address; never copy more than it holds.
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_addr_list == nullptr ||
        host->h_addr_list[0] == nullptr || host->h_length != static_cast<int>(sizeof address))
        return false;
    std::memcpy(&address, host->h_addr_list[0], sizeof address);
    return true;
}

// The connect runs on a non-blocking socket, so it ends in time even when the server's machine
// never answers (switched off, or a cable pulled); the socket stays non-blocking for the
// exchange. A connect that has not ended by the limit fails with ETIMEDOUT.
int connect_socket(socket_handle s, const sockaddr_in& address)
{
    const auto* a = reinterpret_cast<const sockaddr*>(&address);
    const deadline until(connect_limit_ms);
    if (!make_non_blocking(s))
        return -1;
    if (::connect(s, a, sizeof address) == 0)
        return 0;
#if defined(_WIN32)
    if (::WSAGetLastError() != WSAEWOULDBLOCK)
        return -1;
#else
    // An interrupted connect also goes on in the background.
    if (errno != EINPROGRESS && errno != EINTR)
        return -1;
#endif
    if (!wait_until_ready(s, readiness::writable, until))
        return -1;
    int error = 0;
#if defined(_WIN32)
    int size = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
        return -1;
#else
    socklen_t size = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return -1;
#endif
    if (error != 0) {
        errno = error;
#if defined(_WIN32)
        ::WSASetLastError(error);  // where Windows Sockets' diagnostics look
#endif
        return -1;
    }
    return 0;
}

socket_handle open_stream_socket()
{
#if defined(SOCK_CLOEXEC)
    socket_handle s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#else
    socket_handle s = ::socket(AF_INET, SOCK_STREAM, 0);
#endif
#if defined(_WIN32)
    // The counterpart of SOCK_CLOEXEC: child programs get no copy of the connection.
    if (s != invalid_socket)
        ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
#endif
#if defined(SO_NOSIGPIPE)
    if (s != invalid_socket) {
        int on = 1;
        ::setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
    }
#endif
    return s;
}

}  // namespace

int connect_to_server(const char* host_addr, lookup_report report, socket_guard& sock)
{
    // A failed socket() is not tested by itself: it shows as a failed connection.
    socket_guard s(open_stream_socket());

    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(TRANSFER_PORT);
    if (!resolve(host_addr, address.sin_addr)) {
        if (report == lookup_report::diagnose)
            report_socket_failure("gethostbyname");
        return VANTOR_ERR_CONNECT;
    }
    if (connect_socket(s.get(), address) != 0) {
        report_socket_failure("Connect");
        return VANTOR_ERR_CONNECT;
    }
    sock.reset(s.release());
    return VANTOR_OK;
}

}  // namespace vantor
