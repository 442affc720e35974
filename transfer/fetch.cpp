#include "transfer/codec.h"
#include "transfer/exchanges.h"
#include "transfer/protocol.h"

namespace vantor {

int run_fetch(socket_handle s, remote_name name, local_file& target)
{
    int length = encode_name_request(message_buffer, MESSAGE_BUFFER_SIZE, get_request, name.bytes, name.length);
    wire_status status = wire_status::ok;
    if (length < 0 || send_all(s, message_buffer, length) != length || recv_status(s, &status) != 0)
        return VANTOR_ERR_TRANSFER;
    if (int refusal = request_refusal(status); refusal != VANTOR_OK)
        return closing_exchange(s, refusal);

    for (;;) {
        encode_data_request(message_buffer, TRANSFER_BLOCK_SIZE);
        if (send_all(s, message_buffer, DATA_REQUEST_SIZE) != DATA_REQUEST_SIZE ||
            recv_exact(s, message_buffer, DATA_REPLY_HEADER_SIZE) != DATA_REPLY_HEADER_SIZE)
            return VANTOR_ERR_TRANSFER;
        data_reply_header header = decode_data_reply_header(message_buffer);
        switch (judge_data_reply(header, MESSAGE_BUFFER_SIZE)) {
        case fetch_step::finished:
            return closing_exchange(s, VANTOR_OK);
        case fetch_step::bad_final:
            return closing_exchange(s, VANTOR_ERR_TRANSFER);
        case fetch_step::oversized:
            // The stream is out of step with the messages: nothing more can be read from it.
            return VANTOR_ERR_TRANSFER;
        case fetch_step::receive_block:
            break;
        }
        int n = static_cast<int>(header.length);
        if (recv_exact(s, message_buffer, n) != n)
            return closing_exchange(s, VANTOR_ERR_TRANSFER);
        // A document that did not fully reach the disk must never count as fetched.
        if (!target.write_all(message_buffer, static_cast<std::size_t>(n)))
            return closing_exchange(s, VANTOR_ERR_TRANSFER);
    }
}

}  // namespace vantor
