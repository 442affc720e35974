// The protocol routines on a socket pair, and the reading of replies fed in as bytes.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "transfer/codec.h"
#include "transfer/protocol.h"

using namespace vantor;

namespace {

// fd[0] is the end given to the routines, fd[1] the peer that the test plays.
struct socket_pair {
    socket_pair() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, fd); }
    ~socket_pair()
    {
        for (int f : fd)
            if (f >= 0)
                ::close(f);
    }
    void close_peer()
    {
        ::close(fd[1]);
        // Marks the end as closed, so the destructor does not close the number again when it may
        // already belong to another descriptor.
        fd[1] = -1;
    }
    int fd[2] = {-1, -1};
};

TEST(protocol_routines, status_is_big_endian_signed_and_kept_on_failure)
{
    socket_pair p;
    // The first six bytes are one reply: two that do not affect the result, then FF FF FF FE,
    // which is -2. The last four are the start of a second reply.
    const unsigned char reply[] = {0xAB, 0xCD, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x01, 0x02};
    ASSERT_EQ(::write(p.fd[1], reply, sizeof reply), ssize_t(sizeof reply));
    wire_status status{99};
    EXPECT_EQ(recv_status(p.fd[0], &status), 0);
    EXPECT_EQ(wire_value(status), -2);
    p.close_peer();  // four bytes left: a short reply
    // A value no reply here carries, so that finding it again proves the failed call wrote
    // nothing.
    status = wire_status{99};
    EXPECT_EQ(recv_status(p.fd[0], &status), -1);
    EXPECT_EQ(wire_value(status), 99);
}

TEST(protocol_routines, recv_exact_reads_nothing_for_no_count_and_fails_on_close)
{
    socket_pair p;
    ASSERT_EQ(::write(p.fd[1], "ab", 2), 2);
    char buffer[4] = {};
    // Neither a zero nor a negative count may consume input: the read of two after them still gets
    // "ab".
    EXPECT_EQ(recv_exact(p.fd[0], buffer, 0), 0);
    EXPECT_EQ(recv_exact(p.fd[0], buffer, -3), 0);
    EXPECT_EQ(recv_exact(p.fd[0], buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    p.close_peer();
    EXPECT_EQ(recv_exact(p.fd[0], buffer, 1), -1);
}

TEST(protocol_routines, send_all_and_message_type)
{
    socket_pair p;
    EXPECT_EQ(send_all(p.fd[0], "", 0), 0);
    EXPECT_EQ(send_message_type(p.fd[0], close_request), 0);
    unsigned char got[2];
    // The type travels as two bytes, high byte first, so 20 arrives as 0, 20.
    ASSERT_EQ(::read(p.fd[1], got, 2), 2);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[1], 20);
    p.close_peer();
    EXPECT_EQ(send_message_type(p.fd[0], end_of_data), -1);  // and no SIGPIPE
}

struct reply_case {
    std::int32_t status;
    std::uint32_t length;
    fetch_step step;
};

class data_reply_judgement : public testing::TestWithParam<reply_case> {};

TEST_P(data_reply_judgement, from_wire_bytes)
{
    const reply_case& c = GetParam();
    // The first two bytes are filler that decoding must not depend on; the status lies at offset 2
    // and the length at offset 6, both four bytes.
    unsigned char header[DATA_REPLY_HEADER_SIZE] = {0x55, 0x55};
    put_u32(header + 2, static_cast<std::uint32_t>(c.status));
    put_u32(header + 6, c.length);
    data_reply_header h = decode_data_reply_header(header);
    EXPECT_EQ(wire_value(h.status), c.status);
    EXPECT_EQ(h.length, c.length);
    EXPECT_EQ(judge_data_reply(h, MESSAGE_BUFFER_SIZE), c.step);
}

// Status 1 marks the end and allows no data, so a length of 5 is bad_final. With other statuses,
// negative ones included, only the length decides: 16400 still fits, 16401 does not. The lengths
// from 0x80000000 up would slip under the limit if compared as signed numbers.
INSTANTIATE_TEST_SUITE_P(
    table, data_reply_judgement,
    testing::Values(reply_case{1, 0, fetch_step::finished}, reply_case{1, 5, fetch_step::bad_final},
                    reply_case{1, 0xFFFFFFFFu, fetch_step::bad_final}, reply_case{0, 0, fetch_step::receive_block},
                    reply_case{0, 16384, fetch_step::receive_block}, reply_case{-1, 16400, fetch_step::receive_block},
                    reply_case{2, 16401, fetch_step::oversized}, reply_case{0, 0x80000000u, fetch_step::oversized},
                    reply_case{-2147483647 - 1, 0xFFFFFFFFu, fetch_step::oversized}));

TEST(request_encoding, lengths_and_limits)
{
    unsigned char buffer[MESSAGE_BUFFER_SIZE];
    // Two bytes of type, two of name length, three of name and four of option make 11; a name
    // request has no option and makes 7.
    EXPECT_EQ(encode_put_request(buffer, MESSAGE_BUFFER_SIZE, "abc", 3, -2), 11);
    // The explicit 11 is needed because the expected bytes begin with a zero, where a plain C
    // string would end.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 11), std::string("\0\1\0\3abc\xFF\xFF\xFF\xFE", 11));
    EXPECT_EQ(encode_name_request(buffer, MESSAGE_BUFFER_SIZE, get_request, "abc", 3), 7);
    // 8 bytes of framing and 16392 of name fill 16400 exactly. One more is refused, and so is a
    // name request of 4 + 16397 = 16401. The refused calls pass an empty name with a large length,
    // so the length must be checked before the name is read.
    std::string longest(16392, 'n');
    EXPECT_EQ(encode_put_request(buffer, MESSAGE_BUFFER_SIZE, longest.data(), 16392, 0), 16400);
    EXPECT_EQ(encode_put_request(buffer, MESSAGE_BUFFER_SIZE, "", 16393, 0), -1);
    EXPECT_EQ(encode_name_request(buffer, MESSAGE_BUFFER_SIZE, delete_request, "", 16397), -1);
    // A name whose length does not fit 16 bits is refused whatever the capacity.
    static unsigned char big[70000];
    // 65536 + 4 bytes would fit in big, so only the 16-bit length field can be the reason; there
    // 65536 would wrap to 0.
    EXPECT_EQ(encode_name_request(big, sizeof big, get_request, "", 65536), -1);
}

// The two functions differ on -1, which becomes -4 for a request and stays -1 for a delete; -2
// becomes -3 in both. The other values tried, negative or positive, count as success.
TEST(request_judgement, refusals)
{
    EXPECT_EQ(request_refusal(wire_status{-1}), -4);
    EXPECT_EQ(request_refusal(wire_status{-2}), -3);
    EXPECT_EQ(request_refusal(wire_status{-3}), 0);
    EXPECT_EQ(request_refusal(wire_status{1}), 0);
    EXPECT_EQ(delete_result(wire_status{-1}), -1);
    EXPECT_EQ(delete_result(wire_status{-2}), -3);
    EXPECT_EQ(delete_result(wire_status{7}), 0);
}

}  // namespace
