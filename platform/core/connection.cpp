#include "platform/core/connection.h"

#include "platform/core/odbc_state.h"
#include "platform/core/prepared_statements.h"
#include "platform/core/statement_thread.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

QAtomicInteger<unsigned> connection_counter;

// Set by an exit handler registered after Qt SQL made its own globals, so it runs before they are
// destroyed and before the destructors of global transactions made earlier.
std::atomic<bool> ending{false};

void watch_for_process_end()
{
    static const bool registered = [] { return std::atexit([] { ending = true; }) == 0; }();
    (void)registered;
}

// What must not be let go while the process ends: the last reference to a connection (Qt would
// delete its driver, which disconnects and frees the handles wherever the end runs) and the
// statements prepared on it (freeing one calls the driver on a connection that may be gone).
// Held from a pointer that is never destroyed, so the handles end with the process.
void keep(std::shared_ptr<void> kept)
{
    struct Kept {
        std::mutex mutex;
        std::vector<std::shared_ptr<void>> items;
    };
    static Kept* const all = new Kept;
    const std::lock_guard lock(all->mutex);
    all->items.push_back(std::move(kept));
}

Dialect detect_dialect(QSqlDatabase& db, const QString& driver)
{
    if (driver == QLatin1String("QOCI"))
        return Dialect::oracle;
    switch (db.driver()->dbmsType()) {
    case QSqlDriver::PostgreSQL:
        return Dialect::postgresql;
    case QSqlDriver::Oracle:
        return Dialect::oracle;
    case QSqlDriver::SQLite:
        return Dialect::sqlite;
    default:
        break;
    }
    // QODBC does not know SQLite by its DBMS name; sqlite_version() exists nowhere else.
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT sqlite_version()")) && probe.next())
        return Dialect::sqlite;
    return Dialect::unknown;
}

// The clean-up of an abandoned connection, on its thread once the driver has returned.
void let_go_on_connection_thread(ConnectionHandles handles, const QString& name)
{
    if (ending) {
        keep(std::make_shared<ConnectionHandles>(std::move(handles)));
        return;
    }
    if (handles.prepared)
        handles.prepared->clear();
    handles.db.close();
    handles = ConnectionHandles{};
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

// Called by statements on the connection's thread.
StatementEnd Transaction::failure_of(const QSqlQuery& query)
{
    StatementEnd end{query.lastError(), {}};
    if (const QSqlResult* result = query.result())
        end.sqlstate = odbc_statement_state(result->handle());
    if (end.sqlstate.empty() && query.driver())
        end.sqlstate = odbc_connection_state(query.driver()->handle());
    return end;
}

StatementEnd Transaction::failure_of(const QSqlDatabase& database)
{
    StatementEnd end{database.lastError(), {}};
    if (database.driver())
        end.sqlstate = odbc_connection_state(database.driver()->handle());
    return end;
}

StatementEnd on_connection_thread::open(QSqlDatabase& db, const QString& driver, Dialect& dialect)
{
    if (!db.open())
        return Transaction::failure_of(db);
    dialect = detect_dialect(db, driver);
    return StatementEnd{};
}

StatementEnd on_connection_thread::attempt(const Transaction::Statement& statement, ConnectionHandles& handles)
{
    const PreparedStatements::Scope scope(*handles.prepared);
    StatementEnd end = confirmed(statement(handles.db), [&] {
        QSqlQuery query(handles.db);
        return query.exec(handles.probe) ? StatementEnd{} : Transaction::failure_of(query);
    });
    // A failure may leave a statement half done: none is kept past one.
    if (failed(end))
        handles.prepared->clear();
    return end;
}

Connection::Connection(const QString& driver, const std::function<void(QSqlDatabase&)>& settings)
    : name_(QStringLiteral("quorlin_transaction_%1").arg(connection_counter.fetchAndAddRelaxed(1) + 1))
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name_);
        watch_for_process_end();
        settings(db);
    }
    handles_.db = QSqlDatabase::database(name_, false);
    handles_.prepared = std::make_shared<PreparedStatements>();
    thread_ = std::make_unique<StatementThread>();
}

Connection::~Connection()
{
    thread_.reset();
    handles_ = ConnectionHandles{};
    if (!name_.isEmpty())
        QSqlDatabase::removeDatabase(name_);
}

bool Connection::run(const Job& job, const QString& probe, std::chrono::milliseconds limit)
{
    ConnectionHandles handles = handles_;
    handles.probe = probe;
    return thread_->run([job, handles]() mutable { job(handles); }, limit);
}

void Connection::close(std::unique_ptr<Connection> connection, std::chrono::milliseconds limit)
{
    if (!connection)
        return;
    const bool closed = connection->thread_->run(
        [handles = connection->handles_]() mutable {
            handles.prepared->clear();
            handles.db.close();
        },
        limit);
    // A server that does not answer even its goodbye: let go as after any other job.
    if (!closed)
        abandon(std::move(connection));
}

void Connection::abandon(std::unique_ptr<Connection> connection)
{
    if (!connection)
        return;
    StatementThread::abandon(std::move(connection->thread_),
                             [handles = std::move(connection->handles_), name = connection->name_]() mutable {
                                 let_go_on_connection_thread(std::move(handles), name);
                             });
    connection->handles_ = ConnectionHandles{};
    connection->name_.clear();
}

void Connection::keep_until_process_end(std::unique_ptr<Connection> connection)
{
    if (connection)
        keep(std::shared_ptr<Connection>(std::move(connection)));
}

bool Connection::process_ending()
{
    return ending;
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(name_, false);
}

}  // namespace platform
