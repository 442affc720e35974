// Both roads of a retrieval (the ODBC block fetch and Qt SQL's) on both test databases: the same
// typed cells from the same rows, the result's column names checked against the definition, and
// a database message that echoes the password masked.
#include "platform/core/dataview/store.h"

#include "platform/core/dataview/odbc_fetch.h"

#include "platform/core/gbk.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace platform::dataview;
using platform::Text;
using platform::Transaction;
using test_db::Database;
using test_db::utf8;

// One row of every kind of value, NULL in every type, a quote and Chinese text.
const Definition& typed()
{
    // The retrieval picks one of the three query texts by the connection's dialect: the second is
    // for PostgreSQL, the third for SQLite. The first is not SQL, so picking it by mistake fails
    // the retrieve. The SQLite text gives bare literals without casts, which leaves the types to
    // the column list: its 7 must still arrive as 7.00 because money has two decimals.
    static const Definition d{
        .name = "typed",
        .query = {"unused",
                  "SELECT id, code, money, num, at FROM (VALUES"
                  " (1, 'a''b', CAST(12.30 AS numeric(10,2)), CAST(2.5 AS float8), TIMESTAMP '2024-03-05 08:09:10'),"
                  " (2, 'ab', NULL, NULL, NULL),"
                  " (3, NULL, CAST(-0.05 AS numeric(10,2)), CAST(-1 AS float8), TIMESTAMP '1999-12-31 23:59:59'),"
                  " (4, '病危', CAST(7 AS numeric(10,2)), CAST(12345.5 AS float8), NULL)"
                  ") AS v(id, code, money, num, at) ORDER BY id",
                  "SELECT 1 AS id, 'a''b' AS code, 12.30 AS money, 2.5 AS num, '2024-03-05 08:09:10' AS at"
                  " UNION ALL SELECT 2, 'ab', NULL, NULL, NULL"
                  " UNION ALL SELECT 3, NULL, -0.05, -1, '1999-12-31 23:59:59'"
                  " UNION ALL SELECT 4, '病危', 7, 12345.5, NULL ORDER BY id"},
        .columns = {{"id", "v.id", ColumnType::decimal, 0},
                    {"code", "v.code", ColumnType::char_n, 20},
                    {"money", "v.money", ColumnType::decimal, 2},
                    {"num", "v.num", ColumnType::number, 0},
                    {"at", "v.at", ColumnType::datetime, 0}},
    };
    return d;
}

// The same select list under a definition that expects its first two columns the other way round.
const Definition& swapped()
{
    // The query gives five columns and this definition lists two, yet the expected message is
    // about the name of column 1, not about the count.
    static const Definition d{
        .name = "swapped",
        .query = typed().query,
        .columns = {{"code", "v.code", ColumnType::char_n, 20}, {"id", "v.id", ColumnType::decimal, 0}},
    };
    return d;
}

const Definition& too_few()
{
    // A single query text here serves both databases.
    static const Definition d{
        .name = "too_few",
        .query = {"SELECT 1 AS id"},
        .columns = {{"id", "id", ColumnType::decimal, 0}, {"code", "code", ColumnType::char_n, 20}},
    };
    return d;
}

// One test parameter: a database together with the road that reads it. The name becomes part of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct Road {
    const char* name;
    Database database;
    FetchRoad road;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing parameter is printed as
// raw bytes.
void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

// GoogleTest builds a new fixture for each test and parameter, so every test starts on its own
// freshly connected transaction. Tests get their stores from store(), which puts them on the
// parameter's road.
class FetchRoads : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override
    {
        test_db::use(sqlca, GetParam().database);
        sqlca.connect();
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on a
        // live connection.
        ASSERT_EQ(sqlca.SQLCode, 0) << utf8(sqlca.SQLErrText);
    }
    Store store(const Definition& definition)
    {
        Store s(definition);
        // The road must be chosen before the first retrieve. A store built directly from a
        // definition would miss it and not test the road its parameter names.
        s.set_fetch_road(GetParam().road);
        return s;
    }
    Transaction sqlca;
};

