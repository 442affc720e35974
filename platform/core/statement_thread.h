#pragma once
// The thread on which one connection's statements run, one at a time, while the user-interface
// thread waits for at most a time limit. A database that stops answering (a stopped server, a
// dead network path) blocks the driver's call for as long as it lasts, and neither the driver's
// own query limit nor a cancel reaches a server that does not run: only the waiting can stop.
// A job that outlives its limit is abandoned together with its thread and its connection: the
// thread finishes the job whenever the driver returns, runs the given clean-up and ends.

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class StatementThread {
public:
    StatementThread();
    // Ends the thread once it is idle (joined), or leaves an abandoned one to end by itself.
    ~StatementThread();
    StatementThread(const StatementThread&) = delete;
    StatementThread& operator=(const StatementThread&) = delete;

    // Runs the job on the thread; true when it ended within the limit. After false the job still
    // runs, and the object can only be abandoned.
    bool run(std::function<void()> job, std::chrono::milliseconds limit);

    // Lets go of a thread whose job did not end in time: clean_up runs on it after the job.
    static void abandon(std::unique_ptr<StatementThread> thread, std::function<void()> clean_up);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
