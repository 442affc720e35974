/*
 * Holds the next block of a document in memory ahead of the client's request. For each request the
 * caller runs fill(), reply() and sent() in that order: fill() tops up the buffer, reply() writes
 * the header in front, and sent() drops what went out.
 */
#include "server/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace vantord {

bool read_ahead::fill()
{
    while (!failed_ && !ended_ && ready_ < block) {
        long n = document_.read(buffer_.data() + header + ready_, block - ready_);
        if (n < 0)
            failed_ = true;
        else if (n == 0)
            ended_ = true;
        else
            ready_ += static_cast<std::size_t>(n);
    }
    return !failed_;
}

std::span<const unsigned char> read_ahead::reply(std::size_t limit)
{
    replied_ = std::min(ready_, limit);
    vantor::put_u16(buffer_.data(), vantor::data_request);
    const vantor::wire_status status = replied_ == 0 ? vantor::wire_status::end_of_file : vantor::wire_status::ok;
    vantor::put_u32(buffer_.data() + 2, static_cast<std::uint32_t>(vantor::wire_value(status)));
    vantor::put_u32(buffer_.data() + 6, static_cast<std::uint32_t>(replied_));
    return {buffer_.data(), header + replied_};
}

std::size_t read_ahead::sent()
{
    // With 300 bytes ready and a limit of 100, 100 go out and the other 200 move up behind the
    // header.
    std::size_t n = replied_;
    // A client asking for less than a block leaves the rest for its next request.
    std::memmove(buffer_.data() + header, buffer_.data() + header + n, ready_ - n);
    ready_ -= n;
    replied_ = 0;
    return n;
}

}  // namespace vantord
