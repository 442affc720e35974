#include "transfer/codec.h"
#include "transfer/exchanges.h"
#include "transfer/protocol.h"

namespace vantor {

int run_store(socket_handle s, remote_name name, std::int32_t option, local_file& source)
{
    int length = encode_put_request(message_buffer, MESSAGE_BUFFER_SIZE, name.bytes, name.length, option);
    wire_status status = wire_status::ok;
    if (length < 0 || send_all(s, message_buffer, length) != length || recv_status(s, &status) != 0)
        return VANTOR_ERR_TRANSFER;
    if (int refusal = request_refusal(status); refusal != VANTOR_OK)
        return closing_exchange(s, refusal);

    // Each block is read straight behind its header and leaves with one send.
    unsigned char* data = message_buffer + DATA_BLOCK_HEADER_SIZE;
    for (;;) {
        long n = source.read_some(data, TRANSFER_BLOCK_SIZE);
        if (n < 0)
            return closing_exchange(s, VANTOR_ERR_TRANSFER);
        if (n == 0)
            break;
        encode_data_block_header(message_buffer, static_cast<std::uint32_t>(n));
        int total = DATA_BLOCK_HEADER_SIZE + static_cast<int>(n);
        if (send_all(s, message_buffer, total) != total || recv_status(s, &status) != 0 || is_failure(status))
            return closing_exchange(s, VANTOR_ERR_TRANSFER);
    }
    // For an empty file this is still the put_request's status.
    if (is_failure(status))
        return closing_exchange(s, VANTOR_ERR_TRANSFER);

    if (send_message_type(s, end_of_data) != 0 || recv_status(s, &status) != 0)
        return VANTOR_ERR_TRANSFER;
    return closing_exchange(s, is_failure(status) ? VANTOR_ERR_TRANSFER : VANTOR_OK);
}

}  // namespace vantor
