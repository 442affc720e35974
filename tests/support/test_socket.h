// The test peers' sockets on POSIX and on Windows Sockets, behind the few calls they need.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vantor_test {

#if defined(_WIN32)
using test_socket = SOCKET;
inline constexpr test_socket no_socket = INVALID_SOCKET;
inline void close_socket(test_socket s)
{
    ::closesocket(s);
}
inline constexpr int no_sigpipe = 0;
inline constexpr int shut_write = SD_SEND;
inline constexpr int shut_both = SD_BOTH;
#else
using test_socket = int;
inline constexpr test_socket no_socket = -1;
inline void close_socket(test_socket s)
{
    ::close(s);
}
inline constexpr int no_sigpipe = MSG_NOSIGNAL;
inline constexpr int shut_write = SHUT_WR;
inline constexpr int shut_both = SHUT_RDWR;
#endif

}  // namespace vantor_test
