/*
 * One thread polls the listening sockets and the signalfd, and asks slots_ whether a new
 * connection runs, waits, is refused or needs room made for it. Each running slot has a detached
 * thread, which serves one connection and then the next that slots_ hands it. The two sides meet
 * in connections_ and slots_, both guarded by mutex_: a connection is tracked there before its
 * session starts and erased when it ends. Since no thread is joined, drain waits for connections_
 * to become empty before serve returns.
 */
#include "server/listener.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <csignal>
#include <sys/socket.h>
#include <chrono>
#include <system_error>
#include <thread>

#include "transfer/codec.h"

namespace vantord {
namespace {

using clock = slots::clock;

// The signal that made the signalfd readable (0 when none could be read).
int next_signal(int fd)
{
    signalfd_siginfo info{};
    const ssize_t n = ::read(fd, &info, sizeof info);
    return n == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : 0;
}

// Milliseconds for poll until deadline, at least 0.
int until(clock::time_point deadline)
{
    // Rounded up, so that 0.4 ms left gives a wait of 1 ms; rounded down it would be 0, and poll
    // would spin until the deadline. A wait cut to 60000 ms does no harm, as the caller's loop
    // works it out again.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
    return left < 0 ? 0 : left > 60000 ? 60000 : static_cast<int>(left);
}

}  // namespace

listener::listener(served_root root, audit_log& log, admission admit, message_limits limits)
    : root_(root), log_(log), refusals_(log), admit_(std::move(admit)), limits_(limits),
      slots_(slots::limits{admit_.max_clients, admit_.max_per_peer, admit_.max_waiting_per_peer, admit_.max_waiting,
                           limits.whole}),
      read_only_(root.read_only)
{
}

std::string listener::bind(const std::string& host)
{
    std::string error;
    sockets_ = listen_on(host, vantor::TRANSFER_PORT, error);
    return error;
}

void listener::set_policy(std::vector<address_range> allowed, bool read_only)
{
    // The list needs no lock because accept_from reads it on this same thread. The read-only flag
    // is atomic because slot threads read it as they start a session.
    admit_.allowed = std::move(allowed);
    read_only_ = read_only;
}

void listener::serve(const signal_handling& signals, std::chrono::seconds drain_bound)
{
    std::vector<pollfd> watched;
    for (const listening_socket& s : sockets_)
        watched.push_back({s.fd.get(), POLLIN, 0});
    // The signalfd must stay last: the loop below reads it as watched.back() and takes every entry
    // before it for a listening socket.
    watched.push_back({signals.fd, POLLIN, 0});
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
        // Signals come before new connections, so a policy reloaded at SIGHUP already holds for
        // the connections accepted in this round.
        if (watched.back().revents != 0) {
            const int signal = next_signal(signals.fd);
            // Everything but SIGHUP ends the loop, including the 0 of a read that gave no signal.
            if (signal != SIGHUP)
                break;
            if (signals.reload)
                signals.reload();
        }
        for (std::size_t i = 0; i + 1 < watched.size(); ++i)
            if ((watched[i].revents & POLLIN) != 0)
                accept_from(watched[i].fd);
        std::vector<slots::connection> late;
        {
            std::lock_guard lock(mutex_);
            // Taken out under the lock but reported outside it, so that logging does not hold up
            // the slot threads.
            late = slots_.expired(clock::now());
        }
        for (const slots::connection& c : late)
            refusals_.refused(clock::now(), c.peer, c.host, "no slot of its peer in time");
        bursts_open = refusals_.flush(clock::now());
    }
    if (signals.stopping)
        signals.stopping();
    sockets_.clear();  // no new connection from here on
    std::vector<slots::connection> unserved;
    {
        std::lock_guard lock(mutex_);
        // Those still waiting are taken before the drain, so that a slot falling free does not
        // begin another session while the server stops.
        unserved = slots_.take_waiting();
    }
    for (const slots::connection& c : unserved)
        refusals_.refused(clock::now(), c.peer, c.host, "the server is stopping");
    refusals_.flush_all();
    drain(signals.fd, drain_bound);
}

void listener::accept_from(int listening_fd)
{
    sockaddr_storage from{};
    socklen_t size = sizeof from;
    unique_fd connection(::accept4(listening_fd, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC));
    if (!connection) {
        // The connection that could not be accepted stays in the queue, so poll would report it
        // again at once. The pause keeps the loop from spinning until descriptors or memory are
        // free.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let sessions end
        return;
    }
    peer_address from_peer = describe_peer(from);
    slots::connection c{std::move(connection), from_peer.host, from_peer.with_port};
    // An empty list admits every peer.
    if (!admit_.allowed.empty() && !in_any(admit_.allowed, from_peer.address)) {
        refusals_.refused(clock::now(), c.peer, c.host, "peer not allowed");
        return;  // closing the connection is the refusal
    }
    // Small replies go out at once instead of waiting for the acknowledgement of earlier data.
    int on = 1;
    ::setsockopt(c.fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    const char* why = nullptr;
    slots::verdict verdict;
    const std::string host = c.host;
    std::optional<running> closed;
    {
        std::lock_guard lock(mutex_);
        // The verdict and the tracking share one hold of the lock: run_slot expects to find its
        // entry, and drain counts on connections_ naming every session.
        verdict = slots_.arrive(c, clock::now(), why);
        if (verdict == slots::verdict::run)
            track(c);
        else if (verdict == slots::verdict::make_room)
            closed = make_room(slots_.busier_than(host));
    }
    if (closed)
        refusals_.refused(clock::now(), closed->peer, closed->host, "idle; its slot went to a peer holding fewer");
    if (verdict == slots::verdict::refuse)
        refusals_.refused(clock::now(), c.peer, c.host, why);
    else if (verdict == slots::verdict::run)
        start(std::move(c));
}

void listener::start(slots::connection c)
{
    // The number and the names are copied first because c moves into the thread's function, and
    // the handler below still needs them.
    const int fd = c.fd.get();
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
            // Nothing else would pass this slot on, as no slot thread exists to do it. The next
            // waiting connection is therefore tracked and started from here, which may come back
            // to this handler if threads are still lacking.
            next = slots_.finished(host);
            if (next)
                track(*next);
        }
        if (next)
            start(std::move(*next));
    }
}