TEST_P(FetchRoads, EveryTypeArrivesAsItsColumnsTypeAndNullStaysNull)
{
    Store s = store(typed());
    ASSERT_EQ(s.retrieve(sqlca), 4) << utf8(sqlca.SQLErrText);
    EXPECT_EQ(sqlca.SQLCode, 0);
    struct Expected {
        const char* column;
        std::vector<const char*> texts;  // rows 1-4; nullptr for NULL
    };
    // Decimals are written with the scale of their column, numbers in their shortest form: 7 in
    // money reads "7.00", while -1 in num reads "-1".
    const Expected expected[] = {
        {"id", {"1", "2", "3", "4"}},
        {"code", {"a'b", "ab", nullptr, "病危"}},
        {"money", {"12.30", nullptr, "-0.05", "7.00"}},
        {"num", {"2.5", nullptr, "-1", "12345.5"}},
        {"at", {"2024-03-05 08:09:10", nullptr, "1999-12-31 23:59:59", nullptr}},
    };
    for (const Expected& e : expected) {
        for (long row = 1; row <= 4; ++row) {
            SCOPED_TRACE(std::string(e.column) + " row " + std::to_string(row));
            const Text got = s.getitemstring(row, e.column);
            // Rows of a store count from 1, the vector from 0.
            const char* want = e.texts[static_cast<std::size_t>(row - 1)];
            if (want == nullptr)
                EXPECT_TRUE(got.is_null()) << utf8(got);
            else
                EXPECT_EQ(utf8(got), want);
        }
    }
    // Decimals and numbers read as numbers too, exactly.
    EXPECT_EQ(s.getitemnumber(1, "money"), 12.3);
    EXPECT_EQ(s.getitemnumber(3, "money"), -0.05);
    EXPECT_EQ(s.getitemnumber(4, "num"), 12345.5);
    // A Decimal is a whole number and its scale: 700 with scale 2 is 7.00.
    EXPECT_EQ(std::get<Decimal>(s.value(4, "money")), (Decimal{700, 2}));
}

// The block fetch declines quietly whenever it cannot serve, and Qt SQL then gives the same rows,
// so the retrieval above cannot tell the roads apart: here the block fetch itself must serve.
TEST_P(FetchRoads, TheBlockFetchItselfServesTheOdbcConnection)
{
    // A skip, not a pass: the other road never goes through odbc_fetch, so there is nothing to
    // prove for it.
    if (GetParam().road != FetchRoad::fastest)
        GTEST_SKIP() << "Qt SQL's road";
    const std::string_view sql = typed().query.text_for(sqlca.dialect());
    std::vector<Cell> cells;
    // A CellText is made of a pointer and a length, so the text block is kept alive for as long as
    // the cells are read.
    TextBlock texts;
    const auto rows = odbc_fetch(sqlca.database(), QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size())),
                                 {}, typed().columns, cells, texts);
    // An empty optional means that the block fetch declined. The store would hide that by turning
    // to Qt SQL, but here it fails the test.
    ASSERT_TRUE(rows.has_value()) << "the block fetch declined";
    EXPECT_EQ(*rows, 4u);
    // Cells lie row after row: 4 rows of 5 columns make 20. Index 6 is 1 * 5 + 1, the second
    // column (code) of the second row, which holds "ab".
    ASSERT_EQ(cells.size(), 20u);
    EXPECT_EQ(std::get<CellText>(cells[6]).view(), u"ab");
}

// Many rows of texts (empty, NULL, long, Chinese, ASCII and Chinese mixed) beside a decimal, a
// number and a date-time: more text than one chunk of the store's text block holds. And one text
// longer than a chunk, which the block fetch leaves to Qt SQL.
const Definition& many_texts()
{
    // The remainder of n by 5 picks the kind of text, so an empty text and a NULL lie in
    // neighbouring rows and must not be confused. Row 7 gives 7 % 5 = 2, hence 300 times 长 and
    // then "7". SQLite has no repeat(), so hex(zeroblob(300)) makes 300 pairs "00" and each pair
    // is replaced by one character; a recursive query counts the rows. Both texts must give the
    // same values, since one expectation serves both.
    static const Definition d{
        .name = "many_texts",
        .query =
            {"unused",
             "SELECT n AS id, CASE n % 5 WHEN 0 THEN '' WHEN 1 THEN NULL WHEN 2 THEN repeat('长', 300) || n"
             " WHEN 3 THEN '病危' ELSE 'a病' || n || 'é' END AS code, CAST(n AS numeric(10,2)) / 100 AS money,"
             " n * 0.5 AS num, TIMESTAMP '2024-03-05 08:09:10' + n * INTERVAL '1 second' AS at"
             " FROM generate_series(1, 3000) AS n ORDER BY n",
             "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 3000)"
             " SELECT n AS id, CASE n % 5 WHEN 0 THEN '' WHEN 1 THEN NULL WHEN 2 THEN replace(hex(zeroblob(300)), '00', '长') || n"
             " WHEN 3 THEN '病危' ELSE 'a病' || n || 'é' END AS code, printf('%.2f', n / 100.0) AS money,"
             " n * 0.5 AS num, datetime('2024-03-05 08:09:10', '+' || n || ' seconds') AS at FROM s ORDER BY n"},
        .columns = typed().columns,
    };
    return d;
}

