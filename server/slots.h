// Which connections run, which wait and which are turned away. Each peer address runs at most
// per_peer sessions at once, and all peers together at most clients. A connection beyond its
// peer's share waits, oldest first, for a slot of its own peer (a terminal server's burst of
// ward users, say) rather than being closed; only what exceeds the waiting room (per peer and
// in all) or waits past its deadline is refused. Waiting holds no slot, so a peer that hogs its
// share delays only its own connections. When every slot is taken, a peer holding fewer slots
// than another waits too (make_room: the listener then closes an idle connection of the busiest
// peer), and a freed slot goes to the waiting peer that holds the fewest, so every address that
// asks is served in turn however many connections a few others open. Pure bookkeeping: the
// listener calls it under its lock.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/unique_fd.h"

namespace vantord {

class slots {
public:
    using clock = std::chrono::steady_clock;
    struct limits {
        int clients;
        int per_peer;
        int waiting_per_peer;
        int waiting;
        clock::duration longest_wait;
    };
    struct connection {
        unique_fd fd;
        std::string host;  // the peer's address alone: the share is counted by it
        std::string peer;  // host and port, for the log
    };
    enum class verdict { run, wait, make_room, refuse };

    explicit slots(limits l) : limits_(l) {}

    // run: a slot is taken for c; wait: c is kept here (moved from); make_room: kept as well,
    // and another peer holds more slots than c's (busier_than says who); refuse: why says why.
    verdict arrive(connection& c, clock::time_point now, const char*& why);
    // The peers holding more slots than host, the busiest first.
    std::vector<std::string> busier_than(const std::string& host) const;
    // The session of host has ended. Its slot goes to the waiting connection that may run now
    // whose peer holds the fewest slots (the oldest of those), returned with the slot taken.
    std::optional<connection> finished(const std::string& host);
    // The waiting connections whose deadline has passed, no longer kept.
    std::vector<connection> expired(clock::time_point now);
    // When the oldest waiting connection's deadline passes.
    std::optional<clock::time_point> next_deadline() const;
    // Every waiting connection, no longer kept (at shutdown).
    std::vector<connection> take_waiting();

    int running() const { return running_; }
    std::size_t waiting() const { return waiting_.size(); }

private:
    struct waiting_connection {
        connection c;
        clock::time_point deadline;
    };

    limits limits_;
    int running_ = 0;
    std::map<std::string, int> running_per_peer_;
    std::deque<waiting_connection> waiting_;  // in order of arrival
    std::map<std::string, int> waiting_per_peer_;
};

}  // namespace vantord
