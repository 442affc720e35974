#include "platform/core/statement_failure.h"

#include "platform/core/gbk.h"

#include <algorithm>
#include <iterator>

namespace platform {

bool failed(const StatementEnd& end)
{
    return end.error.isValid() && end.error.type() != QSqlError::NoError;
}

StatementEnd statement_error(const QString& message)
{
    return StatementEnd{QSqlError(QString(), message, QSqlError::StatementError), {}};
}

long native_code(const QSqlError& error)
{
    bool ok = false;
    // QODBC may report several diagnostics; the first code is the database's own.
    const QString first = error.nativeErrorCode().section(QLatin1Char(';'), 0, 0).trimmed();
    const long code = first.toLong(&ok);
    return ok ? code : -1;
}

QString message_of(const QSqlError& error, const Text& secret)
{
    QString message = error.databaseText().trimmed();
    if (message.isEmpty())
        message = error.driverText().trimmed();
    if (message.isEmpty())
        message = QStringLiteral("Unknown database error");
    // A driver may echo parts of the connection string, so the password is masked; one of fewer
    // than four characters is left, as it would match ordinary words and numbers of the message.
    const QString password = to_qstring(secret);
    if (password.size() >= 4)
        message.replace(password, QStringLiteral("********"));
    return message;
}

// SQLSTATE class 08 is ODBC's "connection exception" (psqlodbc's 08S01 once the server has
// gone); 57P01-57P03 are PostgreSQL's own words for a server shutting down or starting up;
// Oracle's numbers name the end of file on its channel, a lost contact and the listener's
// refusals.
bool is_connection_lost(const StatementEnd& end)
{
    const std::string& state = end.sqlstate;
    if (state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03")
        return true;
    if (end.error.type() == QSqlError::ConnectionError)
        return true;
    static constexpr long oracle_lost[] = {28,    1012,  3113,  3114,  3135,  12152, 12170,
                                           12537, 12541, 12543, 12547, 12560, 12571};
    if (end.error.driverText().startsWith(QLatin1String("QOCI")) ||
        end.error.databaseText().startsWith(QLatin1String("ORA-"))) {
        const long code = native_code(end.error);
        return std::find(std::begin(oracle_lost), std::end(oracle_lost), code) != std::end(oracle_lost);
    }
    return false;
}

StatementEnd confirmed(StatementEnd end, const std::function<StatementEnd()>& probe)
{
    const std::string& state = end.sqlstate;
    if (!failed(end) || is_connection_lost(end) || !(state.empty() || state == "HY000" || state == "S1000"))
        return end;
    const StatementEnd probed = probe();
    if (is_connection_lost(probed))
        end.sqlstate = probed.sqlstate;
    return end;
}

}  // namespace platform
