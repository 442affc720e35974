// The next block of a document being fetched, read from the file while the client's request for
// it is still on its way, so the request is answered from memory. The block lies behind room for
// its data_reply header, so a reply goes out with one send and no copy.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "server/record_store.h"
#include "transfer/codec.h"

namespace vantord {

class read_ahead {
public:
    static constexpr std::size_t header = vantor::DATA_REPLY_HEADER_SIZE;
    static constexpr std::size_t block = vantor::TRANSFER_BLOCK_SIZE;

    explicit read_ahead(document_source& document) : document_(document), buffer_(header + block) {}

    // Reads until a whole block is ready or the file ends; nothing when it already is. False once
    // a read has failed.
    bool fill();
    // The data_reply for a request of at most limit bytes, built in place: end of file (status 1,
    // no data) when nothing is left.
    std::span<const unsigned char> reply(std::size_t limit);
    // The reply went out: its bytes are no longer ready. Their count.
    std::size_t sent();

private:
    document_source& document_;
    std::vector<unsigned char> buffer_;
    std::size_t ready_ = 0;  // bytes behind the header
    std::size_t replied_ = 0;  // of which the last reply carries this many
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace vantord
