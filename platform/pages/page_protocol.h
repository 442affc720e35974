#pragma once
// The pipe between the program and its page-drawing helper (quorlin-pages): frames of 32-bit
// words in the machine's own order (both ends run on one machine), each headed by the number of
// bytes that follow it.
//
//   request  read, page, width_px, zoom_permille, then the document's path (file system bytes)
//            read 0 closes the document held (its temporary files go with it);
//            width_px 0 draws at zoom_permille of the page's size at 96 dots an inch
//   reply    read, status, pages, page, width, height, then the payload:
//            status page: the page's pixels, width × height × 4 bytes (premultiplied BGRA)
//            status version: the engine's version in words (read 0, sent once at start)
//            any other status: nothing
//
// Every read has a number of its own, echoed in each reply: the program drops a page whose
// number is not its current read's. Decoding is apart from the pipe's I/O so that hostile or
// broken frames can be fed to it in tests.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace platform::pages {

enum status : std::int32_t {
    page = 0,
    version = 1,
    cannot_load = -1,  // the engine could not open the document
    no_such_page = -2,
    unsupported = -3,  // the engine lacks a call the helper needs
    bad_request = -4,
};

// Beyond these a frame is broken: 8,192 pixels a side, a path of 4,096 bytes.
constexpr std::uint32_t largest_side = 8192;
constexpr std::uint32_t largest_path = 4096;
constexpr std::uint32_t largest_reply = 24 + largest_side * largest_side * 4;
constexpr std::uint32_t largest_request = 16 + largest_path;

struct request {
    std::uint32_t read = 0;
    std::uint32_t page = 0;
    std::uint32_t width_px = 0;
    std::uint32_t zoom_permille = 1000;
    std::string path;
};

struct reply {
    std::uint32_t read = 0;
    std::int32_t status = bad_request;
    std::uint32_t pages = 0;
    std::uint32_t page = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string payload;
};

namespace detail {

inline void put(std::string& out, std::uint32_t word)
{
    char bytes[4];
    std::memcpy(bytes, &word, 4);
    out.append(bytes, 4);
}

inline std::uint32_t take(const std::string& in, std::size_t at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, in.data() + at, 4);
    return word;
}

}  // namespace detail

inline std::string encode(const request& r)
{
    std::string out;
    detail::put(out, static_cast<std::uint32_t>(16 + r.path.size()));
    detail::put(out, r.read);
    detail::put(out, r.page);
    detail::put(out, r.width_px);
    detail::put(out, r.zoom_permille);
    out += r.path;
    return out;
}

inline std::string encode(const reply& r)
{
    std::string out;
    detail::put(out, static_cast<std::uint32_t>(24 + r.payload.size()));
    detail::put(out, r.read);
    detail::put(out, static_cast<std::uint32_t>(r.status));
    detail::put(out, r.pages);
    detail::put(out, r.page);
    detail::put(out, r.width);
    detail::put(out, r.height);
    out += r.payload;
    return out;
}

// How many bytes the frame at the head of `buffer` takes in all; nullopt until its length has
// arrived; 0 for a length no frame may have (the pipe is then broken).
inline std::optional<std::size_t> frame_size(const std::string& buffer, std::uint32_t least, std::uint32_t most)
{
    if (buffer.size() < 4)
        return std::nullopt;
    const std::uint32_t body = detail::take(buffer, 0);
    if (body < least || body > most)
        return 0;
    return 4 + static_cast<std::size_t>(body);
}

// A whole frame (as frame_size measured it) into its fields; nullopt when its fields disagree.
inline std::optional<request> decode_request(const std::string& frame)
{
    if (frame.size() < 20 || frame.size() - 20 > largest_path)
        return std::nullopt;
    request r;
    r.read = detail::take(frame, 4);
    r.page = detail::take(frame, 8);
    r.width_px = detail::take(frame, 12);
    r.zoom_permille = detail::take(frame, 16);
    r.path = frame.substr(20);
    if (r.width_px > largest_side || r.zoom_permille == 0 || r.zoom_permille > 8000)
        return std::nullopt;
    return r;
}

inline std::optional<reply> decode_reply(const std::string& frame)
{
    if (frame.size() < 28)
        return std::nullopt;
    reply r;
    r.read = detail::take(frame, 4);
    r.status = static_cast<std::int32_t>(detail::take(frame, 8));
    r.pages = detail::take(frame, 12);
    r.page = detail::take(frame, 16);
    r.width = detail::take(frame, 20);
    r.height = detail::take(frame, 24);
    r.payload = frame.substr(28);
    if (r.status == page && (r.width == 0 || r.height == 0 || r.width > largest_side || r.height > largest_side ||
                             r.payload.size() != static_cast<std::size_t>(r.width) * r.height * 4 || r.page >= r.pages))
        return std::nullopt;
    return r;
}

}  // namespace platform::pages
