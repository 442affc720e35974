#pragma once
// The transaction object behind `sqlca`: a connection profile, a connection through Qt SQL, and
// the status of the last statement. Failures are values in SQLCode/SQLDBCode/SQLErrText, never
// exceptions. Nothing is ever written to the database.

#include "platform/text.h"

#include <QSqlDatabase>
#include <QString>
#include <initializer_list>
#include <string_view>
#include <variant>

namespace platform {

enum class Dialect { unknown, oracle, postgresql, sqlite };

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
    ~Transaction();   // disconnects
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // CONNECT USING: the DBMS identifier picks the Qt SQL driver ("odbc" QODBC; "oracle", "or7",
    // "o71", "o72", "o73" QOCI). SQLCode 0 on success, -1 with SQLDBCode/SQLErrText otherwise.
    void connect();
    // DISCONNECT: harmless when not connected.
    void disconnect();
    bool is_connected() const;
    Dialect dialect() const;    // known after connecting; unknown before

    // SELECT … INTO: 0 for one row (the targets are filled, NULL columns as NULL texts),
    // 100 for none, -1 for an error or more than one row; the targets are untouched unless 0.
    long select_into(const Sql& sql, std::initializer_list<SqlArg> args, std::initializer_list<Text*> into);

    // The open connection, for the data-view engine. Invalid when not connected.
    QSqlDatabase database() const;
    // Records a failed query's error in SQLCode/SQLDBCode/SQLErrText (for the data-view engine).
    void set_error(long db_code, const Text& message);

private:
    QString connection_name_;
    Dialect dialect_ = Dialect::unknown;
    bool connected_ = false;
};

}  // namespace platform