void listener::track(const slots::connection& c)
{
    // The state is shared so that a session can use it without the lock, even once its entry is
    // erased.
    connections_[c.fd.get()] = running{std::make_shared<connection_state>(), c.host, c.peer};
}

std::optional<listener::running> listener::make_room(const std::vector<std::string>& peers)
{
    using namespace std::chrono_literals;
    for (const std::string& host : peers) {
        // The one silent longest: waiting for its first request, or idle a while between two.
        std::multimap<clock::time_point, int> idle;
        for (const auto& [fd, r] : connections_)
            if (r.host == host && r.state->now() != connection_state::phase::in_operation)
                idle.emplace(r.state->idle_since(), fd);
        for (const auto& [since, fd] : idle) {
            running& r = connections_.at(fd);
            // Asked again here because the session may have begun a request since the list was
            // made. One idle for 0.4 s between operations is passed over, while one that never
            // sent a request is taken however new it is.
            if (r.state->close_if_idle(1s)) {
                ::shutdown(fd, SHUT_RDWR);
                return r;
            }
        }
    }
    return std::nullopt;
}

void listener::run_slot(slots::connection c)
{
    for (;;) {
        std::shared_ptr<connection_state> state;
        {
            std::lock_guard lock(mutex_);
            state = connections_.at(c.fd.get()).state;
        }
        served_root root = root_;
        // Read once per session, so a change of policy reaches the next connection and not the one
        // being served.
        root.read_only = read_only_;
        session(c.fd.get(), c.peer, root, log_, limits_, state.get()).run();
        // Held to the end of the round, so drain cannot find connections_ empty between the end of
        // one session and the tracking of the next.
        std::lock_guard lock(mutex_);
        connections_.erase(c.fd.get());
        c.fd.reset();  // under the lock, so drain never touches a reused number
        std::optional<slots::connection> next = slots_.finished(c.host);
        if (!next) {
            // Notified under the lock, so that drain cannot return, and the listener go away,
            // while this thread is still using ended_.
            ended_.notify_all();
            return;
        }
        track(*next);
        c = std::move(*next);
    }
}

void listener::drain(int signal_fd, std::chrono::seconds bound)
{
    using namespace std::chrono_literals;
    const auto started = clock::now();
    const auto give_up = started + bound;
    // A connection that has not begun its request by then is not a transfer in progress.
    const auto requests_due = started + 1s;
    bool idle_closed = false;
    std::unique_lock lock(mutex_);
    if (!connections_.empty())
        log_.event("-", "draining",
                   std::to_string(connections_.size()) + " connections; transfers in progress may take up to " +
                       std::to_string(bound.count()) + " s");
    while (!connections_.empty() && clock::now() < give_up) {
        // Done once, one second into the drain. A connection busy at that moment is left to finish
        // or to reach the bound.
        if (!idle_closed && clock::now() >= requests_due) {
            for (auto& [fd, r] : connections_)
                if (r.state->close_if_idle(0s))
                    ::shutdown(fd, SHUT_RDWR);
            idle_closed = true;
        }
        // The short wait lets a second signal be noticed within about 200 ms. The lock is free
        // during the wait and the poll, so slot threads can erase their entries.
        ended_.wait_for(lock, 200ms);
        lock.unlock();
        pollfd again{signal_fd, POLLIN, 0};
        // A SIGHUP during the drain is read and dropped; another signal ends the waiting early.
        const bool told_again = ::poll(&again, 1, 0) > 0 && next_signal(signal_fd) != SIGHUP;
        lock.lock();
        if (told_again)
            break;
    }
    for (auto& [fd, r] : connections_) {
        if (r.state->now() == connection_state::phase::closed || r.state->close_if_idle(0s))
            continue;  // nothing of it to cut: idle, or closed already and on its way out
        // Marked before the shutdown below, so the session finds the mark when its socket fails.
        r.state->cut();
        log_.event(
            r.peer, "cut",
            "transfer still running when the server stopped, after " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(clock::now() - started).count()) + " s",
            priority::warning);
    }
    for (auto& [fd, r] : connections_)
        ::shutdown(fd, SHUT_RDWR);
    // This wait has no bound: the detached threads use members of this object, so it must outlive
    // the last of them.
    ended_.wait(lock, [this] { return connections_.empty(); });
}

}  // namespace vantord
