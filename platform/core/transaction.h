#pragma once
// The transaction object behind `sqlca`: a connection profile, a connection through Qt SQL, and
// the status of the last statement. Failures are values in SQLCode/SQLDBCode/SQLErrText, never
// exceptions. Nothing is ever written to the database. Its members run on the caller's thread;
// the connection and the work on the connection's own thread are connection.h's.

#include "platform/core/connection_profile.h"
#include "platform/core/sql.h"
#include "platform/core/sql_arg.h"
#include "platform/core/statement_failure.h"
#include "platform/core/text.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

class QObject;
class QSqlQuery;

namespace platform {

// The database interface identifiers that reach Oracle (through Qt's QOCI driver); "odbc" is the
// one other identifier with a driver.
inline constexpr std::array<std::string_view, 5> oracle_identifiers = {"oracle", "or7", "o71", "o72", "o73"};

// Why the last statement failed, where the database itself was not the reason: its connection
// was gone (and could not be made again), or it did not answer within the time limit.
enum class Outage { none, connection_lost, timed_out };

class Connection;
struct ConnectionHandles;
class StatementsAhead;
class AnswersAhead;
struct AnswerKey;

// The profile's fields are the transaction's own (`sqlca.DBMS`); profile() is all of them at once.
class Transaction : public ConnectionProfile {
public:
    // The password (GBK), set just before connecting; it is no part of the profile.
    Text LogPass;
    bool AutoCommit = false;

    // Status of the last statement: 0 success, 100 no row, -1 error.
    long SQLCode = 0;
    long SQLDBCode = 0;
    Text SQLErrText;

    Transaction();
    // Disconnects, except while the process is ending (exit(), the end of main): then Qt SQL may
    // already be gone, so nothing of Qt is touched and the connection ends with the process.
    // A global connection is to be disconnected while Qt is alive.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    ConnectionProfile& profile() { return *this; }
    const ConnectionProfile& profile() const { return *this; }

    // Connects with the profile: the DBMS identifier picks the Qt SQL driver ("odbc" QODBC,
    // oracle_identifiers QOCI). SQLCode 0 on success, -1 with SQLDBCode/SQLErrText otherwise.
    void connect();
    // Closes the connection; harmless when not connected.
    void disconnect();
    bool is_connected() const;
    Dialect dialect() const;  // known after connecting; unknown before

    // A singleton select into targets: 0 for one row (the targets are filled, NULL columns as NULL texts),
    // 100 for none, -1 for an error or more than one row; the targets are untouched unless 0.
    long select_into(const Sql& sql, std::initializer_list<SqlArg> args, std::initializer_list<Text*> into);

    // Every statement's road. Runs the statement on the connection's own thread and waits, with
    // the busy pointer up, while the database is not silent for QueryTimeout seconds. A statement
    // that fails because the connection is gone runs once more on a connection made again with
    // the same profile; the user sees nothing when that works. One silent for longer is cancelled
    // and its connection left to end on its thread; while such a connection is still with its
    // driver, a statement that would need a new one fails at once as unanswered. Otherwise
    // SQLCode/SQLDBCode/SQLErrText tell the failure and outage() why. The statement may be called
    // twice and must then start afresh; it must not touch the caller's objects (after the limit
    // it runs on while the caller goes on), so it fills something it shares with the caller, who
    // reads it only after true.
    using Statement = std::function<StatementEnd(QSqlDatabase&)>;
    bool run(const Statement& statement);

    // Several statements of one user action as one job: `plan` runs them on the connection's
    // thread at one hand-over (StatementsAhead), with the busy pointer up, the database allowed
    // QueryTimeout seconds of silence at a time as in run(). While the returned object stands,
    // each statement of the action that asks what the plan asked (select_into, a store's
    // retrieval: run() with an AnswerKey) takes the plan's answer, status and all, in turn; the
    // rest run as ever. A connection the plan found gone, or a plan given up at the limit, is met
    // by the statement that asks next, as run() meets it: made again, or told once. The plan may
    // run on after the limit: it holds copies of whatever it reads. Nothing runs ahead on a
    // connection not made (again) yet or while an outage holds the statements down.
    class Answers {
    public:
        ~Answers();
        Answers(const Answers&) = delete;
        Answers& operator=(const Answers&) = delete;

