#pragma once
// The transaction object behind `sqlca`: a connection profile, a connection through Qt SQL, and
// the status of the last statement. Failures are values in SQLCode/SQLDBCode/SQLErrText, never
// exceptions. Nothing is ever written to the database.

#include "platform/text.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

enum class Dialect { unknown, oracle, postgresql, sqlite };

// The database interface identifiers that reach Oracle (through Qt's QOCI driver); "odbc" is the
// one other identifier with a driver.
inline constexpr std::array<std::string_view, 5> oracle_identifiers = {"oracle", "or7", "o71", "o72", "o73"};

// One statement text per dialect. The Oracle text is the reference. The PostgreSQL text is the
// standard-SQL one (LEFT JOIN rather than Oracle's `(+)`): it also serves a database that is not
// recognised, and SQLite when there is no SQLite text. Where a text is empty the Oracle text
// serves. Parameters are positional `?` markers.
struct Sql {
    std::string_view oracle;
    std::string_view postgresql = {};
    std::string_view sqlite = {};
    std::string_view text_for(Dialect dialect) const;
};

// A bound parameter: text (GBK; a NULL Text binds NULL), a whole number or a float.
using SqlArg = std::variant<Text, long long, double>;

class Transaction {
public:
    // Profile fields, GBK text.
    Text DBMS, ServerName, Database, UserID, DBParm, LogID, LogPass;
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

    // Connects with the profile: the DBMS identifier picks the Qt SQL driver ("odbc" QODBC,
    // oracle_identifiers QOCI). SQLCode 0 on success, -1 with SQLDBCode/SQLErrText otherwise.
    void connect();
    // Closes the connection; harmless when not connected.
    void disconnect();
    bool is_connected() const;
    Dialect dialect() const;    // known after connecting; unknown before

    // A singleton select into targets: 0 for one row (the targets are filled, NULL columns as NULL texts),
    // 100 for none, -1 for an error or more than one row; the targets are untouched unless 0.
    long select_into(const Sql& sql, std::initializer_list<SqlArg> args, std::initializer_list<Text*> into);

    // The open connection, for the data-view engine. Invalid when not connected.
    QSqlDatabase database() const;
    // SQLErrText of a statement tried without a connection.
    static constexpr const char* not_connected_text = "No database connection is open";
    // Records a failure in SQLCode (-1), SQLDBCode and SQLErrText.
    void set_error(long db_code, const Text& message);
    // Records a database error: its own code (0 or -1 when it gives none) and its message, with
    // the password (LogPass) masked wherever the database or driver echoes it.
    void set_error(const QSqlError& error);

private:
    std::string connection_name_;   // Qt SQL's name of the connection; "" when none
    Dialect dialect_ = Dialect::unknown;
    bool connected_ = false;
};

}  // namespace platform
