// sqlca against the real PostgreSQL server and the SQLite file, both through ODBC.
#include "platform/core/transaction.h"

#include "platform/core/gbk.h"
#include "tests/support/test_database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Dialect;
using platform::Sql;
using platform::Text;
using platform::Transaction;
using test_db::Database;
using test_db::utf8;

// As the application's sqlca: built before the application object, destroyed after it.
Transaction global_sqlca;

class TransactionTest : public ::testing::Test {
protected:
    void connect(Database database = Database::hospital)
    {
        test_db::use(sqlca, database);
        sqlca.connect();
        ASSERT_EQ(sqlca.SQLCode, 0) << utf8(sqlca.SQLErrText);
    }
    Transaction sqlca;
};

TEST_F(TransactionTest, ConnectsToPostgresqlAndKnowsTheDialect)
{
    EXPECT_EQ(sqlca.dialect(), Dialect::unknown);
    connect();
    EXPECT_TRUE(sqlca.is_connected());
    EXPECT_EQ(sqlca.dialect(), Dialect::postgresql);
    EXPECT_TRUE(sqlca.database().isOpen());

    sqlca.disconnect();
    EXPECT_FALSE(sqlca.is_connected());
    EXPECT_FALSE(sqlca.database().isValid());
    sqlca.disconnect();  // harmless when not connected
    EXPECT_FALSE(sqlca.is_connected());
}

// Its destructor then runs after Qt's own objects are gone; the process must still exit cleanly.
TEST(GlobalTransaction, ConnectsAndDisconnectsBeforeExit)
{
    test_db::use(global_sqlca);
    global_sqlca.connect();
    ASSERT_EQ(global_sqlca.SQLCode, 0) << utf8(global_sqlca.SQLErrText);
    global_sqlca.disconnect();
    EXPECT_FALSE(global_sqlca.is_connected());
}

TEST_F(TransactionTest, DetectsSqliteBehindOdbc)
{
    connect(Database::sqlite);
    EXPECT_EQ(sqlca.dialect(), Dialect::sqlite);
}

TEST_F(TransactionTest, WrongPasswordReportsTheDriversErrorWithoutThePassword)
{
    const std::string wrong = "not-" + test_db::password();
    test_db::use(sqlca, Database::hospital, test_db::user(), wrong);
    sqlca.connect();
    EXPECT_EQ(sqlca.SQLCode, -1);
    EXPECT_NE(sqlca.SQLDBCode, 0);
    EXPECT_NE(sqlca.SQLDBCode, -1);  // the driver's own number, not ours
    const std::string message = utf8(sqlca.SQLErrText);
    EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
    EXPECT_EQ(message.find(wrong), std::string::npos) << message;
    EXPECT_FALSE(sqlca.is_connected());
    EXPECT_EQ(sqlca.dialect(), Dialect::unknown);

    // The next attempt connects afresh with the profile as it then stands.
    sqlca.LogPass = test_db::password();
    sqlca.connect();
    EXPECT_EQ(sqlca.SQLCode, 0) << utf8(sqlca.SQLErrText);
    EXPECT_TRUE(sqlca.is_connected());
}

