#include "transfer/codec.h"
#include "transfer/exchanges.h"
#include "transfer/protocol.h"

namespace vantor {

int run_delete(socket_handle s, remote_name name)
{
    int length = encode_name_request(message_buffer, MESSAGE_BUFFER_SIZE, delete_request, name.bytes, name.length);
    wire_status status = wire_status::ok;
    if (length < 0 || send_all(s, message_buffer, length) != length || recv_status(s, &status) != 0)
        return VANTOR_ERR_TRANSFER;
    return closing_exchange(s, delete_result(status));
}

}  // namespace vantor
