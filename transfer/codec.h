// Layouts of the record file server's messages: building requests into a buffer and reading
// replies from bytes already received. No socket I/O here, so any reply can be fed in directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "transfer/vantor.h"

namespace vantor {

enum message_type : std::uint16_t {
    put_request = 1,
    get_request = 2,
    delete_request = 3,
    data_block = 11,
    end_of_data = 12,
    data_request = 13,
    close_request = 20,
};

// The server's port, the largest block of a document, and the size of a message buffer (the
// largest message: a put_request with the longest name, or a data_block header with a block).
inline constexpr unsigned short TRANSFER_PORT = 6234;
inline constexpr int TRANSFER_BLOCK_SIZE = 16384;
inline constexpr int MESSAGE_BUFFER_SIZE = 16400;

inline constexpr int STATUS_REPLY_SIZE = 6;
inline constexpr int DATA_REPLY_HEADER_SIZE = 10;
inline constexpr int DATA_BLOCK_HEADER_SIZE = 6;
inline constexpr int DATA_REQUEST_SIZE = 6;

// The status of a status_reply or a data_reply, a signed 32-bit field whose numbers the server
// and every client must agree on. A status received may also be one not named here.
enum class wire_status : std::int32_t {
    ok = 0,
    // Not carried out: no such document, a name that may not be stored or replaced, read-only.
    refused = -1,
    failed = -2,  // the server's own storage failed
    end_of_file = 1,  // data_reply: the document is complete
};

inline constexpr std::int32_t wire_value(wire_status status)
{
    return static_cast<std::int32_t>(status);
}

// A reply to a data block, an end of data or a close fails on any negative status, named or not.
inline constexpr bool is_failure(wire_status status)
{
    return wire_value(status) < 0;
}

inline void put_u16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

inline void put_u32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline std::uint32_t get_u32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

inline std::int32_t get_i32(const unsigned char* p)
{
    return static_cast<std::int32_t>(get_u32(p));  // two's complement, defined since C++20
}

// Each builder writes one complete message at the start of buffer and returns its length, or -1
// when it would not fit in capacity bytes (the name's length must also fit its 16-bit field).
int encode_name_request(unsigned char* buffer, int capacity, message_type type, const char* name,
                        std::size_t name_length);
int encode_put_request(unsigned char* buffer, int capacity, const char* name, std::size_t name_length,
                       std::int32_t option);
int encode_data_request(unsigned char* buffer, std::uint32_t largest_block);
// The data must already sit at buffer + DATA_BLOCK_HEADER_SIZE; this writes the header only.
int encode_data_block_header(unsigned char* buffer, std::uint32_t data_length);

// The longest remote name a request can carry in a buffer of the given capacity.
inline constexpr std::size_t longest_name(int capacity, message_type type)
{
    return static_cast<std::size_t>(capacity - (type == put_request ? 8 : 4));
}

wire_status decode_status_reply(const unsigned char* reply);

struct data_reply_header {
    wire_status status;
    std::uint32_t length;
};
data_reply_header decode_data_reply_header(const unsigned char* header);

// What the fetch does next with one data_reply header.
enum class fetch_step {
    finished,  // status 1, length 0: the document is complete
    bad_final,  // status 1 with a length: the fetch fails, the announced bytes stay unread
    receive_block,  // any other status: the length's bytes follow and belong to the file
    oversized,  // the announced block would not fit the buffer: the fetch fails at once
};
fetch_step judge_data_reply(const data_reply_header& header, int buffer_capacity);

// The result a request's status settles (a refusal), or VANTOR_OK when the transfer proceeds.
inline constexpr int request_refusal(wire_status status)
{
    return status == wire_status::refused  ? VANTOR_ERR_REFUSED
           : status == wire_status::failed ? VANTOR_ERR_SERVER
                                           : VANTOR_OK;
}

inline constexpr int delete_result(wire_status status)
{
    return status == wire_status::refused  ? VANTOR_ERR_TRANSFER
           : status == wire_status::failed ? VANTOR_ERR_SERVER
                                           : VANTOR_OK;
}

}  // namespace vantor
