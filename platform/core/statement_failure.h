#pragma once
// How a statement or a connection attempt ended, and the one place where failures are told
// apart: the database's own refusal of a statement, or a connection that is gone.

#include "platform/core/text.h"

#include <QSqlError>
#include <QString>

#include <functional>
#include <string>

namespace platform {

// How one statement attempt ended on the connection's thread: NoError, or the failure with the
// driver's SQLSTATE where it tells one (ODBC).
struct StatementEnd {
    QSqlError error;
    std::string sqlstate;
};

bool failed(const StatementEnd& end);

// A failure of our own making (not the database's), as a statement error with `message`.
StatementEnd statement_error(const QString& message);

// The database's own code of an error: the first of the driver's codes, -1 when it gives none.
long native_code(const QSqlError& error);

// The database's message (else the driver's, else our own words), with `secret` masked wherever
// the database or driver echoes it.
QString message_of(const QSqlError& error, const Text& secret);

// Whether the statement failed because its connection is gone (and is worth making again),
// rather than the database refusing the statement.
bool is_connection_lost(const StatementEnd& end);

// A driver may give the failure of a statement whose connection died under it only a general
// SQLSTATE (psqlodbc: HY000 "server closed the connection unexpectedly"). For such a failure
// alone `probe` runs (a round trip on the same connection: its end, NoError when it worked); a
// lost connection it finds is then the statement's SQLSTATE.
StatementEnd confirmed(StatementEnd end, const std::function<StatementEnd()>& probe);

}  // namespace platform
