// Reading and writing whole messages on a connection; interrupted calls are retried and a
// vanished client never raises SIGPIPE.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantord {

// False when the peer closed the connection, the receive timed out or failed.
bool read_exact(int fd, void* buffer, std::size_t count);
bool write_all(int fd, const void* bytes, std::size_t count);

bool read_u16(int fd, std::uint16_t& value);
bool read_u32(int fd, std::uint32_t& value);

// status_reply: the answered message's type, then the status.
bool send_status(int fd, std::uint16_t answered, std::int32_t status);

}  // namespace vantord
