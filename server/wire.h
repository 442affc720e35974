// Reading and writing whole messages on a connection; interrupted calls are retried and a
// vanished client never raises SIGPIPE.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantord {

// Reads a client's messages through one buffer, so a whole data_block (or a header with what
// follows it) usually arrives with a single receive. The reads are false when the peer closed
// the connection, the receive timed out or failed.
class message_reader {
public:
    explicit message_reader(int fd) : fd_(fd) {}
    bool read_exact(void* buffer, std::size_t count);
    bool read_u16(std::uint16_t& value);
    bool read_u32(std::uint32_t& value);

private:
    bool fill();

    int fd_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    unsigned char buffer_[32768];
};

bool write_all(int fd, const void* bytes, std::size_t count);

// status_reply: the answered message's type, then the status.
bool send_status(int fd, std::uint16_t answered, std::int32_t status);

}  // namespace vantord
