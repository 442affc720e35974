#include "server/wire.h"

#include <cerrno>
#include <sys/socket.h>

#include "transfer/codec.h"

namespace vantord {

bool read_exact(int fd, void* buffer, std::size_t count)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        ssize_t n = ::recv(fd, p, count, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(int fd, const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        ssize_t n = ::send(fd, p, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_u16(int fd, std::uint16_t& value)
{
    unsigned char b[2];
    if (!read_exact(fd, b, 2))
        return false;
    value = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool read_u32(int fd, std::uint32_t& value)
{
    unsigned char b[4];
    if (!read_exact(fd, b, 4))
        return false;
    value = vantor::get_u32(b);
    return true;
}

bool send_status(int fd, std::uint16_t answered, std::int32_t status)
{
    unsigned char reply[vantor::STATUS_REPLY_SIZE];
    vantor::put_u16(reply, answered);
    vantor::put_u32(reply + 2, static_cast<std::uint32_t>(status));
    return write_all(fd, reply, sizeof reply);
}

}  // namespace vantord
