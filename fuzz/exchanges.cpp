// The library's three exchanges against any reply stream, on a socket pair. A model of the
// exchanges, written apart from the library, says which messages the client must send, which
// result it must give and which bytes a fetch must write; any difference aborts.
#include <fuzzer/FuzzedDataProvider.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "fuzz/oracle.h"
#include "fuzz/scratch_folder.h"
#include "transfer/exchanges.h"
#include "transfer/local_file.h"
#include "transfer/readiness.h"

namespace {

std::string be16(std::uint32_t v)
{
    return {char(v >> 8), char(v)};
}
std::string be32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::uint32_t be32_at(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = at; i < at + 4; ++i)
        v = v << 8 | static_cast<unsigned char>(s[i]);
    return v;
}

// The reply stream as the client sees it: reads past its end fail, however the stream ends.
class replies {
public:
    explicit replies(const std::string& bytes) : bytes_(bytes) {}
    std::optional<std::string> take(std::size_t n)
    {
        if (bytes_.size() - at_ < n)
            return std::nullopt;
        at_ += n;
        return bytes_.substr(at_ - n, n);
    }
    std::optional<std::int32_t> status()
    {
        auto r = take(6);
        if (!r)
            return std::nullopt;
        return std::int32_t(be32_at(*r, 2));
    }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

struct outcome {
    int result = 0;
    std::string sent;  // every byte the client sent
    std::string written;  // fetch: the local file's bytes
};

int model_close(replies& in, outcome& o, int result)
{
    o.sent += be16(20);
    auto s = in.status();
    return !s || *s < 0 ? -1 : result;
}

int refusal_of(std::int32_t s)
{
    return s == -1 ? -4 : s == -2 ? -3 : 0;
}

int model_fetch(replies& in, outcome& o, const std::string& name)
{
    if (name.size() + 4 > 16400)
        return -1;
    o.sent += be16(2) + be16(std::uint32_t(name.size())) + name;
    auto s = in.status();
    if (!s)
        return -1;
    if (int refusal = refusal_of(*s); refusal != 0)
        return model_close(in, o, refusal);
    for (;;) {
        o.sent += be16(13) + be32(16384);
        auto h = in.take(10);
        if (!h)
            return -1;
        const std::uint32_t reply_status = be32_at(*h, 2);
        const std::uint32_t length = be32_at(*h, 6);
        if (reply_status == 1)
            return model_close(in, o, length == 0 ? 0 : -1);
        if (length > 16400)
            return -1;
        auto data = in.take(length);
        if (!data)
            return model_close(in, o, -1);
        o.written += *data;
    }
}

int model_store(replies& in, outcome& o, const std::string& name, std::int32_t option, const std::string& file)
{
    if (name.size() + 8 > 16400)
        return -1;
    o.sent += be16(1) + be16(std::uint32_t(name.size())) + name + be32(std::uint32_t(option));
    auto s = in.status();
    if (!s)
        return -1;
    if (int refusal = refusal_of(*s); refusal != 0)
        return model_close(in, o, refusal);
    std::int32_t last = *s;
    for (std::size_t at = 0; at < file.size(); at += 16384) {
        const std::string block = file.substr(at, 16384);
        o.sent += be16(11) + be32(std::uint32_t(block.size())) + block;
        auto b = in.status();
        if (!b || *b < 0)
            return model_close(in, o, -1);
        last = *b;
    }
    if (last < 0)
        return model_close(in, o, -1);
    o.sent += be16(12);
    auto end = in.status();
    if (!end)
        return -1;
    return model_close(in, o, *end >= 0 ? 0 : -1);
}

int model_delete(replies& in, outcome& o, const std::string& name)
{
    if (name.size() + 4 > 16400)
        return -1;
    o.sent += be16(3) + be16(std::uint32_t(name.size())) + name;
    auto s = in.status();
    if (!s)
        return -1;
    return model_close(in, o, *s == -1 ? -1 : *s == -2 ? -3 : 0);
}

std::string read_all(int fd)
{
    std::string out;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return out;
        out.append(chunk, std::size_t(n));
    }
}

std::string file_content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzz::check;
    static const fuzz::scratch_folder scratch("exchanges");
    FuzzedDataProvider input(data, size);
    const std::uint8_t flags = input.ConsumeIntegral<std::uint8_t>();
    const int operation = flags % 3;
    const bool stays_open = (flags & 0x30) == 0x30;  // the server goes silent instead of closing
    const std::string name = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 16400));
    const std::int32_t option = input.ConsumeIntegral<std::int32_t>();
    const std::string file(input.ConsumeIntegralInRange<std::size_t>(0, 40000), 'd');
    const std::string stream = input.ConsumeRemainingBytesAsString();

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    vantor::socket_guard client(pair[0]);
    vantor::socket_guard server(pair[1]);
    // The client's socket is left blocking: the exchanges must bound their waits by themselves.
    vantor::make_non_blocking(server.get());
    if (::write(server.get(), stream.data(), stream.size()) != ssize_t(stream.size()))
        return 0;  // more than the socket holds: longer than any input fuzz/run makes
    if (!stays_open)
        ::shutdown(server.get(), SHUT_WR);
    // Thousands of small messages fill a socket long before their bytes do, and a send that
    // waits longer than the stall limit fails. So the client's socket holds far more than any
    // input makes it send (where we may raise the limit), and what it sends is read as it comes.
    const int room = 64 << 20;
    if (::setsockopt(client.get(), SOL_SOCKET, SO_SNDBUFFORCE, &room, sizeof room) != 0)
        ::setsockopt(client.get(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::fcntl(server.get(), F_SETFL, ::fcntl(server.get(), F_GETFL) & ~O_NONBLOCK);
    std::string sent;
    std::thread reader([&] { sent = read_all(server.get()); });

    const std::string path = scratch.file("local");
    const vantor::remote_name remote{name.data(), name.size()};
    replies in(stream);
    outcome expected;
    int result;
    if (operation == 0) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
        vantor::local_file source;
        check(source.open_for_reading(path.c_str()), "local file opened");
        result = vantor::run_store(client.get(), remote, option, source);
        expected.result = model_store(in, expected, name, option, file);
    } else if (operation == 1) {
        vantor::local_file target;
        check(target.create_or_empty(path.c_str()), "local file created");
        result = vantor::run_fetch(client.get(), remote, target);
        check(target.close(), "local file closed");
        expected.result = model_fetch(in, expected, name);
        check(file_content(path) == expected.written, "bytes written by the fetch");
    } else {
        result = vantor::run_delete(client.get(), remote);
        expected.result = model_delete(in, expected, name);
    }
    client.close();
    reader.join();
    check(result == expected.result, "result");
    check(sent == expected.sent, "messages sent");
    return 0;
}
