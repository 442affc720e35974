#pragma once
// The thread on which one connection's statements run, one at a time, while the user-interface
// thread waits as long as the database is not silent for more than a time limit: a job tells of
// each part of its answer (heard()), and a result that keeps arriving is never cut. A database
// that stops answering (a lock never released, a stopped server, a dead network path) blocks the
// driver's call for as long as it lasts: only the waiting can stop. A job that outlives its limit
// is abandoned together with its thread and its connection: the driver call it waits on is
// cancelled (from a thread of its own, as reaching the server may take long), and the thread
// finishes the job whenever the driver returns, runs the given clean-up and ends.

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

    // Runs the job on the thread; true when it ended without ever being silent for `limit`.
    // After false the job still runs, and the object can only be abandoned.
    bool run(std::function<void()> job, std::chrono::milliseconds limit);

    // Lets go of a thread whose job did not end in time: its driver call is cancelled, and
    // clean_up runs on it after the job.
    static void abandon(std::unique_ptr<StatementThread> thread, std::function<void()> clean_up);

    // Threads abandoned in this process whose job has not ended yet.
    static int abandoned_running();
    // Jobs handed to statement threads in this process so far: each one a wait of its caller's.
    static long handed_over();

    // Within a job: the database has answered part of it (a row block); the silence counts anew.
    static void heard();
    // Within a job: whether it was abandoned, so what it still fetches is read by nobody.
    static bool abandoned();

    // Within a job, around a driver call that may wait long: how to cancel that call from
    // another thread. An abandoned job's call is cancelled while the object stands, never after.
    class Cancellable {
    public:
        explicit Cancellable(std::function<void()> cancel);
        ~Cancellable();
        Cancellable(const Cancellable&) = delete;
        Cancellable& operator=(const Cancellable&) = delete;
    };

private:
    struct State;
    std::shared_ptr<State> state_;
    static thread_local State* running_;  // the state of the job this thread runs, if any
};

}  // namespace platform
