// The catalogue's statements and MONTHS_BETWEEN on both test databases, against the seed.
#include "views/catalogue.h"
#include "views/months_between.h"

#include "platform/core/gbk.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Sql;
using platform::SqlArg;
using platform::Text;
using platform::Transaction;
using test_db::Database;
using test_db::utf8;

// Expected values as UTF-8; nullopt for NULL.
using Row = std::vector<std::optional<std::string>>;

// What one select gave: the code returned by select_into and one Text per requested column. The
// values are filled in before the call, so they mean something only when code is 0.
struct Outcome {
    long code;
    std::vector<Text> values;
};

// Bridges the tables of cases, which hold their arguments in vectors, to select_into, which takes
// brace lists whose length is fixed in the source. One switch picks the argument list by a.size(),
// the other the target list by columns, so only 0 to 3 arguments and 1, 3 or 5 columns are
// possible. A statement of another shape needs a new branch here first.
Outcome run(Transaction& t, const Sql& sql, const std::vector<SqlArg>& a, std::size_t columns)
{
    // The filler is neither null nor empty, so a column that the select leaves unwritten fails
    // expect_row even where NULL or an empty string is expected.
    std::vector<Text> v(columns, Text("untouched"));
    // No case expects -2, so a call with an unsupported shape fails the caller's check of the code
    // as well as the ADD_FAILURE.
    long code = -2;
    // Takes pointers into v, which has its final size already; resizing v between building the
    // list and the call would leave them dangling.
    const auto call = [&](std::initializer_list<Text*> into) {
        switch (a.size()) {
        case 0:
            return t.select_into(sql, {}, into);
        case 1:
            return t.select_into(sql, {a[0]}, into);
        case 2:
            return t.select_into(sql, {a[0], a[1]}, into);
        case 3:
            return t.select_into(sql, {a[0], a[1], a[2]}, into);
        default:
            ADD_FAILURE() << "no statement here has " << a.size() << " parameters";
            // The L suffix is needed: a lambda without a written return type must have the same
            // type in each return, and the others give a long.
            return -2L;
        }
    };
    // The highest index in each branch is columns - 1, which is why the number has to match
    // exactly and cannot just be an upper limit.
    switch (columns) {
    case 1:
        code = call({&v[0]});
        break;
    case 3:
        code = call({&v[0], &v[1], &v[2]});
        break;
    case 5:
        code = call({&v[0], &v[1], &v[2], &v[3], &v[4]});
        break;
    default:
        ADD_FAILURE() << "no statement here has " << columns << " columns";
    }
    return {code, v};
}

// Checks a found row column by column. A failed ASSERT here leaves only this helper, not the test
// that called it, so a loop over cases goes on to the next one. The size check has to come before
// the loop, which indexes both vectors with the same i.
void expect_row(const Outcome& r, const Row& expected)
{
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("column " + std::to_string(i + 1));
        // An expected "" is compared as a value, while nullopt demands is_null(), so the two are
        // told apart. The expected text is converted to GBK for the comparison; the actual one is
        // converted to UTF-8 only for the failure message.
        if (expected[i])
            EXPECT_EQ(r.values[i], test_db::gbk(*expected[i])) << utf8(r.values[i]);
        else
            EXPECT_TRUE(r.values[i].is_null()) << utf8(r.values[i]);
    }
}

// Each TEST_P below runs once per database, and googletest builds a new fixture for each run, so
// every test starts with a connection of its own.
class CatalogueTest : public ::testing::TestWithParam<Database> {
protected:
    void SetUp() override
    {
        // The database has to be chosen before connect(). If the connection fails, the fatal
        // ASSERT in SetUp keeps googletest from running the test body, so no statement is tried
        // without a connection.
        test_db::use(sqlca, GetParam());
        sqlca.connect();
        ASSERT_EQ(sqlca.SQLCode, 0) << utf8(sqlca.SQLErrText);
    }
    Transaction sqlca;
};

