// Accepts clients on the addresses vantord listens on and runs each connection on its own
// thread, for the peers a site allows, within the slots of server/slots.h (a connection beyond
// its peer's share waits for one of its peer's slots). Told to stop, it stops accepting, lets
// the transfers in progress finish within the drain bound, cuts what still runs, and waits for
// every connection's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/admission.h"
#include "server/audit_log.h"
#include "server/connection_state.h"
#include "server/address_range.h"
#include "server/listening.h"
#include "server/refusal_log.h"
#include "server/session.h"
#include "server/slots.h"
#include "server/unique_fd.h"
#include "server/wire.h"

namespace vantord {

class listener {
public:
    listener(served_root root, audit_log& log, admission admit, message_limits limits);
    listener(const listener&) = delete;
    listener& operator=(const listener&) = delete;

    // Listens on every address of host (see server/listening.h); empty, or why not.
    std::string bind(const std::string& host);
    const std::vector<listening_socket>& sockets() const { return sockets_; }
    // What a signal asks for.
    struct signal_handling {
        int fd;  // a signalfd for SIGINT, SIGTERM and SIGHUP
        std::function<void()> reload;  // at SIGHUP
        std::function<void()> stopping;  // at the first SIGINT or SIGTERM, before draining
    };
    // Serves until SIGINT or SIGTERM, then drains for at most drain (a second signal cuts the
    // drain short).
    void serve(const signal_handling& signals, std::chrono::seconds drain);
    // Who is served and what they may do, from now on (the accepting thread's own call).
    void set_policy(std::vector<address_range> allowed, bool read_only);

private:
    struct running {
        std::shared_ptr<connection_state> state;
        std::string host, peer;
    };
    // Under mutex_: c's session is about to run.
    void track(const slots::connection& c);
    // Under mutex_: closes the idle connection of the busiest of peers that waited longest,
    // so that its slot goes to a peer holding fewer; the one it closed, if any.
    std::optional<running> make_room(const std::vector<std::string>& peers);
    void accept_from(int listening_fd);
    void start(slots::connection c);
    // The thread of one slot: runs its session, then those that waited for the slot.
    void run_slot(slots::connection c);
    // Ends idle connections at once, waits for the others up to bound, then cuts them.
    void drain(int signal_fd, std::chrono::seconds bound);

    served_root root_;
    audit_log& log_;
    refusal_log refusals_;  // used by the accepting thread alone
    admission admit_;
    message_limits limits_;
    std::vector<listening_socket> sockets_;
    std::mutex mutex_;
    std::condition_variable ended_;
    slots slots_;  // under mutex_
    std::map<int, running> connections_;  // under mutex_: the sessions running, by their socket
    std::atomic<bool> read_only_;
};

}  // namespace vantord
