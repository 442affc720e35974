#pragma once
// The built quorlin as a user starts it: a separate process on an X display (the xcb platform),
// in a folder of its own that holds quorlin.ini, with HOME and the per-user folders (the runtime
// folder XDG_RUNTIME_DIR is HOME) inside the test's temporary folder, or those of another run
// under the same login, and a stand-in `soffice` first on PATH that keeps a copy of every
// document it reads (unless the real word processor is asked for).

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

namespace e2e {

class QuorlinProcess {
public:
    QuorlinProcess();
    ~QuorlinProcess();
    QuorlinProcess(const QuorlinProcess&) = delete;
    QuorlinProcess& operator=(const QuorlinProcess&) = delete;

    // The folder quorlin runs in; write quorlin.ini here before start().
    QString run_folder() const;
    // Runs under the login of `other` (before start()): the same HOME, per-user folders and
    // stand-in word processor; its own start folder.
    void share_login(const QuorlinProcess& other);
    // `program` started with `arguments` (a wrapper that runs quorlin, say).
    void start(const QString& program, const QString& display, const QStringList& arguments = {});
    // The word processor found on the system's PATH instead of the stand-in (before start()).
    void use_real_word_processor();
    // Starts it under a file-size limit (ulimit -f), in bytes (before start()).
    void limit_file_size(long long bytes);
    // XDG_CACHE_HOME of the program's user; the program's private folder, and the copies in its
    // runs' folders.
    QString cache_folder() const;
    QString private_folder() const;
    QStringList copies() const;
    qint64 pid() const;
    // Ends it at once (SIGKILL), as a crash or the task manager would.
    void kill();
    // Asks it to end, as the system does at log-out (SIGTERM).
    void terminate();
    // The exit code once it has ended by itself within the time; -1 when it is still running
    // (it is then killed) or crashed.
    int wait_for_exit(int timeout_ms);
    bool running() const;
    // Standard error and output so far, and how it ended if it has, for failure messages.
    QString output() const;

    // The files the stand-in word processor was asked to open, as it found them, in order.
    QStringList opened_documents() const;
    // The process that asked for the n-th document (from 1): the run's pid, or -1.
    qint64 opened_by(int n) const;
    // The stand-in word processor's instances under this login that are still running.
    QList<qint64> word_processors() const;
    // Waits until the stand-in has been called `count` times (false on time-out).
    bool wait_for_opened(int count, int timeout_ms) const;

private:
    void collect() const;  // what it said and whether it ended, up to now

    QTemporaryDir dir_;
    QString user_;  // holds home, cache, config, bin and opened
    mutable QProcess process_;
    mutable QByteArray output_;
};

}  // namespace e2e
