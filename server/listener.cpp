/*
 * Runs one accepting thread, which polls the listening sockets and the stop descriptor, and a
 * detached thread for each slot in use. A new connection passes the address check, then slots_
 * decides whether it runs, waits or is refused; a slot thread that ends a session takes over the
 * next waiting connection itself. Both kinds of thread share slots_ and connections_ under mutex_,
 * while refusals_ stays with the accepting thread. Call bind before serve, which on its way out
 * waits until connections_ is empty.
 */
#include "server/listener.h"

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

using clock = slots::clock;

// Milliseconds for poll until deadline, at least 0.
int until(clock::time_point deadline)
{
    // Rounded up: with 0.4 ms left, rounding down would give 0 and poll would spin until the
    // deadline. The cap of a minute costs one early wake-up, since serve works out the timeout
    // again on each pass.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
    return left < 0 ? 0 : left > 60000 ? 60000 : static_cast<int>(left);
}

}  // namespace

// slots_ reads the member admit_, as the parameter is already moved from; admit_ must stay
// declared before slots_.
listener::listener(served_root root, audit_log& log, admission admit, message_limits limits)
    : root_(root), log_(log), refusals_(log), admit_(std::move(admit)), limits_(limits),
      slots_(slots::limits{admit_.max_clients, admit_.max_per_peer, admit_.max_waiting_per_peer, admit_.max_waiting,
                           limits.whole})
{
}

std::string listener::bind(const std::string& host)
{
    std::string error;
    sockets_ = listen_on(host, vantor::TRANSFER_PORT, error);
    return error;
}

void listener::serve(int stop_fd)
{
    std::vector<pollfd> watched;
    for (const listening_socket& s : sockets_)
        watched.push_back({s.fd.get(), POLLIN, 0});
    // Last in the list, which is how the loop tells it from the listening sockets.
    watched.push_back({stop_fd, POLLIN, 0});
    bool bursts_open = false;
    for (;;) {
        // While refusals are being counted, wake now and then to report the bursts that are
        // over; while connections wait, when the oldest one's time is up.
        int timeout = bursts_open ? 1000 : -1;
        {
            std::lock_guard lock(mutex_);
            if (auto deadline = slots_.next_deadline())
                timeout = timeout < 0 ? until(*deadline) : std::min(timeout, until(*deadline));
        }
        if (::poll(watched.data(), watched.size(), timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched.back().revents != 0)
            break;
        for (std::size_t i = 0; i + 1 < watched.size(); ++i)
            if ((watched[i].revents & POLLIN) != 0)
                accept_from(watched[i].fd);
        std::vector<slots::connection> late;
        {
            std::lock_guard lock(mutex_);
            late = slots_.expired(clock::now());
        }
        for (const slots::connection& c : late)
            refusals_.refused(clock::now(), c.peer, c.host, "no slot of its peer in time");
        bursts_open = refusals_.flush(clock::now());
    }
    // The order matters: with the listeners closed and the waiting connections dropped, a session
    // ended below finds no successor to start.
    sockets_.clear();
    {
        std::lock_guard lock(mutex_);
        slots_.take_waiting();  // closed as they go
    }
    refusals_.flush_all();
    end_all_sessions();
}

void listener::accept_from(int listening_fd)
{
    sockaddr_storage from{};
    socklen_t size = sizeof from;
    unique_fd connection(::accept4(listening_fd, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC));
    if (!connection) {
        // The connection stays pending when descriptors run out, so poll would report it again at
        // once; the pause keeps the loop from spinning.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let sessions end
        return;
    }
    peer_address from_peer = describe_peer(from);
    slots::connection c{std::move(connection), from_peer.host, from_peer.with_port};
    if (!admit_.allowed.empty() && !(from_peer.ipv4 && in_any(admit_.allowed, from_peer.v4))) {
        refusals_.refused(clock::now(), c.peer, c.host, "peer not allowed");
        return;  // closing the connection is the refusal
    }
    int on = 1;
    ::setsockopt(c.fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    const char* why = nullptr;
    slots::verdict verdict;
    {
        std::lock_guard lock(mutex_);
        verdict = slots_.arrive(c, clock::now(), why);
        if (verdict == slots::verdict::run)
            connections_.insert(c.fd.get());
    }
    if (verdict == slots::verdict::refuse)
        refusals_.refused(clock::now(), c.peer, c.host, why);
    else if (verdict == slots::verdict::run)
        start(std::move(c));
}

void listener::start(slots::connection c)
{
    const int fd = c.fd.get();
    // Copied first because c is moved into the thread, and the catch block still needs them.
    const std::string host = c.host, peer = c.peer;
    try {
        std::thread([this, c = std::move(c)]() mutable { run_slot(std::move(c)); }).detach();
    } catch (const std::system_error&) {
        // The connection went with the thread that could not be made; its slot is free again.
        refusals_.refused(clock::now(), peer, host, "no thread for the connection");
        std::optional<slots::connection> next;
        {
            std::lock_guard lock(mutex_);
            connections_.erase(fd);
            next = slots_.finished(host);
            if (next)
                connections_.insert(next->fd.get());
        }
        if (next)
            start(std::move(*next));
    }
}

void listener::run_slot(slots::connection c)
{
    for (;;) {
        session(c.fd.get(), c.peer, root_, log_, limits_).run();
        std::lock_guard lock(mutex_);
        // This erase and the insert of the next connection share one lock, so end_all_sessions
        // cannot see an empty set while this slot goes on.
        connections_.erase(c.fd.get());
        c.fd.reset();  // under the lock, so end_all_sessions never touches a reused number
        std::optional<slots::connection> next = slots_.finished(c.host);
        if (!next) {
            // Notified under the lock: this thread is detached, so end_all_sessions must not
            // return, and the listener go, before it is done with ended_.
            ended_.notify_all();
            return;
        }
        connections_.insert(next->fd.get());
        c = std::move(*next);
    }
}

void listener::end_all_sessions()
{
    std::unique_lock lock(mutex_);
    // shutdown leaves the descriptor open, since the slot's thread owns and closes it, but makes
    // blocked reads and writes on it return.
    for (int fd : connections_)
        ::shutdown(fd, SHUT_RDWR);
    ended_.wait(lock, [this] { return connections_.empty(); });
}

}  // namespace vantord
