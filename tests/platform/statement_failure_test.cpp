// Telling failures apart: a connection that is gone (made again and the statement retried) from
// the database refusing a statement (reported as it is), and what the user is shown of either.
#include "platform/core/statement_failure.h"

#include <gtest/gtest.h>

namespace {

using platform::StatementEnd;

// Builds the outcome of a statement as a driver would report it. The type comes second here but
// third in QSqlError's constructor, so that rows decided by SQLSTATE alone can leave out the texts
// and the native code.
StatementEnd end_of(const char* sqlstate, QSqlError::ErrorType type, const char* driver = "", const char* database = "",
                    const char* code = "")
{
    return StatementEnd{
        QSqlError(QString::fromUtf8(driver), QString::fromUtf8(database), type, QString::fromUtf8(code)), sqlstate};
}

TEST(StatementFailure, ALostConnectionIsToldFromTheDatabasesRefusal)
{
    const auto statement = QSqlError::StatementError;
    // Three signs of a lost connection are covered: the SQLSTATE, the error type, and Oracle's own
    // number when no SQLSTATE is given. A SQLSTATE class is not enough by itself: 57P01 counts as
    // lost while 57014, also of class 57, does not. Number 3113 counts only together with Oracle's
    // text; the last row has the same number from another database and is a refusal.
    const struct {
        StatementEnd end;
        bool lost;
        const char* what;
    } cases[] = {
        {end_of("08S01", statement), true, "communication link failure"},
        {end_of("08001", QSqlError::ConnectionError), true, "unable to connect"},
        {end_of("08003", statement), true, "connection does not exist"},
        {end_of("57P01", statement), true, "server shut down by the administrator"},
        {end_of("57P03", statement), true, "server starting up"},
        {end_of("", QSqlError::ConnectionError), true, "a connection error without SQLSTATE"},
        {end_of("23505", statement), false, "unique violation"},
        {end_of("42P01", statement), false, "no such table"},
        {end_of("57014", statement), false, "statement cancelled"},
        {end_of("HY000", statement), false, "general error: to be confirmed by a probe"},
        {end_of("28P01", statement), false, "wrong password"},
        {end_of("", statement, "QOCI: Unable to execute", "ORA-03113: end-of-file on communication channel", "3113"),
         true, "Oracle's channel ended"},
        {end_of("", statement, "", "ORA-00028: your session has been killed", "28"), true, "Oracle session killed"},
        {end_of("", QSqlError::ConnectionError, "QOCI: Unable to logon", "ORA-12541: TNS:no listener", "12541"), true,
         "no listener"},
        {end_of("", statement, "QOCI: Unable to execute", "ORA-00942: table or view does not exist", "942"), false,
         "Oracle: no such table"},
        {end_of("", statement, "QOCI: Unable to logon", "ORA-01017: invalid username/password", "1017"), false,
         "Oracle: wrong password"},
        {end_of("", statement, "QODBC: Unable to execute", "some other database", "3113"), false,
         "Oracle's numbers count from Oracle only"},
    };
    // is_connection_lost needs no namespace prefix, because its argument type lies in platform and
    // the compiler looks there too.
    for (const auto& c : cases)
        EXPECT_EQ(is_connection_lost(c.end), c.lost) << c.what;
}

TEST(StatementFailure, OnlyAGeneralFailureIsConfirmedByAProbe)
{
    // The two failing answers a probe can give: the connection is gone, or the probe itself was
    // refused for an unrelated reason.
    const StatementEnd lost = end_of("08S01", QSqlError::StatementError);
    const StatementEnd refused = end_of("42601", QSqlError::StatementError);
    // probes tells whether the callback may run at all, and sqlstate is the state expected
    // afterwards. A success or a specific state such as 23505 is final without a probe. HY000
    // followed by a probe ending in 08S01 becomes 08S01, whereas a probe ending in 42601 proves
    // nothing about the connection and leaves HY000.
    const struct {
        StatementEnd end;
        StatementEnd probed;
        bool probes;
        const char* sqlstate;
    } cases[] = {
        {StatementEnd{}, lost, false, ""},
        {end_of("08S01", QSqlError::StatementError), lost, false, "08S01"},
        {end_of("23505", QSqlError::StatementError), lost, false, "23505"},
        {end_of("HY000", QSqlError::StatementError), lost, true, "08S01"},
        {end_of("S1000", QSqlError::StatementError), lost, true, "08S01"},
        {end_of("", QSqlError::StatementError), lost, true, "08S01"},
        // The connection is well: the general failure stays what it was.
        {end_of("HY000", QSqlError::StatementError), StatementEnd{}, true, "HY000"},
        {end_of("HY000", QSqlError::StatementError), refused, true, "HY000"},
    };
    for (const auto& c : cases) {
        int probes = 0;
        // The callback counts its calls, so the test notices a needless probe, which would cost a
        // round trip to the database, as well as a repeated one.
        const StatementEnd end = confirmed(c.end, [&] {
            ++probes;
            return c.probed;
        });
        EXPECT_EQ(probes, c.probes ? 1 : 0) << c.end.sqlstate;
        EXPECT_EQ(end.sqlstate, c.sqlstate) << c.end.sqlstate;
        // Only the SQLSTATE is taken over from the probe; the error remains that of the statement,
        // so the user is told what really failed.
        EXPECT_EQ(end.error.type(), c.end.error.type()) << "the statement's own error stays";
    }
}

TEST(StatementFailure, TheDatabasesCodeIsTheFirstOfTheDriversCodes)
{
    // The first field, up to a semicolon, must be a whole non-negative number once blanks are
    // trimmed: " 42 ;x" gives 42. "08S01" gives -1, not the 8 that a parser stopping at the first
    // letter would return. -1 means there is no number.
    const struct {
        const char* code;
        long native;
    } cases[] = {{"3113", 3113}, {"7;1", 7}, {" 42 ;x", 42}, {"", -1}, {"08S01", -1}, {"-1", -1}, {"1017;3113", 1017}};
    // Qualified, unlike the other calls, because QSqlError is not declared in platform and so does
    // not lead the compiler there.
    for (const auto& c : cases)
        EXPECT_EQ(platform::native_code(QSqlError("", "", QSqlError::StatementError, c.code)), c.native) << c.code;
}

TEST(StatementFailure, TheMessageIsTheDatabasesWithThePasswordMasked)
{
    // The rows show the order of choice: the database's text with outer blanks and line ends
    // trimmed, then the driver's text if that leaves nothing, then a fixed phrase. Masking covers
    // each occurrence of the password, not just the first.
    const struct {
        const char* driver;
        const char* database;
        const char* secret;
        const char* message;
    } cases[] = {
        {"QODBC: Unable to execute", " relation \"x\" does not exist\n", "", "relation \"x\" does not exist"},
        {" QODBC: Unable to connect ", "", "", "QODBC: Unable to connect"},
        {"", "  ", "", "Unknown database error"},
        {"", "password hunter22 refused for hunter22", "hunter22", "password ******** refused for ********"},
        // A short password would match ordinary words and numbers: it is left.
        {"", "error 123 at line 1", "123", "error 123 at line 1"},
    };
    for (const auto& c : cases) {
        const QSqlError error(c.driver, c.database, QSqlError::StatementError);
        EXPECT_EQ(message_of(error, platform::Text(c.secret)).toStdString(), c.message) << c.database;
    }
}

}  // namespace