const Definition& one_long_text()
{
    // Two characters repeated 20000 times make a single text of 40000 characters.
    static const Definition d{
        .name = "one_long_text",
        .query =
            {"unused", "SELECT 1 AS id, repeat('长a', 20000) AS code, 1.5 AS money, 2 AS num, NULL AS at",
             "SELECT 1 AS id, replace(hex(zeroblob(20000)), '00', '长a') AS code, 1.5 AS money, 2 AS num, NULL AS at"},
        .columns = typed().columns,
    };
    return d;
}

TEST_P(FetchRoads, TextCellsReadBackWholeAfterTwoRetrievesInARow)
{
    // Works out id and code for row n by the same cases as the query's CASE; nullopt stands for
    // NULL, as against an empty string for remainder 0.
    auto expected_many = [](long n) -> std::vector<std::optional<std::string>> {
        std::string code;
        switch (n % 5) {
        case 0:
            break;
        case 1:
            return {std::to_string(n), std::nullopt};
        case 2:
            for (int i = 0; i < 300; ++i)
                code += "长";
            code += std::to_string(n);
            break;
        case 3:
            code = "病危";
            break;
        default:
            code = "a病" + std::to_string(n) + "é";
            break;
        }
        return {std::to_string(n), code};
    };
    std::string long_text;
    for (int i = 0; i < 20000; ++i)
        long_text += "长a";
    const struct {
        const Definition* definition;
        long rows;
        std::function<std::vector<std::optional<std::string>>(long)> expected;  // id, code
    } cases[] = {
        {&many_texts(), 3000, expected_many},
        {&one_long_text(), 1,
         [&](long) -> std::vector<std::optional<std::string>> {
             // The captured long_text is declared before the cases and outlives them.
             return {"1", long_text};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition->name);
        Store s = store(*c.definition);
        // The second retrieve on the same store must replace the rows of the first: 3000 again,
        // not 6000, and no text left over from before.
        for (int retrieve = 1; retrieve <= 2; ++retrieve) {
            SCOPED_TRACE("retrieve " + std::to_string(retrieve));
            ASSERT_EQ(s.retrieve(sqlca), c.rows) << utf8(sqlca.SQLErrText);
            for (long row = 1; row <= c.rows; ++row) {
                const auto want = c.expected(row);
                const Text code = s.getitemstring(row, "code");
                // Assertions in this loop are fatal, so one wrong row ends the test instead of
                // reporting thousands.
                ASSERT_EQ(utf8(s.getitemstring(row, "id")), *want[0]);
                if (!want[1]) {
                    ASSERT_TRUE(code.is_null()) << row;
                    // Rows with a NULL code also skip the number, decimal and date-time checks
                    // below.
                    continue;
                }
                ASSERT_FALSE(code.is_null()) << row;
                ASSERT_EQ(utf8(code), *want[1]) << row;
                // As a cell, without the trip through GBK.
                ASSERT_EQ(cell_text(s.cell(row, 1)).toStdString(), *want[1]) << row;
                // Only many_texts derives these columns from the row. Row 4 has num 2, money 0.04,
                // which is Decimal{4, 2}, and the time 08:09:14. Halves are exact in binary, so
                // num can be compared for equality.
                if (c.definition == &many_texts()) {
                    ASSERT_EQ(s.getitemnumber(row, "num"), row * 0.5);
                    ASSERT_EQ(std::get<Decimal>(s.value(row, "money")), (Decimal{row, 2}));
                    ASSERT_EQ(utf8(s.getitemstring(row, "at")), QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10))
                                                                    .addSecs(row)
                                                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                                    .toStdString());
                }
            }
        }
        // A text set by hand is the store's own copy.
        QString typed_in = QStringLiteral("王建国");
        // Row 1 held NULL in many_texts and the 40000 characters in one_long_text, so the short
        // text replaces both kinds of cell.
        ASSERT_TRUE(
            s.set_cell(1, "code", CellText{reinterpret_cast<const char16_t*>(typed_in.utf16()), typed_in.size()}));
        // Changes the source after the call: a cell that still pointed at it could not be relied
        // on to read the old name.
        typed_in.fill(u'x');
        EXPECT_EQ(utf8(s.getitemstring(1, "code")), "王建国");
    }
}

