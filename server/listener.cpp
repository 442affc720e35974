#include "server/listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <chrono>
#include <system_error>
#include <thread>

#include "transfer/codec.h"

namespace vantord {
namespace {

std::string host_name(const sockaddr_in& a)
{
    char host[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
    return host;
}

}  // namespace

int listener::bind(const std::string& address)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(vantor::TRANSFER_PORT);
    if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1)
        return EINVAL;
    socket_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket_)
        return errno;
    int on = 1;
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(socket_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(socket_.get(), 128) != 0)
        return errno;
    return 0;
}

void listener::serve(int stop_fd)
{
    pollfd watched[2] = {{socket_.get(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    bool bursts_open = false;
    for (;;) {
        // While refusals are being counted, wake now and then to report the bursts that are over.
        if (::poll(watched, 2, bursts_open ? 1000 : -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[1].revents != 0)
            break;
        if ((watched[0].revents & POLLIN) != 0) {
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            unique_fd connection(::accept4(socket_.get(), reinterpret_cast<sockaddr*>(&peer),
                                           &size, SOCK_CLOEXEC));
            if (connection)
                start_session(std::move(connection), peer);
            else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let sessions end
        }
        bursts_open = refusals_.flush(refusal_log::clock::now());
    }
    socket_.reset();
    refusals_.flush_all();
    end_all_sessions();
}

const char* listener::refusal(std::uint32_t address) const
{
    if (!admit_.allowed.empty() && !in_any(admit_.allowed, address))
        return "peer not allowed";
    if (static_cast<int>(connections_.size()) >= admit_.max_clients)
        return "too many clients";
    auto held = per_peer_.find(address);
    if (held != per_peer_.end() && held->second >= admit_.max_per_peer)
        return "too many connections from this peer";
    return nullptr;
}

void listener::start_session(unique_fd connection, const sockaddr_in& from)
{
    std::uint32_t address = ntohl(from.sin_addr.s_addr);
    std::string host = host_name(from);
    std::string peer = host + ":" + std::to_string(ntohs(from.sin_port));
    {
        std::lock_guard lock(mutex_);
        if (const char* why = refusal(address)) {
            refusals_.refused(refusal_log::clock::now(), peer, host, why);
            return;  // closing the connection is the refusal
        }
        connections_.insert(connection.get());
        ++per_peer_[address];
    }
    int on = 1;
    ::setsockopt(connection.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    int fd = connection.get();
    auto forget = [this, fd, address] {
        connections_.erase(fd);
        if (--per_peer_[address] == 0)
            per_peer_.erase(address);
    };
    try {
        std::thread([this, fd, peer, forget]() mutable {
            unique_fd owned(fd);
            session(fd, std::move(peer), root_, log_, limits_).run();
            std::lock_guard lock(mutex_);
            forget();
            owned.reset();  // under the lock, so end_all_sessions never touches a reused number
            ended_.notify_all();
        }).detach();
        connection.release();
    } catch (const std::system_error&) {
        refusals_.refused(refusal_log::clock::now(), peer, host, "no thread for the connection");
        std::lock_guard lock(mutex_);
        forget();
    }
}

void listener::end_all_sessions()
{
    std::unique_lock lock(mutex_);
    for (int fd : connections_)
        ::shutdown(fd, SHUT_RDWR);
    ended_.wait(lock, [this] { return connections_.empty(); });
}

}  // namespace vantord
