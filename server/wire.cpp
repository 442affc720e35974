#include "server/wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

#include "transfer/codec.h"

namespace vantord {
namespace {

// Waits until fd is ready for events or the deadline passes; false on the deadline.
bool wait_ready(int fd, short events, deadline until)
{
    for (;;) {
        int timeout = -1;
        if (until != no_deadline) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            timeout = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
        }
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, timeout);
        if (n > 0)
            return true;  // readiness, or an error or hang-up the next call reports
        if (n < 0 && errno != EINTR)
            return true;  // let the call itself fail
    }
}

}  // namespace

deadline after(std::chrono::milliseconds limit)
{
    return limit.count() > 0 ? std::chrono::steady_clock::now() + limit : no_deadline;
}

bool message_reader::fill()
{
    for (;;) {
        ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_ready(fd_, POLLIN, deadline_)) {
                timed_out_ = true;
                return false;
            }
            continue;
        }
        if (n <= 0)
            return false;
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
    }
}

bool message_reader::begin_message(std::uint16_t& type)
{
    timed_out_ = false;
    if (begin_ == end_) {
        deadline_ = after(limits_.idle);
        if (!fill())
            return false;
    }
    deadline_ = after(limits_.whole);
    return read_u16(type);
}

bool message_reader::read_exact(void* buffer, std::size_t count)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        if (begin_ == end_ && !fill())
            return false;
        std::size_t n = std::min(count, end_ - begin_);
        std::memcpy(p, buffer_ + begin_, n);
        begin_ += n;
        p += n;
        count -= n;
    }
    return true;
}

bool write_all(int fd, const void* bytes, std::size_t count, deadline until)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        ssize_t n = ::send(fd, p, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_ready(fd, POLLOUT, until))
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool message_reader::read_u16(std::uint16_t& value)
{
    unsigned char b[2];
    if (!read_exact(b, 2))
        return false;
    value = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool message_reader::read_u32(std::uint32_t& value)
{
    unsigned char b[4];
    if (!read_exact(b, 4))
        return false;
    value = vantor::get_u32(b);
    return true;
}

bool send_status(int fd, std::uint16_t answered, std::int32_t status, deadline until)
{
    unsigned char reply[vantor::STATUS_REPLY_SIZE];
    vantor::put_u16(reply, answered);
    vantor::put_u32(reply + 2, static_cast<std::uint32_t>(status));
    return write_all(fd, reply, sizeof reply, until);
}

}  // namespace vantord