TEST_P(FetchRoads, AResultWhoseColumnsDifferFromTheDefinitionIsAnError)
{
    struct Case {
        const Definition* definition;
        const char* message;
    };
    // The first message names the position, the name found and the name expected; the second gives
    // both counts.
    const Case cases[] = {
        {&swapped(), "Column 1 of the query is \"id\" where the data view expects \"code\" (code)"},
        {&too_few(), "The query gives 1 columns where the data view defines 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition->name);
        Store s = store(*c.definition);
        // The database runs these queries without complaint; it is the check against the
        // definition that turns the result into -1 and leaves the store without rows.
        EXPECT_EQ(s.retrieve(sqlca), -1);
        EXPECT_EQ(sqlca.SQLCode, -1);
        EXPECT_EQ(utf8(sqlca.SQLErrText), c.message);
        EXPECT_EQ(s.rowcount(), 0);
    }
}

// The test roles' password is a random word of 24 letters and digits, so a table of that name
// makes the database echo it.
TEST_P(FetchRoads, AFailedRetrieveGivesTheDatabasesCodeAndMasksThePassword)
{
    // Static like the definition built from it, and declared first, so the text outlives the
    // definition. The double quotes matter on PostgreSQL, which folds unquoted names to lower case
    // and would then echo a different word.
    static const std::string statement = "SELECT 1 AS n FROM \"" + test_db::password() + "\"";
    static const Definition echoing{
        .name = "echoing",
        .query = {statement},
        .columns = {{"n", "n", ColumnType::number, 0}},
    };
    // SetUp has already connected, so this does not change how that connection was made; the word
    // is set here for SQLite as well, where the message must be masked too.
    sqlca.LogPass = test_db::password();
    Store s = store(echoing);
    EXPECT_EQ(s.retrieve(sqlca), -1);
    EXPECT_EQ(sqlca.SQLCode, -1);
    const std::string message = utf8(sqlca.SQLErrText);
    EXPECT_EQ(message.find(test_db::password()), std::string::npos) << message;
    EXPECT_EQ(sqlca.SQLDBCode, 1) << "the driver's own code, not -1";
    // Checking only that the password is absent would also pass for an empty message, so the
    // masked wording of each database is looked for too. The mask has eight asterisks whatever the
    // length of the password.
    const char* masked =
        GetParam().database == Database::sqlite ? "no such table: ********" : "relation \"********\" does not exist";
    EXPECT_NE(message.find(masked), std::string::npos) << message;
}

// The limit is on the database's silence: a result that takes longer than the limit in all but
// keeps arriving (a row every 2 ms, 3,000 of them) is read whole, while one silent for longer
// than the limit before its first row is given up. PostgreSQL's driver hands rows over as they
// arrive when the connect string asks it for blocks (its default reads the whole result first).
TEST_P(FetchRoads, AResultThatKeepsArrivingIsNeverCutButSilenceIs)
{
    if (GetParam().database != Database::hospital)
        GTEST_SKIP() << "a server that produces rows slowly: PostgreSQL";
    sqlca.disconnect();
    sqlca.DBParm =
        Text("ConnectString='" + test_db::connect_string(Database::hospital) + ";UseDeclareFetch=1;Fetch=256'");
    sqlca.connect();
    ASSERT_EQ(sqlca.SQLCode, 0) << utf8(sqlca.SQLErrText);
    static const Definition trickle{
        .name = "trickle",
        .query = {"unused",
                  "SELECT CAST(g AS integer) AS id FROM generate_series(1, 3000) AS g"
                  " CROSS JOIN LATERAL (SELECT pg_sleep(0.002) WHERE g > 0) AS s"},
        .columns = {{"id", "id", ColumnType::decimal, 0}},
    };
    static const Definition silent{
        .name = "silent",
        .query = {"unused", "SELECT CAST(1 AS integer) AS id FROM (SELECT pg_sleep(3)) AS s"},
        .columns = {{"id", "id", ColumnType::decimal, 0}},
    };
    sqlca.QueryTimeout = 2;
    Store s = store(trickle);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(s.retrieve(sqlca), 3000) << utf8(sqlca.SQLErrText);
    EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));  // twice the limit
    EXPECT_EQ(sqlca.outage(), platform::Outage::none);
    EXPECT_EQ(s.getitemnumber(3000, "id"), 3000);

    sqlca.QueryTimeout = 1;
    Store quiet = store(silent);
    EXPECT_EQ(quiet.retrieve(sqlca), -1);
    EXPECT_EQ(sqlca.outage(), platform::Outage::timed_out);
}

// Two databases times two roads. SQLite on the fastest road is not skipped above, so the block
// fetch must serve it as well.
INSTANTIATE_TEST_SUITE_P(, FetchRoads,
                         ::testing::Values(Road{"postgresql_odbc_block_fetch", Database::hospital, FetchRoad::fastest},
                                           Road{"postgresql_qt_sql", Database::hospital, FetchRoad::qt_sql},
                                           Road{"sqlite_odbc_block_fetch", Database::sqlite, FetchRoad::fastest},
                                           Road{"sqlite_qt_sql", Database::sqlite, FetchRoad::qt_sql}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
