#include "platform/core/transaction.h"

#include "platform/core/answers_ahead.h"
#include "platform/core/connection.h"
#include "platform/core/gbk.h"
#include "platform/core/odbc_connect_string.h"
#include "platform/core/row_lookup.h"
#include "platform/core/statement_thread.h"
#include "platform/core/waiting.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSqlError>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

// Every function in this file runs on the caller's thread (the user interface's), as do those of
// the plan-ahead road (transaction_ahead.cpp). What runs on the connection's thread is handed to
// Connection::run (connection.h): a call of on_connection_thread, a caller's Statement or a plan
// ahead, none of which is given the Transaction; failure_of, which statements call there, is
// defined with that side, in connection.cpp.

namespace platform {

namespace {

// The Qt SQL driver behind a database interface identifier; nullopt for an unknown identifier.
std::optional<QString> driver_for(const Text& dbms)
{
    const std::string id = lower(trim(dbms)).bytes();
    if (id == "odbc")
        return QStringLiteral("QODBC");
    if (std::find(oracle_identifiers.begin(), oracle_identifiers.end(), id) != oracle_identifiers.end())
        return QStringLiteral("QOCI");
    return std::nullopt;
}

// A statement that any connection of the dialect answers at once.
QString probe_for(Dialect dialect)
{
    return dialect == Dialect::oracle ? QStringLiteral("SELECT 1 FROM DUAL") : QStringLiteral("SELECT 1");
}

std::chrono::milliseconds limit_of(int seconds)
{
    // No limit is a very long one: a statement must not be abandoned while it still may answer.
    if (seconds <= 0)
        return std::chrono::hours(24 * 365);
    return std::chrono::seconds(seconds);
}

}  // namespace

Transaction::Transaction() = default;

Transaction::~Transaction()
{
    if (Connection::process_ending()) {
        // Qt may be gone, and the connection's handles belong to its thread: nothing is freed
        // here, the connection ends with the process.
        (void)notices_.release();
        Connection::keep_until_process_end(std::move(connection_));
        return;
    }
    if (connection_)
        disconnect();
}

void Transaction::connect()
{
    disconnect();
    lost_ = false;
    held_down_ = false;
    outage_ = Outage::none;
    StatementEnd end;
    switch (open_connection(end)) {
    case Opened::yes:
        connected_ = true;
        clear_status();
        break;
    case Opened::no:
        if (failed(end))
            set_error(end.error);
        break;
    case Opened::unanswered:
        set_unanswered();
        break;
    }
}

void Transaction::set_unanswered()
{
    set_error(-1, Text("The database did not answer within " + std::to_string(QueryTimeout) + " seconds"));
}

Transaction::Opened Transaction::open_connection(StatementEnd& end)
{
    const std::optional<QString> driver = driver_for(DBMS);
    if (!driver) {
        std::string known = "odbc";
        for (std::string_view id : oracle_identifiers)
            known.append(", ").append(id);
        set_error(-1, Text("DBMS \"") + DBMS + Text("\" names no database interface known here (" + known + ")"));
        return Opened::no;
    }
    if (!QSqlDatabase::isDriverAvailable(*driver)) {
        set_error(-1, Text("DBMS \"") + DBMS + Text("\" needs the Qt SQL driver ") + to_text(*driver) +
                          Text(", which this workstation does not have"));
        return Opened::no;
    }

    const QString qt_driver = *driver;
    connection_ = std::make_unique<Connection>(qt_driver, [this, &qt_driver](QSqlDatabase& db) {
        if (qt_driver == QLatin1String("QODBC")) {
            db.setDatabaseName(odbc_connect_string(profile(), LogPass));
            // The program only reads; drivers that honour it refuse writes as well. Connecting
            // has the statements' limit too.
            QString options = QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY");
            if (QueryTimeout > 0)
                options += QStringLiteral(";SQL_ATTR_LOGIN_TIMEOUT=%1").arg(QueryTimeout);
            db.setConnectOptions(options);
        } else {
            // Oracle: ServerName is the connect identifier (TNS name or host:port/service).
            db.setDatabaseName(to_qstring(ServerName));
            db.setUserName(to_qstring(LogID));
            db.setPassword(to_qstring(LogPass));
        }
    });

    // Opened on the connection's own thread, where all its statements run.
    auto dialect = std::make_shared<Dialect>(Dialect::unknown);
    const bool answered = attempt(
        [dialect, qt_driver](QSqlDatabase& db) { return on_connection_thread::open(db, qt_driver, *dialect); }, end);
    if (!answered)
        return Opened::unanswered;
    if (failed(end)) {
        drop_connection(false);
        return Opened::no;
    }
    dialect_ = *dialect;
    return Opened::yes;
}

void Transaction::drop_connection(bool abandoned)
{
    // The dialect stays: a connection made again reaches the same database.
    if (abandoned)
        Connection::abandon(std::move(connection_));
    else
        Connection::close(std::move(connection_), limit_of(QueryTimeout));
}

void Transaction::disconnect()
{
    drop_connection(false);
    connected_ = false;
    lost_ = false;
    dialect_ = Dialect::unknown;
    // What was asked ahead was asked of the connection that went.
    ahead_.reset();
    ahead_timed_out_ = false;
    clear_status();
}

bool Transaction::is_connected() const
{
    return connected_;
}

Dialect Transaction::dialect() const
{
    return dialect_;
}

QSqlDatabase Transaction::database() const
{
    if (!connected_ || !connection_)
        return QSqlDatabase();
    return connection_->database();
}

void Transaction::clear_status()
{
    SQLCode = 0;
    SQLDBCode = 0;
    SQLErrText = Text();
}

void Transaction::set_error(long db_code, const Text& message)
{
    SQLCode = -1;
    SQLDBCode = db_code;
    SQLErrText = message;
}

void Transaction::set_error(const QSqlError& error)
{
    set_error(native_code(error), to_text(message_of(error, LogPass)));
}

bool Transaction::hand_over(const Connection::Job& job)
{
    if (connection_->run(job, probe_for(dialect_), limit_of(QueryTimeout)))
        return true;
    drop_connection(true);
    lost_ = true;
    return false;
}

bool Transaction::attempt(const Statement& statement, StatementEnd& end)
{
    auto shared_end = std::make_shared<StatementEnd>();
    const bool answered = hand_over([statement, shared_end](ConnectionHandles& handles) {
        *shared_end = on_connection_thread::attempt(statement, handles);
    });
    if (answered)
        end = *shared_end;
    return answered;
}

bool Transaction::run(const Statement& statement)
{
    if (!connected_) {
        set_error(-1, Text(not_connected_text));
        outage_ = Outage::none;
        return false;
    }
    if (ahead_timed_out_) {
        // The plan ahead waited for this statement's answer as long as it may.
        ahead_timed_out_ = false;
        return record(StatementEnd{}, Outage::timed_out);
    }
    if (held_down_)
        return record(StatementEnd{}, outage_ == Outage::none ? Outage::connection_lost : outage_);

    const Waiting waiting;
    StatementEnd end;
    if (lost_) {
        // One connection per workstation may be left to its driver after a time limit: while it
        // is, another would only be stuck the same way, and the hospital's connections are few.
        if (StatementThread::abandoned_running() > 0)
            return record(StatementEnd{}, Outage::timed_out);
        if (const Outage outage = reopen(end); outage != Outage::none)
            return record(end, outage);
    }
    for (int attempts = 1;; ++attempts) {
        if (!attempt(statement, end))
            return record(end, Outage::timed_out);
        if (!failed(end) || !is_connection_lost(end))
            return record(end, Outage::none);
        // Made again with the login's own profile, and the statement once more.
        const Outage outage = attempts == 2 ? Outage::connection_lost : reopen(end);
        if (outage != Outage::none) {
            drop_connection(false);
            lost_ = true;
            return record(end, outage);
        }
    }
}

Outage Transaction::reopen(StatementEnd& end)
{
    drop_connection(false);
    lost_ = true;
    StatementEnd opening;
    const Opened opened = open_connection(opening);
    if (opened == Opened::yes) {
        lost_ = false;
        return Outage::none;
    }
    if (failed(opening))
        end = opening;
    return opened == Opened::unanswered ? Outage::timed_out : Outage::connection_lost;
}

bool Transaction::record(const StatementEnd& end, Outage outage)
{
    outage_ = outage;
    if (outage == Outage::timed_out)
        set_unanswered();
    else if (failed(end))
        set_error(end.error);
    else if (outage == Outage::connection_lost)
        set_error(-1, Text("The connection to the database is lost"));
    if (outage != Outage::none) {
        tell_of_outage(outage);
        return false;
    }
    if (failed(end))
        return false;
    clear_status();
    return true;
}

void Transaction::tell_of_outage(Outage outage)
{
    if (untold_ != Outage::none)
        return;
    // Without an event loop to end the action, every statement tries the database again.
    if (!QCoreApplication::instance())
        return;
    untold_ = outage;
    held_down_ = true;
    if (!notices_)
        notices_ = std::make_unique<QObject>();
    QMetaObject::invokeMethod(
        notices_.get(),
        [this] {
            const Outage told = untold_;
            untold_ = Outage::none;
            held_down_ = false;
            if (on_outage)
                on_outage(told);
        },
        Qt::QueuedConnection);
}

long Transaction::select_into(const Sql& sql, std::initializer_list<SqlArg> args, std::initializer_list<Text*> into)
{
    const AnswerKey key = lookup_key(sql, dialect_, args, into.size());
    auto found = std::make_shared<FoundRow>();
    std::shared_ptr<void> answer = found;
    const bool ok = run(key, answer, typeid(FoundRow), lookup_statement(key, found));
    if (!ok)
        return SQLCode;
    if (!deliver(*std::static_pointer_cast<FoundRow>(answer), into))
        SQLCode = 100;
    return SQLCode;
}

}  // namespace platform
