#include "transfer/diagnostic.h"

#include <cstdio>

#if defined(_WIN32)
#include <winsock2.h>
#endif

namespace vantor {

#if defined(_WIN32)

void report_socket_failure(const char* what)
{
    // Read first, before another system call can replace it.
    int code = ::WSAGetLastError();
    char text[512];
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    // The system's texts end with a line break of their own.
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' '))
        --n;
    // Without a system text n is 0, and the bare number is printed instead.
    if (n > 0)
        std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(n), text);
    else
        std::fprintf(stderr, "%s: socket error %d\n", what, code);
}

#else

void report_socket_failure(const char* what)
{
    std::perror(what);
}

#endif

}  // namespace vantor
