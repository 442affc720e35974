// Accepts clients on the addresses vantord listens on and runs each connection on its own
// thread, for the peers a site allows, within the slots of server/slots.h (a connection beyond
// its peer's share waits for one of its peer's slots); until told to stop, then ends every
// connection and waits for its thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server/audit_log.h"
#include "server/ipv4_range.h"
#include "server/listening.h"
#include "server/refusal_log.h"
#include "server/session.h"
#include "server/slots.h"
#include "server/unique_fd.h"
#include "server/wire.h"

namespace vantord {

// Who may hold a connection.
struct admission {
    int max_clients = 64;
    int max_per_peer = 8;  // so one workstation (or one attacker) cannot take every slot
    int max_waiting_per_peer = 32;
    int max_waiting = 256;
    std::vector<ipv4_range> allowed;  // empty: every peer (IPv4 ranges: IPv6 peers then refused)
};

class listener {
public:
    listener(served_root root, audit_log& log, admission admit, message_limits limits);
    listener(const listener&) = delete;
    listener& operator=(const listener&) = delete;

    // Listens on every address of host (see server/listening.h); empty, or why not.
    std::string bind(const std::string& host);
    const std::vector<listening_socket>& sockets() const { return sockets_; }
    // Serves until stop_fd becomes readable.
    void serve(int stop_fd);

private:
    void accept_from(int listening_fd);
    void start(slots::connection c);
    // The thread of one slot: runs its session, then those that waited for the slot.
    void run_slot(slots::connection c);
    void end_all_sessions();

    served_root root_;
    audit_log& log_;
    refusal_log refusals_;  // used by the accepting thread alone
    admission admit_;
    message_limits limits_;
    std::vector<listening_socket> sockets_;
    std::mutex mutex_;
    std::condition_variable ended_;
    slots slots_;  // under mutex_
    std::set<int> connections_;  // under mutex_: the sessions running, by their socket
};

}  // namespace vantord
