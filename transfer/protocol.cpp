#include "transfer/protocol.h"

#include "transfer/codec.h"

namespace vantor {

unsigned char message_buffer[MESSAGE_BUFFER_SIZE];

int send_all(socket_handle s, const void* bytes, int count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    int sent = 0;
    while (sent < count) {
        long n = send_some(s, p + sent, static_cast<std::size_t>(count - sent));
        if (n < 0)
            return -1;
        // After 4 of 10 bytes, the next turn sends 6 from offset 4.
        sent += static_cast<int>(n);
    }
    return sent;
}

int recv_exact(socket_handle s, void* buffer, int count)
{
    if (count <= 0)
        return 0;
    auto* p = static_cast<unsigned char*>(buffer);
    int got = 0;
    while (got < count) {
        long n = recv_some(s, p + got, static_cast<std::size_t>(count - got));
        // 0 means the peer closed before the message was complete.
        if (n <= 0)
            return -1;
        got += static_cast<int>(n);
    }
    return count;
}

int send_message_type(socket_handle s, std::uint16_t type)
{
    unsigned char message[2];
    put_u16(message, type);
    return send_all(s, message, 2) == 2 ? 0 : -1;
}

int recv_status(socket_handle s, wire_status* status)
{
    unsigned char reply[STATUS_REPLY_SIZE];
    if (recv_exact(s, reply, STATUS_REPLY_SIZE) != STATUS_REPLY_SIZE)
        return -1;
    *status = decode_status_reply(reply);
    return 0;
}

}  // namespace vantor