// Every statement of the catalogue against the seed: code 0 with the row, 100 or -1 without.
TEST_P(CatalogueTest, StatementsGiveTheSeedsRows)
{
    struct Case {
        const char* what;
        const Sql* sql;
        std::vector<SqlArg> args;
        // Stated apart from row, because a case that finds nothing has an empty row and still
        // needs its targets. It must be 1, 3 or 5, the sizes run() knows.
        std::size_t columns;
        long code;
        Row row;  // for code 0
    };
    // Some cases explain each other. Wards 1201 and 1202 both belong to department 12, so asking
    // for the ward of 12 matches two rows and gives -1, whereas 23 and 35 have one ward each and
    // give 0. An access path comes back just as stored, with its closing backslash or empty, so
    // joining it to the file name is left to the caller.
    const Case cases[] = {
        {"user doctor1", &views::user_statement, {Text("DOCTOR1")}, 3, 0, {"王建国", "1001", "12"}},
        {"user nurse1", &views::user_statement, {Text("NURSE1")}, 3, 0, {"张丽", "2001", "35"}},
        {"user without a users row", &views::user_statement, {Text("STRANGER")}, 3, 100, {}},
        {"db_user is upper case", &views::user_statement, {Text("doctor1")}, 3, 100, {}},
        {"work path",
         &views::work_path_statement,
         {},
         5,
         0,
         {"D:\\MRDATA", "D:\\TEMPLET\\", "mrfile", "mrfile", "127.0.0.1"}},
        {"hospital name", &views::hospital_name_statement, {}, 1, 0, {"市第一人民医院"}},
        {"the one ward of 23", &views::wards_of_department_statement, {Text("23")}, 1, 0, {"2301"}},
        {"the one ward of 35", &views::wards_of_department_statement, {Text("35")}, 1, 0, {"3501"}},
        {"two wards of 12", &views::wards_of_department_statement, {Text("12")}, 1, -1, {}},
        {"no ward of 40", &views::wards_of_department_statement, {Text("40")}, 1, 100, {}},
        {"no ward of an empty department", &views::wards_of_department_statement, {Text("")}, 1, 100, {}},
        {"department of 1201", &views::department_of_ward_statement, {Text("1201")}, 1, 0, {"12"}},
        {"department of 1202", &views::department_of_ward_statement, {Text("1202")}, 1, 0, {"12"}},
        {"department of 3501", &views::department_of_ward_statement, {Text("3501")}, 1, 0, {"35"}},
        {"ward 8801 outside dept_vs_ward", &views::department_of_ward_statement, {Text("8801")}, 1, 100, {}},
        {"unknown ward", &views::department_of_ward_statement, {Text("0000")}, 1, 100, {}},
        {"empty ward", &views::department_of_ward_statement, {Text("")}, 1, 100, {}},
        {"document 2 of visit 3",
         &views::record_location_statement,
         {Text("12345678"), 3LL, 2LL},
         5,
         0,
         {"D:\\MRDATA", "2.doc", "首次病程记录", "DOCTOR1", "1"}},
        {"document without a creator",
         &views::record_location_statement,
         {Text("12345678"), 3LL, 3LL},
         5,
         0,
         {"D:\\MRDATA", "3.doc", "病程记录", std::nullopt, "1"}},
        {"document of an earlier visit",
         &views::record_location_statement,
         {Text("12345678"), 2LL, 1LL},
         5,
         0,
         {"D:\\MRDATA", "1.doc", "入院记录", "DOCTOR1", "2"}},
        {"access path ending in a backslash",
         &views::record_location_statement,
         {Text("42"), 1LL, 1LL},
         5,
         0,
         {"D:\\MRDATA\\", "1.doc", "入院记录", "DOCTOR2", "1"}},
        {"empty access path",
         &views::record_location_statement,
         {Text("5"), 1LL, 1LL},
         5,
         0,
         {"", "1.doc", "入院记录", "DOCTOR2", "1"}},
        {"documents without the visit's mr_index row",
         &views::record_location_statement,
         {Text("20230005"), 1LL, 1LL},
         5,
         100,
         {}},
        {"no such document", &views::record_location_statement, {Text("12345678"), 3LL, 9LL}, 5, 100, {}},
        {"no such visit", &views::record_location_statement, {Text("12345678"), 1LL, 1LL}, 5, 100, {}},
    };
    // All cases share the fixture's connection and run in this order, so those after "two wards of
    // 12" also show that a select ending in -1 leaves the transaction usable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(sqlca, *c.sql, c.args, c.columns);
        if (c.code == 0)
            expect_row(r, c.row);
        else
            EXPECT_EQ(r.code, c.code);
    }
}

