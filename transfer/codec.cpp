/*
 * Writes requests into a caller's buffer and picks the fields out of received replies, with the
 * high byte of each number first. A put request is a name request with a 32-bit option appended.
 * The fixed-size builders and the decoders take no capacity, so their callers must supply enough
 * bytes.
 */
#include "transfer/codec.h"

#include <cstring>

namespace vantor {

int encode_name_request(unsigned char* buffer, int capacity, message_type type, const char* name,
                        std::size_t name_length)
{
    if (name_length > 0xFFFF || name_length + 4 > static_cast<std::size_t>(capacity))
        return -1;
    put_u16(buffer, type);
    put_u16(buffer + 2, static_cast<std::uint16_t>(name_length));
    if (name_length > 0)
        std::memcpy(buffer + 4, name, name_length);
    return static_cast<int>(name_length + 4);
}

int encode_put_request(unsigned char* buffer, int capacity, const char* name, std::size_t name_length,
                       std::int32_t option)
{
    // Counts the four option bytes, which encode_name_request knows nothing of. With 16400 bytes
    // the longest name is 16392.
    if (name_length + 8 > static_cast<std::size_t>(capacity))
        return -1;
    int n = encode_name_request(buffer, capacity, put_request, name, name_length);
    if (n < 0)
        return -1;
    put_u32(buffer + n, static_cast<std::uint32_t>(option));
    return n + 4;
}

int encode_data_request(unsigned char* buffer, std::uint32_t largest_block)
{
    put_u16(buffer, data_request);
    put_u32(buffer + 2, largest_block);
    return DATA_REQUEST_SIZE;
}

int encode_data_block_header(unsigned char* buffer, std::uint32_t data_length)
{
    put_u16(buffer, data_block);
    put_u32(buffer + 2, data_length);
    return DATA_BLOCK_HEADER_SIZE;
}

wire_status decode_status_reply(const unsigned char* reply)
{
    return wire_status{get_i32(reply + 2)};
}

data_reply_header decode_data_reply_header(const unsigned char* header)
{
    return {wire_status{get_i32(header + 2)}, get_u32(header + 6)};
}

fetch_step judge_data_reply(const data_reply_header& header, int buffer_capacity)
{
    // Tested before the size, so an end of file with a huge length is bad_final, not oversized.
    if (header.status == wire_status::end_of_file)
        return header.length == 0 ? fetch_step::finished : fetch_step::bad_final;
    if (header.length > static_cast<std::uint32_t>(buffer_capacity))
        return fetch_step::oversized;
    return fetch_step::receive_block;
}

}  // namespace vantor
