// The routines that move the record file server's messages over a connected socket.
#pragma once

#include <cstdint>

#include "transfer/codec.h"
#include "transfer/sockets.h"

namespace vantor {

// The library's one buffer: every request, data_block and data_request is built in it and every
// data_reply header and fetched block lands in it, always from its first byte. Hence calls of
// the library must never overlap.
extern unsigned char message_buffer[MESSAGE_BUFFER_SIZE];

// Sends the whole range; a send that moves nothing is repeated. Returns count, or -1.
int send_all(socket_handle s, const void* bytes, int count);

// Receives exactly count bytes; the peer closing the connection is a failure. Returns count
// (0 for count <= 0, without reading), or -1.
int recv_exact(socket_handle s, void* buffer, int count);

// Sends a message that is only its 2-byte type code. Returns 0, or -1.
int send_message_type(socket_handle s, std::uint16_t type);

// Receives a status_reply and stores its status; -1 leaves status unchanged.
int recv_status(socket_handle s, wire_status* status);

}  // namespace vantor