// Oracle's results for MONTHS_BETWEEN(d1, d2).
struct MonthsCase {
    const char* d1;
    const char* d2;
    // The test dereferences this without looking, so each row of the table must hold a number; the
    // NULL result has a check of its own after the loop.
    std::optional<double> months;
};
// Whole months come from year and month, the rest from days and time over 31. For 2026-12-22 10:00
// and 2023-10-06 22:00 that is 38 months plus 15.5 days, 38 + 15.5 / 31 = 38.5. For 2021-03-01 and
// 2021-02-28 it is 1 + (1 - 28) / 31 = 0.12903226. Equal days of the month, or two month ends,
// drop the fraction altogether.
const MonthsCase oracle_examples[] = {
    {"1995-02-02 00:00:00", "1995-01-01 00:00:00", 1.03225806},  // Oracle's documentation
    {"1995-01-01 00:00:00", "1995-02-02 00:00:00", -1.03225806},  // the sign follows the order
    {"2019-02-28 00:00:00", "2019-01-31 00:00:00", 1.0},  // both month ends
    {"2020-02-29 00:00:00", "2020-01-31 00:00:00", 1.0},
    {"2019-03-31 00:00:00", "2019-02-28 00:00:00", 1.0},
    {"2019-03-30 00:00:00", "2019-02-28 00:00:00", 1.06451613},  // only one month end: 31-day months
    {"2021-03-01 00:00:00", "2021-02-28 00:00:00", 0.12903226},
    {"2020-01-15 12:00:00", "2019-12-15 00:00:00", 1.0},  // same day of month: the time does not count
    {"2020-01-02 12:00:00", "2020-01-01 00:00:00", 0.0483871},  // otherwise it does
    {"2026-12-22 10:00:00", "1996-12-22 00:00:00", 360.0},
    {"2026-12-22 10:00:00", "2023-10-06 22:00:00", 38.5},
    {"2026-12-22 10:00:00", "2026-12-22 09:30:00", 0.0},  // same day: 0, half an hour apart
    {"2026-12-01 00:30:00", "2026-11-30 23:30:00",
     0.03360215},  // an hour apart across a month end: 1 + (-29 - 23/24) / 31
};

// The three texts are for Oracle, PostgreSQL and SQLite, in that order; the suite runs the last
// two. PostgreSQL has no built-in months_between, so the test database must provide it. For SQLite
// the subquery names the two parameters, so each ? appears once however often the macro repeats
// its arguments.
Sql months_between_sql()
{
    return Sql{"SELECT round(MONTHS_BETWEEN(CAST(? AS DATE), CAST(? AS DATE)), 8) FROM dual",
               "SELECT round(months_between(CAST(? AS timestamp), CAST(? AS timestamp)), 8)",
               "SELECT round(" QUORLIN_SQLITE_MONTHS_BETWEEN("a.d1", "a.d2") ", 8) FROM (SELECT ? AS d1, ? AS d2) a"};
}

TEST_P(CatalogueTest, MonthsBetweenAsOracleGivesIt)
{
    for (const MonthsCase& c : oracle_examples) {
        SCOPED_TRACE(std::string(c.d1) + " / " + c.d2);
        const Outcome r = run(sqlca, months_between_sql(), {Text(c.d1), Text(c.d2)}, 1);
        // Fatal on purpose: after a failed select the value would still be the filler, and
        // std::stod throws on text that is not a number.
        ASSERT_EQ(r.code, 0) << utf8(sqlca.SQLErrText);
        // The table gives eight decimals, so 5e-8 allows for rounding and little else. One second
        // is 1 / (31 * 86400), about 3.7e-7 months, and would already fail.
        EXPECT_NEAR(std::stod(r.values[0].bytes()), *c.months, 5e-8) << r.values[0].bytes();
    }
    // A null date still yields a row, so the code is 0 and the value is null; 100 would mean that
    // no row was found.
    const Outcome null = run(sqlca, months_between_sql(), {Text::null(), Text("2020-01-01 00:00:00")}, 1);
    ASSERT_EQ(null.code, 0) << utf8(sqlca.SQLErrText);
    EXPECT_TRUE(null.values[0].is_null());
}

