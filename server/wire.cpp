/*
 * Moves whole messages over a socket within time limits. apply_limits makes a blocked recv or send
 * return regularly, so that the loops here get to compare the clock with their deadline. On the
 * reading side begin_message sets that deadline, and read_exact empties the buffer before fill
 * receives more. On the sending side send_status packs a reply for write_all, whose deadline comes
 * from the caller.
 */
#include "server/wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>

#include "transfer/codec.h"

namespace vantord {
namespace {

bool passed(deadline until)
{
    return until != no_deadline && std::chrono::steady_clock::now() >= until;
}

timeval as_timeval(std::chrono::milliseconds t)
{
    // 1500 ms becomes 1 s and 500000 µs.
    return {static_cast<time_t>(t.count() / 1000), static_cast<suseconds_t>(t.count() % 1000 * 1000)};
}

}  // namespace

void apply_limits(int fd, const message_limits& limits)
{
    // Each receive or send is cut after the shorter limit at most, so the deadlines below are
    // checked at least that often; a call that moves bytes returns at once as usual.
    auto shortest = limits.idle.count() == 0    ? limits.whole
                    : limits.whole.count() == 0 ? limits.idle
                                                : std::min(limits.idle, limits.whole);
    if (shortest.count() == 0)
        return;
    timeval t = as_timeval(shortest);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

deadline after(std::chrono::milliseconds limit)
{
    // No limit becomes the latest time there is, so std::min with another deadline picks the other
    // one.
    return limit.count() > 0 ? std::chrono::steady_clock::now() + limit : no_deadline;
}

bool message_reader::fill()
{
    for (;;) {
        if (passed(deadline_)) {
            timed_out_ = true;
            return false;
        }
        ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;  // interrupted, or the socket's time limit: the deadline decides
        // 0 means the peer closed the connection; timed_out_ stays false, which tells this end
        // from a passed deadline.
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
    // Bytes left from the last receive already begin the next message, so there is no idle wait
    // for it.
    if (begin_ == end_) {
        deadline_ = std::min(after(limits_.idle), first_);
        if (!fill())
            return false;
    }
    // The idle deadline ends here: from the first byte on, the whole limit counts, still capped by
    // first_ while the first request is awaited.
    deadline_ = std::min(after(limits_.whole), first_);
    return read_u16(type);
}

bool message_reader::read_exact(void* buffer, std::size_t count)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        // A false return may come after part of the count was copied and consumed, so the caller
        // cannot take up the message again.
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
        if (passed(until))
            return false;
        ssize_t n = ::send(fd, p, count, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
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
    // High byte first: 0x01 0x02 gives 0x0102, that is 258.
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

bool send_status(int fd, std::uint16_t answered, vantor::wire_status status, deadline until)
{
    unsigned char reply[vantor::STATUS_REPLY_SIZE];
    vantor::put_u16(reply, answered);
    vantor::put_u32(reply + 2, static_cast<std::uint32_t>(vantor::wire_value(status)));
    return write_all(fd, reply, sizeof reply, until);
}

}  // namespace vantord
