/*
 * Runs a small request-and-answer file server in a forked child. The child accepts one connection
 * after another and hands it to serve_peer, which reads a two-byte type and its fields, then
 * answers before reading the next request. The open file and the document offset last for one
 * connection, so a store, or a fetch from the file, needs an open request first. The destructor
 * stops the child and reaps it.
 */
#include "bench/transfer/peer_process.h"

#include <fcntl.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/transfer/bench_wire.h"

namespace bench {
namespace {

// The six-byte answer: two zero bytes, then s in four bytes, with a negative s sent as its
// unsigned wraparound.
bool status(int fd, std::int32_t s)
{
    unsigned char r[6] = {};
    put_u32(r + 2, std::uint32_t(s));
    return write_all(fd, r, 6);
}

}  // namespace

void serve_peer(int fd, const std::string& path, const std::string* document)
{
    // Holds a fetch answer whole: 10 header bytes plus a full block make 16394 of the 16400.
    std::vector<unsigned char> buf(16 + block);
    int file = -1;
    std::size_t offset = 0;  // into document
    for (;;) {
        if (!read_exact(fd, buf.data(), 2))
            break;
        unsigned type = (buf[0] << 8) | buf[1];
        if (type == 1 || type == 2) {
            if (!read_exact(fd, buf.data(), 2))
                break;
            std::size_t len = (buf[0] << 8) | buf[1];
            // The name, with four more bytes for type 1, is read to keep the stream in step and
            // then dropped; path decides which file is opened.
            std::vector<char> name(len + (type == 1 ? 4 : 0));
            if (!read_exact(fd, name.data(), name.size()))
                break;
            offset = 0;
            if (type == 1 || !document)
                file = type == 1 ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                 : ::open(path.c_str(), O_RDONLY);
            status(fd, file >= 0 || (type == 2 && document) ? 0 : -2);
        } else if (type == 11) {
            if (!read_exact(fd, buf.data(), 4))
                break;
            std::uint32_t n = get_u32(buf.data());
            // The length is checked before the payload is read, as buf has no room for more than a
            // block.
            if (n > block || !read_exact(fd, buf.data(), n))
                break;
            status(fd, write_file_all(file, buf.data(), n) ? 0 : -2);
        } else if (type == 12) {
            status(fd, ::close(file) == 0 ? 0 : -2);
            // Keeps the cleanup after the loop from closing the descriptor a second time.
            file = -1;
        } else if (type == 13) {
            if (!read_exact(fd, buf.data(), 4))
                break;
            ssize_t n;
            if (document) {
                // A document of 20000 bytes goes out as 16384, then 3616, then 0 bytes; offset
                // never passes the size, so the subtraction cannot wrap.
                n = ssize_t(std::min(block, document->size() - offset));
                std::memcpy(buf.data() + 10, document->data() + offset, std::size_t(n));
                offset += std::size_t(n);
            } else if ((n = ::read(file, buf.data() + 10, block)) < 0) {
                break;
            }
            put_u16(buf.data(), 13);
            // An empty block carries 1 here to tell the client that the data has ended.
            put_u32(buf.data() + 2, n == 0 ? 1 : 0);
            put_u32(buf.data() + 6, std::uint32_t(n));
            if (!write_all(fd, buf.data(), 10 + std::size_t(n)))
                break;
        } else if (type == 20) {
            status(fd, 0);
            break;
        } else {
            break;
        }
    }
    if (file >= 0)
        ::close(file);
}

peer_process::peer_process(const char* address, std::string file)
{
    // Listening starts before the fork, so a client can connect as soon as the constructor
    // returns.
    int listening = listen_on(address, 6234);
    pid_ = ::fork();
    // The child never returns from this constructor: it serves until accept fails or SIGTERM
    // arrives, which the kernel also sends when the parent dies.
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        for (;;) {
            int fd = ::accept(listening, nullptr, nullptr);
            if (fd < 0)
                ::_exit(0);
            serve_peer(fd, file, nullptr);
            ::close(fd);
        }
    }
    ::close(listening);
    if (pid_ < 0)
        throw std::runtime_error("cannot start the peer process");
}

peer_process::~peer_process()
{
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace bench
