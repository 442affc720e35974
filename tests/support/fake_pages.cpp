// A stand-in for the page-drawing helper on the same pipe: it answers each request with a page
// of one grey, the first byte of the document's file (so a test tells documents apart by their
// pages), three pages a document. Set by the environment:
//   FAKE_PAGES_DELAY_MS   waits this long before each answer
//   FAKE_PAGES_REORDER    holds its first answer until the next request, then answers that first
//   FAKE_PAGES_DIE_ON     ends without answering when this read number is asked for
//   FAKE_PAGES_GROW_MB    grows by this much resident memory with every new document, as an
//                         engine that keeps what it drew
#include "platform/pages/page_protocol.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace pages = platform::pages;

namespace {

long setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::atol(value) : 0;
}

bool read_all(char* into, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(STDIN_FILENO, into, size);
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void send(const pages::reply& r)
{
    const std::string frame = pages::encode(r);
    std::fwrite(frame.data(), 1, frame.size(), stdout);
    std::fflush(stdout);
}

pages::reply draw(const pages::request& q)
{
    pages::reply r;
    r.read = q.read;
    r.page = q.page;
    r.pages = 3;
    std::ifstream file(q.path, std::ios::binary);
    const int grey = file.get();
    if (grey < 0 || q.page >= 3) {
        r.status = grey < 0 ? pages::cannot_load : pages::no_such_page;
        return r;
    }
    r.status = pages::page;
    r.width = q.width_px ? q.width_px : 794 * q.zoom_permille / 1000;
    r.height = r.width * 297 / 210;
    r.payload.resize(std::size_t(r.width) * r.height * 4);
    for (std::size_t i = 0; i < r.payload.size(); i += 4) {
        r.payload[i] = r.payload[i + 1] = r.payload[i + 2] = static_cast<char>(grey);
        r.payload[i + 3] = static_cast<char>(0xff);
    }
    return r;
}

}  // namespace

int main()
{
    const long delay = setting("FAKE_PAGES_DELAY_MS");
    bool reorder = setting("FAKE_PAGES_REORDER") != 0;
    const long die_on = setting("FAKE_PAGES_DIE_ON");
    const long grow_mb = setting("FAKE_PAGES_GROW_MB");
    std::vector<std::unique_ptr<char[]>> kept;
    std::string document;
    volatile long touched = 0;
    pages::reply hello;
    hello.status = pages::version;
    hello.payload = "stand-in";
    send(hello);
    std::optional<pages::reply> held;
    std::string frame;
    for (;;) {
        frame.assign(4, '\0');
        if (!read_all(frame.data(), 4))
            return 0;
        const auto size = pages::frame_size(frame, 16, pages::largest_request);
        if (!size || *size == 0)
            return 1;
        frame.resize(*size);
        if (!read_all(frame.data() + 4, *size - 4))
            return 0;
        const auto q = pages::decode_request(frame);
        if (!q)
            return 1;
        if (q->read == 0)
            continue;
        if (die_on != 0 && q->read == static_cast<unsigned long>(die_on))
            return 9;
        if (q->path != document && grow_mb > 0) {
            const std::size_t size = std::size_t(grow_mb) << 20;
            kept.push_back(std::make_unique<char[]>(size));
            std::memset(kept.back().get(), 1, size);  // resident, not only reserved
            touched = touched + kept.back()[size - 1];
        }
        document = q->path;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        const pages::reply answer = draw(*q);
        if (!reorder) {
            send(answer);
            continue;
        }
        if (held) {
            send(answer);
            send(*held);
            held.reset();
            reorder = false;
        } else {
            held = answer;
        }
    }
}
