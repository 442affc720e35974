// The library against a scripted server: wire bytes and results of every exchange.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "transfer/vantor.h"

using namespace vantor_test;

namespace {

// Plays every row of one table as a test of its own: a scripted server gives the row's replies, a
// single store, fetch or delete is run against it, and the outcome is compared with the row. The
// messages the server received must match in number, order and bytes, so a row also fixes where
// the library stops sending. The server is set up before the call and finished before its records
// are read. The strings above the table are copied into its rows, and globals of one file are
// initialised in the order written, so they have to stay above it.
const std::string doc = "D:\\MRDATA\\78\\00123456\\3.doc";

enum class op { put, get, del };

// Rows are filled by position, so moving a field means changing the whole table.
struct exchange {
    const char* label;
    op operation;
    // The last argument of put_file and get_file. A store sends it in its request unchanged, while
    // a fetch keeps it local: 0 leaves an existing file alone and gives -5, 1 overwrites it.
    // delete_file takes no option, so the 0 in its rows has no effect.
    int option;
    std::optional<std::string> local_before;  // put: the file sent; get: a file already there
    // Replies in the order they are played. Their number need not equal that of the messages:
    // after stop_replying() a store may still send its close, and a fetch that fails at once
    // leaves the reply meant for the close unused.
    std::vector<step> script;
    // For a store or fetch, a request answered -1 gives -4 and one answered -2 gives -3, provided
    // the close is then accepted; if the close fails too, the result is -1. A delete answered -1
    // stays -1.
    int result;
    std::vector<std::string> messages;
    std::optional<std::string> local_after;  // get: what the local file holds afterwards
};

std::string one_byte = "x";
// Exactly one block, which must go out whole with no empty block after it.
std::string full = pattern(16384, 3);
// One byte more than a block, so it travels as 16384 bytes and then 1.
std::string over = pattern(16385, 4);

// A table: one exchange a row, laid out by hand.
// clang-format off
const std::vector<exchange> exchanges = {
    // Store
    {"store_empty_file", op::put, 1, "", {status(0), status(0), status(0)}, 0,
     {put_req(doc, 1), end_of_data(), close_request()}, {}},
    {"store_one_full_block", op::put, 0, full, {status(0), status(0), status(0), status(0)}, 0,
     {put_req(doc, 0), block(full), end_of_data(), close_request()}, {}},
    {"store_splits_after_16384", op::put, 7, over,
     {status(0), status(0), status(5), status(0), status(0)}, 0,
     {put_req(doc, 7), block(over.substr(0, 16384)), block(over.substr(16384)), end_of_data(),
      close_request()}, {}},
    {"store_option_passes_unchanged", op::put, -123456, "", {status(0), status(0), status(0)}, 0,
     {put_req(doc, -123456), end_of_data(), close_request()}, {}},
    {"store_refused_minus_1", op::put, 0, one_byte, {status(-1), status(0)}, -4,
     {put_req(doc, 0), close_request()}, {}},
    {"store_refused_minus_2", op::put, 0, one_byte, {status(-2), status(0)}, -3,
     {put_req(doc, 0), close_request()}, {}},
    {"store_refusal_with_failed_close", op::put, 0, one_byte, {status(-1), status(-1)}, -1,
     {put_req(doc, 0), close_request()}, {}},
    {"store_minus_3_goes_on_to_the_block", op::put, 0, one_byte,
     {status(-3), status(0), status(0), status(0)}, 0,
     {put_req(doc, 0), block(one_byte), end_of_data(), close_request()}, {}},
    {"store_minus_3_on_empty_file_skips_end", op::put, 0, "", {status(-3), status(0)}, -1,
     {put_req(doc, 0), close_request()}, {}},
    {"store_block_refused", op::put, 0, over, {status(0), status(-9), status(0)}, -1,
     {put_req(doc, 0), block(over.substr(0, 16384)), close_request()}, {}},
    {"store_end_refused", op::put, 0, one_byte, {status(0), status(0), status(-1), status(0)}, -1,
     {put_req(doc, 0), block(one_byte), end_of_data(), close_request()}, {}},
    {"store_close_refused", op::put, 0, one_byte, {status(0), status(0), status(0), status(-1)}, -1,
     {put_req(doc, 0), block(one_byte), end_of_data(), close_request()}, {}},
    {"store_request_unanswered_skips_close", op::put, 0, one_byte, {stop_replying()}, -1,
     {put_req(doc, 0)}, {}},
    {"store_block_unanswered_still_closes", op::put, 0, one_byte, {status(0), stop_replying()}, -1,
     {put_req(doc, 0), block(one_byte), close_request()}, {}},
    {"store_end_unanswered_skips_close", op::put, 0, "", {status(0), stop_replying()}, -1,
     {put_req(doc, 0), end_of_data()}, {}},
    {"store_close_unanswered", op::put, 0, "", {status(0), status(0), stop_replying()}, -1,
     {put_req(doc, 0), end_of_data(), close_request()}, {}},

    // Fetch
    {"fetch_empty_document", op::get, 1, {}, {status(0), data(1, ""), status(0)}, 0,
     {get_req(doc), data_request(), close_request()}, ""},
    {"fetch_appends_every_block_but_status_1", op::get, 1, {},
     {status(0), data(0, "abc"), data(0, ""), data(-7, "de"), data(3, full), data(1, ""),
      status(0)},
     0, {get_req(doc), data_request(), data_request(), data_request(), data_request(),
         data_request(), close_request()},
     "abcde" + full},
    {"fetch_block_of_whole_buffer", op::get, 1, {},
     {status(0), data(0, pattern(16400)), data(1, ""), status(0)}, 0,
     {get_req(doc), data_request(), data_request(), close_request()}, pattern(16400)},
    {"fetch_block_beyond_buffer_fails_at_once", op::get, 1, {},
     {status(0), data_header(0, 16401), status(0)}, -1, {get_req(doc), data_request()}, ""},
    {"fetch_block_of_4_gib_fails_at_once", op::get, 1, {},
     {status(0), data_header(0, 0xFFFFFFFFu), status(0)}, -1, {get_req(doc), data_request()}, ""},
    {"fetch_final_reply_with_length", op::get, 1, {}, {status(0), data_header(1, 5), status(0)}, -1,
     {get_req(doc), data_request(), close_request()}, ""},
    {"fetch_refused_minus_1", op::get, 1, {}, {status(-1), status(0)}, -4,
     {get_req(doc), close_request()}, ""},
    {"fetch_refused_minus_2", op::get, 1, {}, {status(-2), status(0)}, -3,
     {get_req(doc), close_request()}, ""},
    {"fetch_other_negative_status_goes_on", op::get, 1, {},
     {status(-6), data(0, "ok"), data(1, ""), status(0)}, 0,
     {get_req(doc), data_request(), data_request(), close_request()}, "ok"},
    {"fetch_close_refused", op::get, 1, {}, {status(0), data(1, ""), status(-1)}, -1,
     {get_req(doc), data_request(), close_request()}, ""},
    {"fetch_header_unanswered_skips_close", op::get, 1, {}, {status(0), stop_replying()}, -1,
     {get_req(doc), data_request()}, ""},
    {"fetch_cut_off_keeps_what_arrived", op::get, 1, {},
     {status(0), data(0, "hello"), data_header(0, 100, std::string(50, 'z')), stop_replying()}, -1,
     {get_req(doc), data_request(), data_request(), close_request()}, "hello"},
    {"fetch_overwrites_existing_file", op::get, 1, "old content that is longer",
     {status(0), data(0, "new"), data(1, ""), status(0)}, 0,
     {get_req(doc), data_request(), data_request(), close_request()}, "new"},
    {"fetch_keeps_existing_file_with_option_0", op::get, 0, "old", {status(0)}, -5,
     {close_request()}, "old"},
    {"fetch_existing_file_kept_but_close_refused", op::get, 0, "old", {status(-1)}, -1,
     {close_request()}, "old"},

    // Delete
    {"delete_done", op::del, 0, {}, {status(0), status(0)}, 0, {del_req(doc), close_request()}, {}},
    {"delete_other_status_is_done", op::del, 0, {}, {status(7), status(0)}, 0,
     {del_req(doc), close_request()}, {}},
    {"delete_minus_1", op::del, 0, {}, {status(-1), status(0)}, -1, {del_req(doc), close_request()}, {}},
    {"delete_minus_2", op::del, 0, {}, {status(-2), status(0)}, -3, {del_req(doc), close_request()}, {}},
    {"delete_minus_4_is_done", op::del, 0, {}, {status(-4), status(0)}, 0,
     {del_req(doc), close_request()}, {}},
    {"delete_close_refused", op::del, 0, {}, {status(0), status(-1)}, -1,
     {del_req(doc), close_request()}, {}},
    {"delete_unanswered_skips_close", op::del, 0, {}, {stop_replying()}, -1, {del_req(doc)}, {}},
};
// clang-format on

class exchange_test : public testing::TestWithParam<std::size_t> {};

// Each case has its own loopback address (the port is fixed), 127.61.1.10 onwards.
std::string address_of(std::size_t index)
{
    return "127.61.1." + std::to_string(10 + index);
}

// The parameter is an index and not the row itself, because the address and the test's name are
// both derived from it.
TEST_P(exchange_test, wire_bytes_and_result)
{
    const exchange& c = exchanges[GetParam()];
    temp_dir dir;
    std::string local = dir.file("local");
    // An empty string still creates a file, of no bytes, which store_empty_file needs; only a row
    // without a value leaves the name free.
    if (c.local_before)
        write_file(local, *c.local_before);

    scripted_server server(address_of(GetParam()), c.script);
    std::string host = address_of(GetParam());
    int result = c.operation == op::put   ? put_file(host.c_str(), local.c_str(), doc.c_str(), c.option)
                 : c.operation == op::get ? get_file(host.c_str(), doc.c_str(), local.c_str(), c.option)
                                          : delete_file(host.c_str(), doc.c_str());
    // The records below are read only once the server has finished, so a message still on its way
    // is not missed.
    server.finish();

    EXPECT_EQ(result, c.result);
    // Rows that fail or are refused connect as well, and none of them may try a second time.
    EXPECT_EQ(server.connections(), 1);
    // Ends the test on a difference in number, since the loop would otherwise index past the end
    // of a shorter list.
    ASSERT_EQ(server.messages().size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i)
        EXPECT_EQ(server.messages()[i], c.messages[i]) << "message " << i;
    // Set in every fetch row, failed ones included. An empty string there means that the file must
    // exist and hold nothing, which is not the same as a missing file.
    if (c.local_after) {
        EXPECT_EQ(read_file(local), c.local_after);
    }
}

// The range stops before exchanges.size(), so a new row is picked up without a change here. Its
// label becomes the test's name and therefore has to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(table, exchange_test, testing::Range<std::size_t>(0, exchanges.size()),
                         [](const auto& info) { return std::string(exchanges[info.param].label); });

}  // namespace
