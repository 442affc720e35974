/*
 * Runs jobs one after another on a thread of its own while the caller waits for a limited time.
 * run hands a job over and waits; the job can extend the wait through heard. When run gives up,
 * abandon lets the caller go on, asks the driver to cancel, and leaves the thread to finish and
 * clean up alone. Both sides work on one shared State, under its mutex.
 */
#include "platform/core/statement_thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

// Shared with the thread, so that an abandoned thread keeps what it needs after the object went.
struct StatementThread::State {
    std::mutex mutex;
    std::condition_variable wake;  // a job or the end for the thread
    std::condition_variable done;  // the job's end for the waiter
    std::function<void()> job;
    std::function<void()> clean_up;
    // True from the handover, not from the job's start, until the job and its captures are gone.
    bool busy = false;
    bool ending = false;
    bool counted = false;  // among the abandoned ones still running
    std::chrono::steady_clock::time_point heard_at;
    // Atomic because the job reads it without taking the mutex.
    std::atomic<bool> abandoned{false};
    std::thread thread;

    // The driver call the job waits on now, and how to cancel it; held while it is cancelled.
    std::mutex cancel_mutex;
    std::function<void()> cancel;
};

namespace {

std::atomic<int> abandoned_count{0};
std::atomic<long> handed_over_count{0};

}  // namespace

// Null on every thread not started here, which turns heard, abandoned and Cancellable into no-ops
// there.
thread_local StatementThread::State* StatementThread::running_ = nullptr;

StatementThread::StatementThread() : state_(std::make_shared<State>())
{
    std::shared_ptr<State> state = state_;
    state_->thread = std::thread([state] {
        running_ = state.get();
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [&] { return state->ending || state->job; });
            // Looked at before ending, so a job already handed over still runs before the thread
            // stops.
            if (state->job) {
                std::function<void()> job = std::move(state->job);
                state->job = nullptr;
                // The job runs unlocked: heard takes this same mutex, and so does the waiter when
                // its time is up.
                lock.unlock();
                job();
                job = nullptr;  // what the job holds is let go on this thread
                lock.lock();
                state->busy = false;
                state->done.notify_all();
                continue;
            }
            std::function<void()> clean_up = std::move(state->clean_up);
            const bool counted = state->counted;
            lock.unlock();
            if (clean_up)
                clean_up();
            clean_up = nullptr;
            // Counted down last, after the clean-up and its captures are gone.
            if (counted)
                --abandoned_count;
            return;
        }
    });
}

StatementThread::~StatementThread()
{
    if (!state_)
        return;
    {
        std::lock_guard lock(state_->mutex);
        state_->ending = true;
        // Joining a busy thread would hold the owner up for as long as the driver call lasts.
        if (state_->busy) {
            // Abandoned while the driver still holds the thread: it ends when the job has.
            state_->thread.detach();
            state_->wake.notify_all();
            return;
        }
    }
    state_->wake.notify_all();
    state_->thread.join();
}

// False leaves the job running and busy set. The thread must then be abandoned, not given another
// job, and whatever the job refers to must outlive it.
bool StatementThread::run(std::function<void()> job, std::chrono::milliseconds limit)
{
    ++handed_over_count;
    std::unique_lock lock(state_->mutex);
    state_->job = std::move(job);
    state_->busy = true;
    state_->heard_at = std::chrono::steady_clock::now();
    state_->wake.notify_all();
    for (;;) {
        if (state_->done.wait_until(lock, state_->heard_at + limit, [&] { return !state_->busy; }))
            return true;
        // heard may have moved the deadline during the wait. With a limit of 30 s and a call at 20
        // s, the wait wakes at 30 s, finds the deadline at 50 s and goes on.
        if (std::chrono::steady_clock::now() >= state_->heard_at + limit)
            return false;
    }
}

void StatementThread::abandon(std::unique_ptr<StatementThread> thread, std::function<void()> clean_up)
{
    if (!thread)
        return;
    const std::shared_ptr<State> state = thread->state_;
    bool busy = false;
    {
        std::lock_guard lock(state->mutex);
        // Stored before the reset below sets ending, as the thread picks it up on its way out. An
        // idle thread has run it by the time abandon returns.
        state->clean_up = std::move(clean_up);
        busy = state->busy;
        if (busy) {
            state->abandoned = true;
            // Set together with the increment, so the thread takes off only what was added.
            state->counted = true;
            ++abandoned_count;
        }
    }
    if (busy) {
        // Cancelling gets its own thread, so a slow cancel does not block the caller; the captured
        // state keeps the mutex and the function alive.
        std::thread([state] {
            const std::lock_guard lock(state->cancel_mutex);
            if (state->cancel)
                state->cancel();
        }).detach();
    }
    thread.reset();
}

int StatementThread::abandoned_running()
{
    return abandoned_count.load();
}

long StatementThread::handed_over()
{
    return handed_over_count.load();
}

void StatementThread::heard()
{
    if (!running_)
        return;
    const std::lock_guard lock(running_->mutex);
    running_->heard_at = std::chrono::steady_clock::now();
}

bool StatementThread::abandoned()
{
    return running_ && running_->abandoned.load();
}

StatementThread::Cancellable::Cancellable(std::function<void()> cancel)
{
    if (!running_)
        return;
    const std::lock_guard lock(running_->cancel_mutex);
    running_->cancel = std::move(cancel);
}

StatementThread::Cancellable::~Cancellable()
{
    if (!running_)
        return;
    // Waits for a cancel in progress, so the handle it uses is not released under it.
    const std::lock_guard lock(running_->cancel_mutex);
    running_->cancel = nullptr;
}

}  // namespace platform
