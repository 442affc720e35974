#pragma once
// One connection through Qt SQL and the thread its statements run on (statement_thread.h), and
// which thread runs what:
// - the caller's thread runs Connection's members: they make the connection, hand jobs over to
//   its thread, and close it or let it go;
// - the connection's thread runs the jobs handed over and the functions of on_connection_thread.
//   A job gets the connection's handles (ConnectionHandles, its own copy) and nothing else of
//   the connection or of whoever owns it.
// What the connection's thread made is freed there, never on another thread; while the process
// ends it is kept instead, until the process has gone (Qt SQL may be gone before it).

#include "platform/core/statement_failure.h"
#include "platform/core/transaction.h"

#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class PreparedStatements;
class StatementThread;

// What a job may use of the connection: Qt's connection (a reference of our own: while one
// lives Qt never deletes the driver, not even when its list of connections ends with the
// process), the statements prepared on it, and a statement the database answers at once.
struct ConnectionHandles {
    QSqlDatabase db;
    std::shared_ptr<PreparedStatements> prepared;
    QString probe;
};

namespace on_connection_thread {

// Opens the connection and tells its dialect.
StatementEnd open(QSqlDatabase& db, const QString& driver, Dialect& dialect);

// One attempt of a statement within the connection's prepared statements (none kept past a
// failure); a failure that may hide a lost connection is confirmed with the probe.
StatementEnd attempt(const Transaction::Statement& statement, ConnectionHandles& handles);

}  // namespace on_connection_thread

class Connection {
public:
    using Job = std::function<void(ConnectionHandles&)>;

    // Adds a connection of the Qt SQL driver under a name of its own, set up by `settings` (run
    // here, before the connection opens), and starts its thread.
    Connection(const QString& driver, const std::function<void(QSqlDatabase&)>& settings);
    // For one whose thread has ended: removes it from Qt SQL.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs the job on the connection's thread, the database allowed `limit` of silence at a
    // time; false when it was silent for longer, and the connection is then to be abandoned.
    bool run(const Job& job, const QString& probe, std::chrono::milliseconds limit);

    // Closes the connection on its thread, its prepared statements first while it is open; one
    // that does not answer even that within `limit` is let go as abandoned.
    static void close(std::unique_ptr<Connection> connection, std::chrono::milliseconds limit);
    // Lets go of a connection whose job outlived its limit: the driver still has the thread, so
    // the connection is closed and let go there once the driver returns.
    static void abandon(std::unique_ptr<Connection> connection);
    // While the process ends: the connection with its thread and handles is kept, never freed.
    static void keep_until_process_end(std::unique_ptr<Connection> connection);
    // Whether the process is ending (exit(), the end of main), once a connection was made.
    static bool process_ending();

    // The open connection, for tests and tools on this thread.
    QSqlDatabase database() const;

private:
    QString name_;  // Qt SQL's name of the connection; empty once let go
    ConnectionHandles handles_;
    std::unique_ptr<StatementThread> thread_;
};

}  // namespace platform