// Where the database echoes the password it is masked: the test roles' password (24 letters and
// digits) as the name of a database to connect to and of a table to read.
TEST_F(TransactionTest, ThePasswordIsMaskedWhereTheDatabaseEchoesIt)
{
    const std::string pw = test_db::password();
    struct Case {
        const char* what;
        Database database;
        bool connect_to_it;  // else: read from a table of that name
        const char* masked;
    };
    const Case cases[] = {
        {"connecting to a database named so", Database::hospital, true, "database \"********\" does not exist"},
        {"reading a table named so", Database::hospital, false, "relation \"********\" does not exist"},
        {"reading a table named so (SQLite)", Database::sqlite, false, "no such table: ********"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transaction t;
        test_db::use(t, c.database);
        if (c.connect_to_it) {
            t.DBParm = Text("ConnectString='DRIVER={PostgreSQL Unicode};Server=" + test_db::host() +
                            ";Port=" + std::to_string(test_db::port()) + ";Database=" + pw + "'");
            t.connect();
        } else {
            t.connect();
            ASSERT_EQ(t.SQLCode, 0) << utf8(t.SQLErrText);
            const std::string statement = "SELECT 1 FROM \"" + pw + "\"";
            Text x;
            t.select_into(Sql{statement}, {}, {&x});
        }
        EXPECT_EQ(t.SQLCode, -1);
        const std::string message = utf8(t.SQLErrText);
        EXPECT_NE(message.find(c.masked), std::string::npos) << message;
        EXPECT_EQ(message.find(pw), std::string::npos) << message;
    }
}

// A typed name or password must not add attributes to the ODBC connection string: here the
// right password followed by a second database would otherwise log in to that database.
TEST_F(TransactionTest, TypedCredentialsCannotRewriteTheConnectionString)
{
    const std::string other = ";Database=" + test_db::database_name(Database::no_work_path_table);
    test_db::use(sqlca, Database::hospital, test_db::user(), test_db::password() + other);
    sqlca.connect();
    EXPECT_EQ(sqlca.SQLCode, -1);
    EXPECT_FALSE(sqlca.is_connected());

    test_db::use(sqlca, Database::hospital, test_db::user() + ";PWD=" + test_db::password(), "wrong");
    sqlca.connect();
    EXPECT_EQ(sqlca.SQLCode, -1);
    EXPECT_FALSE(sqlca.is_connected());
}

TEST_F(TransactionTest, AnIdentifierWithoutItsDriverFailsNamingTheDriver)
{
    struct Case {
        const char* dbms;
        const char* names;
        bool known;
    };
    for (const Case c : {Case{"oracle", "QOCI", true}, Case{"o73", "QOCI", true}, Case{"or7", "QOCI", true},
                         Case{"sybase", "sybase", false}, Case{"", "DBMS", false}}) {
        SCOPED_TRACE(c.dbms);
        if (c.known && QSqlDatabase::isDriverAvailable("QOCI"))
            GTEST_SKIP() << "Oracle's driver is installed here";
        Transaction t;
        t.DBMS = c.dbms;
        t.ServerName = "127.0.0.1:1521/orcl";
        t.LogID = "doctor1";
        t.LogPass = "secret-pw";
        t.connect();
        EXPECT_EQ(t.SQLCode, -1);
        EXPECT_FALSE(t.is_connected());
        const std::string message = utf8(t.SQLErrText);
        EXPECT_NE(message.find(c.names), std::string::npos) << message;
        EXPECT_EQ(message.find("secret-pw"), std::string::npos) << message;
    }
}

// Our own texts for what fails before any database is reached.
TEST_F(TransactionTest, FailuresBeforeTheDatabaseHaveTextsOfOurOwn)
{
    struct Case {
        const char* dbms;  // nullptr: no connect, a select on the unconnected transaction
        const char* message;
    };
    const Case cases[] = {
        {"sybase", "DBMS \"sybase\" names no database interface known here (odbc, oracle, or7, o71, o72, o73)"},
        {"", "DBMS \"\" names no database interface known here (odbc, oracle, or7, o71, o72, o73)"},
        {nullptr, "No database connection is open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbms ? c.dbms : "no connection");
        Transaction t;
        Text x("untouched");
        if (c.dbms) {
            t.DBMS = c.dbms;
            t.connect();
        } else {
            EXPECT_EQ(t.select_into(Sql{"SELECT 1"}, {}, {&x}), -1);
        }
        EXPECT_EQ(t.SQLCode, -1);
        EXPECT_EQ(t.SQLDBCode, -1);
        EXPECT_EQ(utf8(t.SQLErrText), c.message);
        EXPECT_EQ(x, Text("untouched"));
    }
}

TEST_F(TransactionTest, SingletonSelectGivesZeroOneHundredOrMinusOne)
{
    connect();
    const Text untouched("untouched");
    struct Case {
        const char* what;
        Sql sql;
        std::string arg;
        long code;
        const char* first;  // expected first target (UTF-8); nullptr: left as it was
        const char* message;  // part of SQLErrText for -1
    };
    const Case cases[] = {
        {"one row", Sql{"SELECT user_name, user_id FROM users WHERE db_user = ?"}, "DOCTOR1", 0, "王建国", nullptr},
        {"no row", Sql{"SELECT user_name, user_id FROM users WHERE db_user = ?"}, "NOBODY", 100, nullptr, nullptr},
        {"a quote is data, not SQL", Sql{"SELECT user_name, user_id FROM users WHERE db_user = ?"},
         "DOCTOR1' OR 'a'='a", 100, nullptr, nullptr},
        {"more than one row", Sql{"SELECT user_name, user_id FROM users WHERE db_user <> ?"}, "DOCTOR1", -1, nullptr,
         "more than one row"},
        {"database error", Sql{"SELECT user_name, user_id FROM no_such_table WHERE db_user = ?"}, "DOCTOR1", -1,
         nullptr, "no_such_table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text name = untouched, id = untouched;
        EXPECT_EQ(sqlca.select_into(c.sql, {Text(c.arg)}, {&name, &id}), c.code);
        EXPECT_EQ(sqlca.SQLCode, c.code);
        if (c.first != nullptr) {
            EXPECT_EQ(name, test_db::gbk(c.first));
            EXPECT_EQ(id, Text("1001"));
        } else {
            EXPECT_EQ(name, untouched);
            EXPECT_EQ(id, untouched);
        }
        if (c.message != nullptr)
            EXPECT_NE(utf8(sqlca.SQLErrText).find(c.message), std::string::npos) << utf8(sqlca.SQLErrText);
        else
            EXPECT_TRUE(sqlca.SQLErrText.is_empty());
    }
    // The database's own number for its error.
    Text x;
    sqlca.select_into(Sql{"SELECT x FROM no_such_table"}, {}, {&x});
    EXPECT_EQ(sqlca.SQLCode, -1);
    EXPECT_NE(sqlca.SQLDBCode, 0);
}

TEST_F(TransactionTest, ValuesArriveAsTextNullsAsNull)
{
    connect();
    Text prepayments, admitted, condition, on_ward;
    ASSERT_EQ(sqlca.select_into(Sql{"SELECT prepayments, admission_date_time, patient_condition, adm_ward_date_time "
                                    "FROM pats_in_hospital WHERE patient_id = ? AND visit_id = ?"},
                                {Text("20230005"), 1LL}, {&prepayments, &admitted, &condition, &on_ward}),
              0)
        << utf8(sqlca.SQLErrText);
    EXPECT_EQ(prepayments, Text("2000.00"));  // exact decimal, as the database writes it
    EXPECT_EQ(admitted.length(), 19);  // yyyy-MM-dd hh:mm:ss
    EXPECT_EQ(admitted.bytes()[4], '-');
    EXPECT_TRUE(condition.is_null());
    EXPECT_TRUE(on_ward.is_null());

    // A NULL text binds NULL; whole numbers and floats bind as numbers.
    Text is_null, sum;
    ASSERT_EQ(sqlca.select_into(Sql{"SELECT CASE WHEN CAST(? AS varchar) IS NULL THEN 'null' ELSE 'value' END, "
                                    "CAST(? AS numeric) + CAST(? AS numeric)"},
                                {Text::null(), 40LL, 2.5}, {&is_null, &sum}),
              0)
        << utf8(sqlca.SQLErrText);
    EXPECT_EQ(is_null, Text("null"));
    EXPECT_EQ(sum, Text("42.5"));
}

TEST_F(TransactionTest, SelectWithoutConnectionFails)
{
    Text x("kept");
    EXPECT_EQ(sqlca.select_into(Sql{"SELECT 1"}, {}, {&x}), -1);
    EXPECT_EQ(sqlca.SQLCode, -1);
    EXPECT_EQ(x, Text("kept"));
}

TEST_F(TransactionTest, StatementTextFollowsTheDialect)
{
    const Sql both{"SELECT 'oracle' FROM dual", "SELECT 'postgresql'", "SELECT 'sqlite'"};
    const Sql oracle_only{"SELECT hospital FROM hospital_config"};
    for (const Database database : {Database::hospital, Database::sqlite}) {
        Transaction t;
        test_db::use(t, database);
        t.connect();
        ASSERT_EQ(t.SQLCode, 0) << utf8(t.SQLErrText);
        Text which, hospital;
        EXPECT_EQ(t.select_into(both, {}, {&which}), 0) << utf8(t.SQLErrText);
        EXPECT_EQ(which, Text(database == Database::sqlite ? "sqlite" : "postgresql"));
        EXPECT_EQ(t.select_into(oracle_only, {}, {&hospital}), 0) << utf8(t.SQLErrText);
        EXPECT_EQ(hospital, test_db::gbk("市第一人民医院"));
    }
}

// Only Oracle gets Oracle's outer-join signs: a database we do not recognise (another one through
// ODBC) gets the standard-SQL text, as SQLite does without a text of its own; without a
// standard text the Oracle one serves everywhere.
TEST(SqlText, EachDialectGetsItsText)
{
    const Sql three{"oracle (+)", "standard LEFT JOIN", "sqlite NULLS LAST"};
    const Sql two{"oracle (+)", "standard LEFT JOIN"};
    const Sql one{"plain"};
    const struct {
        const Sql& sql;
        Dialect dialect;
        std::string_view expected;
    } cases[] = {
        {three, Dialect::oracle, "oracle (+)"},
        {three, Dialect::postgresql, "standard LEFT JOIN"},
        {three, Dialect::sqlite, "sqlite NULLS LAST"},
        {three, Dialect::unknown, "standard LEFT JOIN"},
        {two, Dialect::oracle, "oracle (+)"},
        {two, Dialect::sqlite, "standard LEFT JOIN"},
        {two, Dialect::unknown, "standard LEFT JOIN"},
        {one, Dialect::postgresql, "plain"},
        {one, Dialect::sqlite, "plain"},
        {one, Dialect::unknown, "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sql.text_for(c.dialect), c.expected) << static_cast<int>(c.dialect);
}

// The hospital database is read only: the login roles may not change it.
TEST_F(TransactionTest, LoginRolesCannotWrite)
{
    connect();
    QSqlQuery query(sqlca.database());
    EXPECT_FALSE(query.exec("DELETE FROM users"));
    EXPECT_FALSE(query.exec("INSERT INTO hospital_config (hospital) VALUES ('x')"));
    Text count;
    ASSERT_EQ(sqlca.select_into(Sql{"SELECT count(*) FROM users"}, {}, {&count}), 0);
    EXPECT_EQ(count, Text("4"));
}

}  // namespace
