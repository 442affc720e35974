#include "transfer/connection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "transfer/diagnostic.h"
#include "transfer/protocol.h"
#include "transfer/readiness.h"
#include "transfer/time_limits.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace vantor {
namespace {

// The addresses of a host: an IPv4 or IPv6 address as it stands (no lookup), else every
// address of the name, in the resolver's order of preference (Windows Sockets 2's resolver
// on Windows; the socket library is still started as version 1.1).
class server_addresses {
public:
    explicit server_addresses(const char* host_addr)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICHOST;
        char port[8];
        std::snprintf(port, sizeof port, "%d", TRANSFER_PORT);
        if (::getaddrinfo(host_addr, port, &hints, &list_) != 0) {
            // Every address of the name: one of a family this host cannot reach fails at once.
            hints.ai_flags = 0;
            list_ = nullptr;
            if (::getaddrinfo(host_addr, port, &hints, &list_) != 0)
                list_ = nullptr;
        }
    }
    ~server_addresses()
    {
        if (list_ != nullptr)
            ::freeaddrinfo(list_);
    }
    server_addresses(const server_addresses&) = delete;
    server_addresses& operator=(const server_addresses&) = delete;
    const addrinfo* first() const { return list_; }

private:
    addrinfo* list_ = nullptr;
};

// The connect runs on a non-blocking socket, so it ends in time even when the server's machine
// never answers (switched off, or a cable pulled); the socket stays non-blocking for the
// exchange. A connect that has not ended by the limit fails with ETIMEDOUT.
int connect_socket(socket_handle s, const sockaddr* a, int address_size, const deadline& until)
{
    if (!make_non_blocking(s))
        return -1;
    if (::connect(s, a, address_size) == 0)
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

socket_handle open_stream_socket(int family)
{
#if defined(SOCK_CLOEXEC)
    socket_handle s = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
#else
    socket_handle s = ::socket(family, SOCK_STREAM, 0);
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

int connect_to_server(const char* host_addr, lookup_report report, socket_guard& sock)
{
    // One bound for the whole connect, however many addresses the host has.
    const deadline until(connect_limit_ms);
    const server_addresses addresses(host_addr);
    if (addresses.first() == nullptr) {
        if (report == lookup_report::diagnose)
            report_socket_failure("gethostbyname");
        return VANTOR_ERR_CONNECT;
    }
    // Each address in turn until one takes the connection; the last one's failure is told.
    for (const addrinfo* a = addresses.first(); a != nullptr; a = a->ai_next) {
        socket_guard s(open_stream_socket(a->ai_family));
        if (connect_socket(s.get(), a->ai_addr, static_cast<int>(a->ai_addrlen), until) == 0) {
            sock.reset(s.release());
            return VANTOR_OK;
        }
        if (until.remaining_ms() == 0)
            break;
    }
    report_socket_failure("Connect");
    return VANTOR_ERR_CONNECT;
}

}  // namespace

int server_connection::open(const char* host_addr, lookup_report report)
{
    if (!library_.started())
        return VANTOR_ERR_TRANSFER;
    return connect_to_server(host_addr, report, sock_);
}

}  // namespace vantor
