#include "browser/document_fetch.h"

#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "platform/core/pipe_to_file.h"
#include "transfer/vantor.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Held for the length of each call into the library.
std::mutex library_turn;

// The local file's name for Qt: GBK bytes on Windows, the file system's own elsewhere.
QString local_name(const platform::Text& file)
{
#ifdef _WIN32
    return platform::to_qstring(file);
#else
    return QFile::decodeName(QByteArray::fromStdString(file.bytes()));
#endif
}

}  // namespace

struct document_fetch::State {
    std::atomic<bool> turn_came{false};
    std::atomic<bool> abandoned{false};
    std::exception_ptr failure;  // written before `returned` is posted, read after
    std::mutex owner_lock;
    document_fetch* owner = nullptr;  // cleared (under owner_lock) when the fetch is abandoned
    std::shared_ptr<void> target;  // touched on the window's thread alone, or when the state goes
#ifndef _WIN32
    std::shared_ptr<platform::PipeToFile> pipe;  // while the library writes into it; under owner_lock
#endif
};

document_fetch::document_fetch(platform::Text host, platform::Text remote, platform::Text local, platform::Text pipe,
                               std::shared_ptr<void> target, QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()), local_(local_name(local))
{
    state_->owner = this;
    state_->target = std::move(target);
    // The thread shares the state, never this object: it may outlive the window. It is left to
    // itself (a call into the library cannot be cut short); the program ending ends it too.
    std::thread([state = state_, host = std::move(host), remote = std::move(remote), local = std::move(local),
                 pipe = std::move(pipe)]() mutable {
        const std::lock_guard<std::mutex> turn(library_turn);
        fetch_in_turn(state, host, remote, local, pipe);
        // What an abandoned fetch wrote goes before the next fetch's turn.
        state.reset();
    }).detach();
}

short document_fetch::fetch_through(State& state, const platform::Text& host, const platform::Text& remote,
                                    const platform::Text& local, const platform::Text& pipe)
{
#ifdef _WIN32
    (void)state;
    (void)pipe;
    return get_file(host, remote, local, 1);
#else
    if (pipe.is_empty())
        return get_file(host, remote, local, 1);
    auto copying = std::make_shared<platform::PipeToFile>(QByteArray::fromStdString(pipe.bytes()),
                                                          QByteArray::fromStdString(local.bytes()));
    if (!copying->ready())
        return VANTOR_ERR_LOCAL_FILE;
    {
        const std::lock_guard<std::mutex> owned(state.owner_lock);
        state.pipe = copying;
        if (state.abandoned)
            copying->cut();
    }
    short code = VANTOR_ERR_TRANSFER;
    {
        // Once cut, the library's write into the pipe fails: it must not end the program.
        const platform::ScopedNoSigpipe no_sigpipe;
        code = get_file(host, remote, pipe, 1);
    }
    copying->writer_done();
    const bool whole = copying->finish();
    {
        const std::lock_guard<std::mutex> owned(state.owner_lock);
        state.pipe.reset();
    }
    // The library wrote every byte into the pipe, but not all of them reached the file.
    if (code == VANTOR_OK && !whole)
        code = VANTOR_ERR_LOCAL_FILE;
    return code;
#endif
}

void document_fetch::fetch_in_turn(const std::shared_ptr<State>& state, const platform::Text& host,
                                   const platform::Text& remote, const platform::Text& local,
                                   const platform::Text& pipe)
{
    state->turn_came = true;
    if (state->abandoned)
        return;
    short code = VANTOR_ERR_TRANSFER;
    try {
        code = fetch_through(*state, host, remote, local, pipe);
    } catch (...) {
        state->failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> owned(state->owner_lock);
    if (document_fetch* owner = state->owner) {
        // Run on the window's thread; dropped if the receiver is deleted before it runs.
        QMetaObject::invokeMethod(
            owner,
            [owner, code] {
                if (!owner->state_->abandoned)
                    emit owner->returned(code);
            },
            Qt::QueuedConnection);
    }
}

void document_fetch::release_target()
{
    state_->target.reset();
}

document_fetch::~document_fetch()
{
    abandon();
}

bool document_fetch::turn_came() const
{
    return state_->turn_came;
}

qint64 document_fetch::bytes_received() const
{
    return QFileInfo(local_).size();
}

void document_fetch::abandon()
{
    state_->abandoned = true;
    const std::lock_guard<std::mutex> owned(state_->owner_lock);
    state_->owner = nullptr;
#ifndef _WIN32
    if (state_->pipe)
        state_->pipe->cut();
#endif
}

bool document_fetch::failed() const
{
    return state_->failure != nullptr;
}

void document_fetch::rethrow_failure() const
{
    if (state_->failure)
        std::rethrow_exception(state_->failure);
}
