// Reading replies and building requests: any bytes, any buffer capacity. Each buffer is exactly
// as large as the capacity claimed, so a write past it is caught; the decoded fields must be the
// big-endian values at their places, and the fetch's next step must follow from them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/oracle.h"
#include "transfer/codec.h"

namespace {

// Each byte is widened before its shift, since a byte promoted to int and shifted by 24 could pass
// int's range. The bytes 00 00 4E 20 give 20000.
std::uint32_t be32_at(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Needs at least ten bytes: the status is compared at bytes 2 to 5, the length at bytes 6 to 9.
// The expected values come from be32_at and not from the codec, so a wrong offset or byte order
// there shows.
void check_reply(const std::vector<std::uint8_t>& reply, int capacity)
{
    using namespace vantor;
    fuzz::check(wire_value(decode_status_reply(reply.data())) == std::int32_t(be32_at(&reply[2])), "status field");
    const data_reply_header h = decode_data_reply_header(reply.data());
    fuzz::check(wire_value(h.status) == std::int32_t(be32_at(&reply[2])) && h.length == be32_at(&reply[6]),
                "data reply fields");
    const fetch_step step = judge_data_reply(h, capacity);
    // A status of 1 is judged before the size, so with it a length of 50000 is bad_final, not
    // oversized. With any other status the length alone decides: at capacity 20000, a length of
    // 20000 is received and 20001 is oversized.
    if (wire_value(h.status) == 1)
        fuzz::check(step == (h.length == 0 ? fetch_step::finished : fetch_step::bad_final), "final reply");
    else if (h.length <= std::uint32_t(capacity))
        fuzz::check(step == fetch_step::receive_block, "block that fits");
    else
        fuzz::check(step == fetch_step::oversized, "block beyond the buffer");
}

void check_request(int capacity, vantor::message_type type, const std::string& name, std::int32_t option)
{
    using namespace vantor;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(capacity));
    // Type and name length take two bytes each; a put request adds four for the option behind the
    // name. At capacity 20000 a put name of 19992 bytes fits, and one of 19993 must give -1.
    const std::size_t overhead = type == put_request ? 8 : 4;
    const bool fits = name.size() <= 0xFFFF && name.size() + overhead <= std::size_t(capacity);
    const int n = type == put_request ? encode_put_request(buffer.data(), capacity, name.data(), name.size(), option)
                                      : encode_name_request(buffer.data(), capacity, type, name.data(), name.size());
    fuzz::check(n == (fits ? int(name.size() + overhead) : -1), "request length");
    if (!fits)
        return;
    fuzz::check(buffer[0] == 0 && buffer[1] == type, "request type");
    fuzz::check(buffer[2] == (name.size() >> 8) && buffer[3] == (name.size() & 0xFF), "name length");
    fuzz::check(std::memcmp(buffer.data() + 4, name.data(), name.size()) == 0, "name bytes");
    if (type == put_request)
        fuzz::check(be32_at(buffer.data() + 4 + name.size()) == std::uint32_t(option), "option");
    // Checks one direction only: the limit may not lie below a name that was just encoded.
    fuzz::check(name.size() <= longest_name(capacity, type), "longest name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int capacity = input.ConsumeIntegralInRange<int>(8, 20000);
    // ConsumeBytes returns fewer bytes when the input runs out, and check_reply reads at fixed
    // offsets, so a short header is skipped.
    const std::vector<std::uint8_t> reply = input.ConsumeBytes<std::uint8_t>(vantor::DATA_REPLY_HEADER_SIZE);
    if (reply.size() == vantor::DATA_REPLY_HEADER_SIZE)
        check_reply(reply, capacity);
    const std::int32_t option = input.ConsumeIntegral<std::int32_t>();
    const std::string name = input.ConsumeRemainingBytesAsString();
    for (vantor::message_type type : {vantor::put_request, vantor::get_request, vantor::delete_request})
        check_request(capacity, type, name, option);
    return 0;
}
