// What a running connection is doing, shared by its session and the listener. The listener
// closes a connection only while it is not in the middle of an operation (at a stop, or to give
// its slot to another peer), and marks the ones it cuts at the end of a stop, so that the
// session's line says why its transfer ended.
#pragma once

#include <atomic>
#include <chrono>

namespace vantord {

class connection_state {
public:
    using clock = std::chrono::steady_clock;
    enum class phase { before_request, in_operation, between_operations, closed };

    connection_state() : since_(clock::now().time_since_epoch().count()) {}

    // The session has begun reading a request: false when the listener closed it first.
    bool begin_operation()
    {
        phase idle = phase_.load();
        while (idle == phase::before_request || idle == phase::between_operations)
            if (phase_.compare_exchange_weak(idle, phase::in_operation))
                return true;
        return false;
    }
    void end_operation()
    {
        since_ = clock::now().time_since_epoch().count();
        phase expected = phase::in_operation;
        phase_.compare_exchange_strong(expected, phase::between_operations);
    }
    // The listener takes an idle connection (waiting for its first request, or between two
    // operations for at least idle_for): true when it may close it.
    bool close_if_idle(clock::duration idle_for, bool before_request_only = false)
    {
        phase p = phase_.load();
        if (p == phase::between_operations && (before_request_only || clock::now() - idle_since() < idle_for))
            return false;
        return (p == phase::before_request || p == phase::between_operations) &&
               phase_.compare_exchange_strong(p, phase::closed);
    }
    // A transfer still running when the server stops waiting for it.
    void cut() { cut_ = true; }
    bool was_cut() const { return cut_; }
    phase now() const { return phase_; }
    clock::time_point idle_since() const { return clock::time_point(clock::duration(since_.load())); }

private:
    std::atomic<phase> phase_{phase::before_request};
    std::atomic<clock::rep> since_;
    std::atomic<bool> cut_{false};
};

}  // namespace vantord
