/*
 * Sends a close_request and passes the caller's result through only if the server's answer arrives
 * and is not a failure.
 */
#include "transfer/codec.h"
#include "transfer/exchanges.h"
#include "transfer/protocol.h"

namespace vantor {

int closing_exchange(socket_handle s, int result)
{
    wire_status status = wire_status::ok;
    if (send_message_type(s, close_request) != 0 || recv_status(s, &status) != 0 || is_failure(status))
        return VANTOR_ERR_TRANSFER;
    return result;
}

}  // namespace vantor