// The age expression of the patient panel, on the seed's patients.
TEST_P(CatalogueTest, AgeInMonthsOfTheSeed)
{
    // The macros are joined to the text around them as adjacent string literals, so each must
    // expand to a literal and may use only columns of pat_master_index.
    const Sql age{"SELECT " QUORLIN_AGE_MONTHS_ORACLE " FROM pat_master_index WHERE patient_id = ?",
                  "SELECT " QUORLIN_AGE_MONTHS_POSTGRESQL " FROM pat_master_index WHERE patient_id = ?",
                  "SELECT " QUORLIN_AGE_MONTHS_SQLITE " FROM pat_master_index WHERE patient_id = ?"};
    struct Case {
        const char* patient;
        double months;
        // In months: 0.05 is about a day and a half (0.05 * 31 = 1.55). Whole ages get 0.0 and
        // must match.
        double tolerance;
    };
    // Fractional ages may sit a little off where Oracle's 31-day months leave a gap.
    for (const Case c : {Case{"12345678", 360.0, 0.0}, Case{"35000003", 12.0, 0.0}, Case{"35000001", 38.5, 0.05},
                         Case{"35000002", 0.4, 0.05}, Case{"35000004", 0.0, 0.0}}) {
        SCOPED_TRACE(c.patient);
        const Outcome r = run(sqlca, age, {Text(c.patient)}, 1);
        ASSERT_EQ(r.code, 0) << utf8(sqlca.SQLErrText);
        // The extra 1e-9 absorbs floating-point noise, so that a tolerance of 0.0 does not demand
        // bit-for-bit equality.
        EXPECT_NEAR(std::stod(r.values[0].bytes()), c.months, c.tolerance + 1e-9) << r.values[0].bytes();
    }
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, CatalogueTest, ::testing::Values(Database::hospital, Database::sqlite),
                         [](const ::testing::TestParamInfo<Database>& info) {
                             // Any value other than sqlite is named postgresql. Test names must be
                             // unique within a suite, so a third database needs a name of its own
                             // here.
                             return info.param == Database::sqlite ? std::string("sqlite") : std::string("postgresql");
                         });

// The start-up variants of the work-path statement (PostgreSQL).
TEST(CatalogueVariants, WorkPathStatement)
{
    struct Case {
        Database database;
        long code;
        Row row;
    };
    // Tells apart four states that are easily confused: a NULL column and an empty one both come
    // with code 0, a table without a row gives 100, and a missing table gives -1.
    const Case cases[] = {
        {Database::null_ip, 0, {"D:\\MRDATA", "D:\\TEMPLET\\", "mrfile", "mrfile", std::nullopt}},
        {Database::empty_paths, 0, {"", "", "mrfile", "mrfile", "127.0.0.1"}},
        {Database::no_work_path_row, 100, {}},
        {Database::no_work_path_table, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test_db::database_name(c.database));
        // A new Transaction for each case, since each one connects to a different database.
        Transaction t;
        test_db::use(t, c.database);
        t.connect();
        ASSERT_EQ(t.SQLCode, 0) << utf8(t.SQLErrText);
        const Outcome r = run(t, views::work_path_statement, {}, 5);
        EXPECT_EQ(r.code, c.code) << utf8(t.SQLErrText);
        if (c.code == 0) {
            // The code -1 alone could stand for many failures; the table's name in the error text
            // ties it to the missing table.
            expect_row(r, c.row);
        } else if (c.code == -1) {
            EXPECT_NE(utf8(t.SQLErrText).find("mr_work_path"), std::string::npos) << utf8(t.SQLErrText);
        }
    }
}

// A login role that users lacks can still connect and read.
TEST(CatalogueVariants, StrangerConnectsButHasNoUserRow)
{
    Transaction t;
    test_db::use(t, Database::hospital, test_db::stranger());
    t.connect();
    ASSERT_EQ(t.SQLCode, 0) << utf8(t.SQLErrText);
    // The code must be 100 and not -1: the role may read the tables, and there is just no row for
    // it. The second select then shows that the connection still delivers data.
    EXPECT_EQ(run(t, views::user_statement, {Text("STRANGER")}, 3).code, 100);
    EXPECT_EQ(run(t, views::hospital_name_statement, {}, 1).code, 0);
}

}  // namespace
