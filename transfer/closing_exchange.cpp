/*
 * Ends a conversation with close_request, passing the caller's result through unless the send, the
 * reply or its status fails.
 */
#include "transfer/codec.h"
#include "transfer/exchanges.h"
#include "transfer/protocol.h"

namespace vantor {

int closing_exchange(socket_handle s, int result)
{
    std::int32_t status = 0;
    if (send_message_type(s, close_request) != 0 || recv_status(s, &status) != 0 || status < 0)
        return VANTOR_ERR_TRANSFER;
    return result;
}

}  // namespace vantor
