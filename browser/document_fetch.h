#pragma once
// One fetch of a record document (get_file of the library vantor) on a thread of its own, so the
// window stays alive while the server sends, however slowly. The result comes back on the
// window's thread as the signal returned().
//
// The library keeps one message buffer for all its calls, so calls never overlap: fetches take
// their turn one after the other. A fetch started while an abandoned one has not yet returned
// waits for it (turn_came() false meanwhile). An abandoned fetch reports nothing; one abandoned
// before its turn never calls the library.
//
// Given a named pipe, the library writes into the pipe and the fetch copies what comes through
// into the local file. Abandoning the fetch cuts the pipe: the library's next write fails, so it
// gives up the transfer (and the server sees it end) as soon as the next block arrives, instead
// of fetching the whole document for nobody. A server that sends nothing more is given up by the
// library's own limits.

#include "platform/core/text.h"

#include <QObject>
#include <QString>
#include <memory>

class document_fetch : public QObject {
    Q_OBJECT
public:
    // Starts at once: get_file(host, remote, pipe, 1), the pipe copied into `local`; without a
    // pipe get_file(host, remote, local, 1). `target`, what owns the local file, is held until the
    // library has returned, so an abandoned fetch's file goes only once nothing writes into it.
    document_fetch(platform::Text host, platform::Text remote, platform::Text local, platform::Text pipe,
                   std::shared_ptr<void> target, QObject* parent = nullptr);
    // Abandons a fetch still running.
    ~document_fetch() override;
    document_fetch(const document_fetch&) = delete;
    document_fetch& operator=(const document_fetch&) = delete;

    // The fetch holds the library (no earlier, abandoned fetch is still running).
    bool turn_came() const;
    // What has reached the local file so far.
    qint64 bytes_received() const;
    // returned() will not come; the thread ends on its own when the library returns.
    void abandon();

    // Once returned() has come: the fetch holds the target no more (its owner decides its fate).
    void release_target();

    // A run-time error of the library's binding (a missing library) is thrown here, on the
    // window's thread, as a call made there would have thrown it.
    void rethrow_failure() const;
    bool failed() const;

signals:
    // The library's code (0: the whole document is in the local file).
    void returned(short code);

private:
    struct State;
    static void fetch_in_turn(const std::shared_ptr<State>& state, const platform::Text& host,
                              const platform::Text& remote, const platform::Text& local, const platform::Text& pipe);
    static short fetch_through(State& state, const platform::Text& host, const platform::Text& remote,
                               const platform::Text& local, const platform::Text& pipe);
    std::shared_ptr<State> state_;
    QString local_;
};
