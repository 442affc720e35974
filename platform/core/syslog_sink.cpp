#include "platform/core/syslog_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace platform {

namespace {

class Socket {
public:
    explicit Socket(int type) : fd_(::socket(AF_UNIX, type | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Sends the datagram on a socket of the given type; false when the log cannot be reached.
// A stream socket (some systems have one) takes the message ended by a NUL byte.
bool send_to(int type, const std::string& path, const std::string& message)
{
    Socket socket(type);
    if (socket.fd() < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    const std::string bytes = type == SOCK_STREAM ? message + '\0' : message;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket.fd(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

SyslogSink::SyslogSink(std::string ident, std::string socket_path)
    : ident_(std::move(ident)), socket_path_(std::move(socket_path))
{
}

std::string SyslogSink::datagram(const std::string& line) const
{
    // The month by name in English whatever the locale: the log's readers expect that stamp.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%s %2d %02d:%02d:%02d", months[local.tm_mon % 12], local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    std::string out;
    out.reserve(line.size() + ident_.size() + 48);
    out.append("<").append(std::to_string(LOG_AUTHPRIV | LOG_INFO)).append(">").append(stamp).append(" ");
    out.append(ident_).append("[").append(std::to_string(::getpid())).append("]: ").append(line);
    return out;
}

void SyslogSink::write(const std::string& line)
{
    const std::string message = datagram(line);
    if (send_to(SOCK_DGRAM, socket_path_, message) || send_to(SOCK_STREAM, socket_path_, message))
        return;
    // The line itself stays out of standard error: it names patients, and that file is anyone's.
    std::fprintf(stderr, "%s: the system log cannot be reached (%s); a line of the trail is lost\n", ident_.c_str(),
                 socket_path_.c_str());
}

}  // namespace platform
