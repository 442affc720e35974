// Accepts clients on ADDR:6234 and runs each connection on its own thread, up to a cap in all and
// a smaller one per peer address, for the peers a site allows, until told to stop; then ends every
// connection and waits for its thread.
#pragma once

#include <netinet/in.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server/audit_log.h"
#include "server/ipv4_range.h"
#include "server/refusal_log.h"
#include "server/session.h"
#include "server/unique_fd.h"
#include "server/wire.h"

namespace vantord {

// Who may hold a connection.
struct admission {
    int max_clients = 64;
    int max_per_peer = 8;  // so one workstation (or one attacker) cannot take every slot
    std::vector<ipv4_range> allowed;  // empty: every peer
};

class listener {
public:
    listener(served_root root, audit_log& log, admission admit, message_limits limits)
        : root_(root), log_(log), refusals_(log), admit_(std::move(admit)), limits_(limits)
    {
    }
    listener(const listener&) = delete;
    listener& operator=(const listener&) = delete;

    // Binds the address; 0, or errno.
    int bind(const std::string& address);
    // Serves until stop_fd becomes readable.
    void serve(int stop_fd);

private:
    void start_session(unique_fd connection, const sockaddr_in& from);
    // Why a connection from address may not be served now; empty when it may.
    const char* refusal(std::uint32_t address) const;
    void end_all_sessions();

    served_root root_;
    audit_log& log_;
    refusal_log refusals_;  // used by the accepting thread alone
    admission admit_;
    message_limits limits_;
    unique_fd socket_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::set<int> connections_;                 // the sessions still running, by their socket
    std::map<std::uint32_t, int> per_peer_;     // and how many each peer address holds
};

}  // namespace vantord
