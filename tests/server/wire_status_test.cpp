// The statuses as they travel: the server's replies carry the numbers every client reads, byte
// for byte, and the library's decoders give back what the server sent.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "server/read_ahead.h"
#include "server/unique_fd.h"
#include "server/wire.h"
#include "transfer/codec.h"

using vantor::wire_status;

namespace {

// Two ends of one local stream socket: the test has the server code write into `server` and reads
// the raw bytes from `client`. When socketpair fails neither end is set, which the test's
// ASSERT_TRUE on `server` turns into a failure.
struct connected_pair {
    connected_pair()
    {
        int fd[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fd) == 0) {
            server.reset(fd[0]);
            client.reset(fd[1]);
        }
    }
    // Loops because a stream may hand over a reply in pieces. Returns fewer than `count` bytes on
    // end of stream or error, so callers check the size first. The pair keeps both ends open, so
    // asking for more than was sent would block rather than come back short.
    std::vector<unsigned char> receive(std::size_t count) const
    {
        std::vector<unsigned char> got(count);
        std::size_t have = 0;
        while (have < count) {
            const ssize_t n = ::read(client.get(), got.data() + have, count - have);
            if (n <= 0)
                break;
            have += static_cast<std::size_t>(n);
        }
        got.resize(have);
        return got;
    }
    vantord::unique_fd server, client;
};

struct status_case {
    wire_status status;
    std::array<unsigned char, 4> bytes;  // as a peer sees them, big-endian two's complement
};

// Sends each status through a real socket and checks the reply in three parts: the two-byte code
// of the request answered, the four status bytes, and the decoder's reading of the whole. The
// bytes are written out by hand, so an encoder and decoder that were wrong in the same way would
// still fail.
TEST(server_wire_status, a_status_reply_carries_the_number_every_peer_reads)
{
    const std::vector<status_case> cases = {
        {wire_status::ok, {0x00, 0x00, 0x00, 0x00}},
        {wire_status::refused, {0xFF, 0xFF, 0xFF, 0xFF}},
        {wire_status::failed, {0xFF, 0xFF, 0xFF, 0xFE}},
        {wire_status::end_of_file, {0x00, 0x00, 0x00, 0x01}},
    };
    // A new pair for each case, so bytes left by one reply cannot be read as part of the next.
    for (const status_case& c : cases) {
        SCOPED_TRACE(vantor::wire_value(c.status));
        connected_pair pair;
        ASSERT_TRUE(pair.server);
        ASSERT_TRUE(vantord::send_status(pair.server.get(), vantor::put_request, c.status));
        const std::vector<unsigned char> reply = pair.receive(vantor::STATUS_REPLY_SIZE);
        ASSERT_EQ(reply.size(), std::size_t(vantor::STATUS_REPLY_SIZE));
        EXPECT_EQ(std::vector<unsigned char>(reply.begin(), reply.begin() + 2), (std::vector<unsigned char>{0, 1}));
        EXPECT_EQ(std::vector<unsigned char>(reply.begin() + 2, reply.end()),
                  std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(vantor::decode_status_reply(reply.data()), c.status);
    }
}

// A document held in memory. Each read hands out what is left up to `count`, then 0 for the end:
// "abc" gives 3, then 0. `at_` never passes the size, so the subtraction in read cannot wrap.
class text_document final : public vantord::document_source {
public:
    explicit text_document(std::string text) : text_(std::move(text)) {}
    long read(void* buffer, std::size_t count) override
    {
        const std::size_t n = std::min(count, text_.size() - at_);
        std::memcpy(buffer, text_.data() + at_, n);
        at_ += n;
        return static_cast<long>(n);
    }

private:
    std::string text_;
    std::size_t at_ = 0;
};

TEST(server_wire_status, a_fetch_gets_its_blocks_with_status_0_and_its_end_with_status_1)
{
    text_document document("abc");
    vantord::read_ahead next(document);
    ASSERT_TRUE(next.fill());
    // 2 bytes of code 13, 4 of status 0, 4 of length 3, then the 3 bytes of text: 13 in all.
    const auto block = next.reply(vantor::TRANSFER_BLOCK_SIZE);
    EXPECT_EQ(std::vector<unsigned char>(block.begin(), block.end()),
              (std::vector<unsigned char>{0, 13, 0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c'}));
    vantor::data_reply_header header = vantor::decode_data_reply_header(block.data());
    EXPECT_EQ(header.status, wire_status::ok);
    EXPECT_EQ(vantor::judge_data_reply(header, vantor::MESSAGE_BUFFER_SIZE), vantor::fetch_step::receive_block);
    EXPECT_EQ(next.sent(), 3u);

    // The document is used up, so this fill finds no bytes and the reply is the bare 10-byte
    // header, with status 1 and length 0.
    ASSERT_TRUE(next.fill());
    const auto end = next.reply(vantor::TRANSFER_BLOCK_SIZE);
    EXPECT_EQ(std::vector<unsigned char>(end.begin(), end.end()),
              (std::vector<unsigned char>{0, 13, 0, 0, 0, 1, 0, 0, 0, 0}));
    header = vantor::decode_data_reply_header(end.data());
    EXPECT_EQ(header.status, wire_status::end_of_file);
    EXPECT_EQ(vantor::judge_data_reply(header, vantor::MESSAGE_BUFFER_SIZE), vantor::fetch_step::finished);
}

}  // namespace
