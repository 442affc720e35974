// Accepts clients on ADDR:6234 and runs each connection on its own thread, up to a cap, until
// told to stop; then ends every connection and waits for its thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "server/audit_log.h"
#include "server/session.h"
#include "server/unique_fd.h"

namespace vantord {

class listener {
public:
    listener(served_root root, audit_log& log, int max_clients, int idle_timeout)
        : root_(root), log_(log), max_clients_(max_clients), idle_timeout_(idle_timeout)
    {
    }
    listener(const listener&) = delete;
    listener& operator=(const listener&) = delete;

    // Binds the address; 0, or errno.
    int bind(const std::string& address);
    // Serves until stop_fd becomes readable.
    void serve(int stop_fd);

private:
    void start_session(unique_fd connection, std::string peer);
    void end_all_sessions();

    served_root root_;
    audit_log& log_;
    int max_clients_;
    int idle_timeout_;
    unique_fd socket_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::set<int> connections_;  // the sessions still running, by their socket
};

}  // namespace vantord