    private:
        friend class Transaction;
        explicit Answers(Transaction* transaction) : transaction_(transaction) {}
        Transaction* transaction_;
    };
    [[nodiscard]] Answers run_ahead(std::function<void(StatementsAhead&)> plan);

    // The road of a statement a plan ahead may have answered: its kept answer of `type` into
    // `answer` where there is one (its status recorded as run() records one), else run(statement),
    // which fills the caller's own answer.
    bool run(const AnswerKey& key, std::shared_ptr<void>& answer, std::type_index type, const Statement& statement);

    // Why the last statement failed: Outage::none for success and for the database's own errors.
    Outage outage() const { return outage_; }
    // Told of statements failed by an outage once per user action: queued, so it runs once the
    // handler of the action has returned; until then every further statement fails at once
    // instead of waiting again, and afterwards the next action tries the database anew.
    std::function<void(Outage)> on_outage;

    // The failure of a Qt SQL statement with the driver's SQLSTATE where it is an ODBC one (called
    // on the connection's thread while the query still holds its diagnostics; connection.cpp).
    static StatementEnd failure_of(const QSqlQuery& query);
    static StatementEnd failure_of(const QSqlDatabase& database);

    // The open connection, for tests and tools on this thread. Invalid when not connected.
    QSqlDatabase database() const;
    // SQLErrText of a statement tried without a connection.
    static constexpr const char* not_connected_text = "No database connection is open";
    // The status of a success: SQLCode 0, SQLDBCode 0, no SQLErrText.
    void clear_status();
    // Records a failure in SQLCode (-1), SQLDBCode and SQLErrText.
    void set_error(long db_code, const Text& message);
    // Records a database error: its own code (0 or -1 when it gives none) and its message, with
    // the password (LogPass) masked wherever the database or driver echoes it.
    void set_error(const QSqlError& error);

private:
    // The one place a connection is made, by connect() and again after it was lost.
    enum class Opened { yes, no, unanswered };
    Opened open_connection(StatementEnd& end);
    // Makes a lost connection again: Outage::none once it is back, else why not (end then
    // holds the failure to connect, where there was one).
    Outage reopen(StatementEnd& end);
    void set_unanswered();
    // Drops the connection; one whose thread is still held by the driver is left to end there.
    void drop_connection(bool abandoned);
    // Runs a job on the connection's thread within the limit; false when the limit passed (the
    // connection abandoned).
    bool hand_over(const std::function<void(ConnectionHandles&)>& job);
    // Runs one attempt within the limit; false when the limit passed (the connection abandoned).
    bool attempt(const Statement& statement, StatementEnd& end);
    // Records the end of a statement in the status fields.
    bool record(const StatementEnd& end, Outage outage);
    void tell_of_outage(Outage outage);

    std::unique_ptr<Connection> connection_;  // none when not connected, or after it was let go
    Dialect dialect_ = Dialect::unknown;
    bool connected_ = false;  // connected by the login (and not disconnected since)
    bool lost_ = false;  // connected, but its connection went and is to be made again
    bool held_down_ = false;  // an outage in this action: fail at once until it is told
    Outage outage_ = Outage::none;
    Outage untold_ = Outage::none;
    std::unique_ptr<QObject> notices_;  // context of the queued notice
    std::shared_ptr<AnswersAhead> ahead_;  // the answers of the plan ahead, while its action lasts
    bool ahead_timed_out_ = false;  // the plan was given up: the next statement fails at once
};

}  // namespace platform
