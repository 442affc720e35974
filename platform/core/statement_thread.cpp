#include "platform/core/statement_thread.h"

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
    bool busy = false;
    bool ending = false;
    std::thread thread;
};

StatementThread::StatementThread() : state_(std::make_shared<State>())
{
    std::shared_ptr<State> state = state_;
    state_->thread = std::thread([state] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [&] { return state->ending || state->job; });
            if (state->job) {
                std::function<void()> job = std::move(state->job);
                state->job = nullptr;
                lock.unlock();
                job();
                job = nullptr;  // what the job holds is let go on this thread
                lock.lock();
                state->busy = false;
                state->done.notify_all();
                continue;
            }
            std::function<void()> clean_up = std::move(state->clean_up);
            lock.unlock();
            if (clean_up)
                clean_up();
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

bool StatementThread::run(std::function<void()> job, std::chrono::milliseconds limit)
{
    std::unique_lock lock(state_->mutex);
    state_->job = std::move(job);
    state_->busy = true;
    state_->wake.notify_all();
    return state_->done.wait_for(lock, limit, [&] { return !state_->busy; });
}

void StatementThread::abandon(std::unique_ptr<StatementThread> thread, std::function<void()> clean_up)
{
    if (!thread)
        return;
    {
        std::lock_guard lock(thread->state_->mutex);
        thread->state_->clean_up = std::move(clean_up);
    }
    thread.reset();
}

}  // namespace platform
