// Reading and writing whole messages on a connection; interrupted calls are retried and a
// vanished client never raises SIGPIPE. Every wait is bounded by a deadline when one is given
// (and apply_limits was called for the socket), so a peer that trickles bytes cannot hold a
// connection for much longer than its messages may take.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "transfer/codec.h"

namespace vantord {

using deadline = std::chrono::steady_clock::time_point;
inline constexpr deadline no_deadline = deadline::max();

// How long a client may take. Zero means no limit.
struct message_limits {
    std::chrono::milliseconds idle{0};  // from the server being ready to a message's first byte
    std::chrono::milliseconds whole{0};  // from a message's first byte to its last, or for a reply
    // From the connection's start to the end of its first request, however it trickles in: a
    // connection that asks for nothing holds its slot no longer than this.
    std::chrono::milliseconds first{0};
};

deadline after(std::chrono::milliseconds limit);

// Sets the socket's own receive and send time limits so that no single call outlasts the
// shorter of the limits; the deadlines are then enforced at most that long after they pass
// (a message may take up to twice its limit), at no cost in calls while bytes flow.
void apply_limits(int fd, const message_limits& limits);

// Reads a client's messages through one buffer, so a whole data_block (or a header with what
// follows it) usually arrives with a single receive. The reads are false when the peer closed
// the connection, the receive failed or the current message's deadline passed.
class message_reader {
public:
    explicit message_reader(int fd, message_limits limits = {}) : fd_(fd), limits_(limits) {}

    // Waits for the next message (up to the idle limit) and reads its type code; the rest of the
    // message must then arrive within the whole-message limit.
    bool begin_message(std::uint16_t& type);
    bool read_exact(void* buffer, std::size_t count);
    bool read_u16(std::uint16_t& value);
    bool read_u32(std::uint32_t& value);
    // Whether the last failed read ran out of time rather than the peer leaving.
    bool timed_out() const { return timed_out_; }
    // The first request must be whole by the first limit from now, until first_request_done.
    void expect_first_request() { first_ = after(limits_.first); }
    void first_request_done() { first_ = no_deadline; }
    bool awaiting_first_request() const { return first_ != no_deadline; }
    const message_limits& limits() const { return limits_; }

private:
    bool fill();

    int fd_;
    message_limits limits_;
    deadline deadline_ = no_deadline;
    deadline first_ = no_deadline;
    bool timed_out_ = false;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    unsigned char buffer_[32768];
};

bool write_all(int fd, const void* bytes, std::size_t count, deadline until = no_deadline);

// status_reply: the answered message's type, then the status.
bool send_status(int fd, std::uint16_t answered, vantor::wire_status status, deadline until = no_deadline);

}  // namespace vantord
