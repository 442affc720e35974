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

std::string peer_name(const sockaddr_in& a)
{
    char host[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(a.sin_port));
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
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[1].revents != 0)
            break;
        if ((watched[0].revents & POLLIN) == 0)
            continue;
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        unique_fd connection(
            ::accept4(socket_.get(), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC));
        if (connection)
            start_session(std::move(connection), peer_name(peer));
        else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let sessions end
    }
    socket_.reset();
    end_all_sessions();
}

void listener::start_session(unique_fd connection, std::string peer)
{
    {
        std::lock_guard lock(mutex_);
        if (static_cast<int>(connections_.size()) >= max_clients_) {
            log_.event(peer, "refused", "too many clients");
            return;  // closing the connection is the refusal
        }
        connections_.insert(connection.get());
    }
    timeval idle{idle_timeout_, 0};
    ::setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
    ::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);
    int on = 1;
    ::setsockopt(connection.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    int fd = connection.get();
    try {
        std::thread([this, fd, peer]() mutable {
            unique_fd owned(fd);
            session(fd, std::move(peer), root_, log_).run();
            std::lock_guard lock(mutex_);
            connections_.erase(fd);
            owned.reset();  // under the lock, so end_all_sessions never touches a reused number
            ended_.notify_all();
        }).detach();
        connection.release();
    } catch (const std::system_error&) {
        log_.event(peer, "refused", "no thread for the connection");
        std::lock_guard lock(mutex_);
        connections_.erase(fd);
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
