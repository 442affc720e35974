// Statements kept prepared on their connection: a retrieval and a singleton select run twice are
// prepared once and executed twice on the server (PostgreSQL's pg_prepared_statements of the same
// session shows it), and a connection dropped under them is made again, where they are prepared
// anew and give the same rows. A plan run ahead answers the same questions at one hand-over.
#include "platform/core/dataview/store.h"

#include "platform/core/gbk.h"
#include "platform/core/statement_thread.h"
#include "platform/core/statements_ahead.h"
#include "tests/support/test_database.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::dataview;
using platform::Text;
using platform::Transaction;
using test_db::utf8;

// The documents of a patient; the column names mark the statement in pg_prepared_statements.
const Definition& documents()
{
    static const Definition d{
        .name = "documents",
        .query = {"SELECT file_no AS kept_file_no, topic AS kept_topic FROM mr_file_index WHERE patient_id = ? "
                  "ORDER BY visit_id, file_no"},
        .arguments = {{"pat_id", ArgumentType::text}},
        .columns = {{"kept_file_no", "kept_file_no", ColumnType::decimal, 0},
                    {"kept_topic", "kept_topic", ColumnType::char_n, 40}},
    };
    return d;
}

const platform::Sql ward_of_department{"SELECT ward_code AS kept_ward FROM dept_vs_ward WHERE dept_code = ?"};

// Server-side statements of this session whose text holds `marker`, and how often they ran. The
// marker is split in the query so that this statement does not find itself.
std::pair<std::string, std::string> prepared_on_server(Transaction& sqlca, const char* head, const char* tail)
{
    static const platform::Sql count{
        "SELECT count(*), coalesce(sum(generic_plans + custom_plans), 0) FROM pg_prepared_statements "
        "WHERE statement LIKE '%' || ? || ? || '%'"};
    Text statements, executions;
    EXPECT_EQ(sqlca.select_into(count, {Text(head), Text(tail)}, {&statements, &executions}), 0)
        << utf8(sqlca.SQLErrText);
    return {utf8(statements), utf8(executions)};
}

// (statements, executions) as prepared_on_server gives them.
std::pair<std::string, std::string> kept(const char* statements, const char* executions)
{
    return {statements, executions};
}

std::vector<std::string> rows_of(const Store& store)
{
    std::vector<std::string> rows;
    for (long r = 1; r <= store.rowcount(); ++r)
        rows.push_back(utf8(store.getitemstring(r, "kept_file_no")) + " " + utf8(store.getitemstring(r, "kept_topic")));
    return rows;
}

class PreparedStatements : public ::testing::TestWithParam<FetchRoad> {
protected:
    void SetUp() override
    {
        test_db::use(sqlca);
        sqlca.connect();
        ASSERT_EQ(sqlca.SQLCode, 0) << utf8(sqlca.SQLErrText);
    }
    Transaction sqlca;
};

TEST_P(PreparedStatements, ARetrieveAndASingletonRunTwiceArePreparedOnce)
{
    Store store(documents());
    store.set_fetch_road(GetParam());
    ASSERT_EQ(store.retrieve(sqlca, {Text("12345678")}), 6) << utf8(sqlca.SQLErrText);
    const std::vector<std::string> first = rows_of(store);
    ASSERT_EQ(store.retrieve(sqlca, {Text("20230005")}), 2);
    ASSERT_EQ(store.retrieve(sqlca, {Text("12345678")}), 6);
    EXPECT_EQ(rows_of(store), first);
    EXPECT_EQ(prepared_on_server(sqlca, "kept", "_file_no"), kept("1", "3"));

    Text ward;
    ASSERT_EQ(sqlca.select_into(ward_of_department, {Text("23")}, {&ward}), 0);
    EXPECT_EQ(utf8(ward), "2301");
    ASSERT_EQ(sqlca.select_into(ward_of_department, {Text("35")}, {&ward}), 0);
    EXPECT_EQ(utf8(ward), "3501");
    EXPECT_EQ(sqlca.select_into(ward_of_department, {Text("40")}, {&ward}), 100);  // no ward: kept as well
    EXPECT_EQ(sqlca.select_into(ward_of_department, {Text("12")}, {&ward}), -1);  // two: an error ...
    EXPECT_EQ(utf8(sqlca.SQLErrText), "The statement found more than one row where it expects one");
    EXPECT_EQ(prepared_on_server(sqlca, "kept", "_ward"), kept("0", "0")) << "... after which nothing stays prepared";
    ASSERT_EQ(sqlca.select_into(ward_of_department, {Text("35")}, {&ward}), 0);
    EXPECT_EQ(prepared_on_server(sqlca, "kept", "_ward"), kept("1", "1"));
}

TEST_P(PreparedStatements, AfterTheConnectionWasDroppedTheyArePreparedAgainAndGiveTheSameRows)
{
    Store store(documents());
    store.set_fetch_road(GetParam());
    ASSERT_EQ(store.retrieve(sqlca, {Text("12345678")}), 6);
    const std::vector<std::string> before = rows_of(store);
    Text pid;
    ASSERT_EQ(sqlca.select_into({"SELECT pg_backend_pid()"}, {}, {&pid}), 0);

    // Another session of the same role ends this one's server process.
    Transaction other;
    test_db::use(other);
    other.connect();
    ASSERT_EQ(other.SQLCode, 0) << utf8(other.SQLErrText);
    Text ended;
    ASSERT_EQ(other.select_into({"SELECT pg_terminate_backend(CAST(? AS integer))"}, {pid}, {&ended}), 0)
        << utf8(other.SQLErrText);
    QElapsedTimer waited;
    waited.start();
    Text still("1");
    while (utf8(still) != "0" && waited.elapsed() < 20000) {
        other.select_into({"SELECT count(*) FROM pg_stat_activity WHERE pid = CAST(? AS integer)"}, {pid}, {&still});
        QThread::msleep(20);
    }
    ASSERT_EQ(utf8(still), "0") << "the session did not end";

    ASSERT_EQ(store.retrieve(sqlca, {Text("12345678")}), 6) << utf8(sqlca.SQLErrText);
    EXPECT_EQ(rows_of(store), before);
    Text new_pid;
    ASSERT_EQ(sqlca.select_into({"SELECT pg_backend_pid()"}, {}, {&new_pid}), 0);
    EXPECT_NE(utf8(new_pid), utf8(pid)) << "a connection made again";
    EXPECT_EQ(prepared_on_server(sqlca, "kept", "_file_no"), kept("1", "1"));
}

INSTANTIATE_TEST_SUITE_P(, PreparedStatements, ::testing::Values(FetchRoad::fastest, FetchRoad::qt_sql),
                         [](const ::testing::TestParamInfo<FetchRoad>& info) {
                             return std::string(info.param == FetchRoad::fastest ? "odbc_block_fetch" : "qt_sql");
                         });

}  // namespace

namespace {

// A plan run ahead answers what is then asked exactly as it asked it, status and all, without
// another hand-over to the connection's thread; anything asked otherwise (a NULL is not an
// empty text) takes its usual road.
TEST(AnswersAhead, ServeTheSameQuestionAndNoOther)
{
    Transaction sqlca;
    test_db::use(sqlca);
    sqlca.connect();
    ASSERT_EQ(sqlca.SQLCode, 0) << utf8(sqlca.SQLErrText);
    Store plain(documents());
    ASSERT_EQ(plain.retrieve(sqlca, {Text("12345678")}), 6);

    const struct {
        const char* what;
        Text planned;  // the department the plan asks for
        Text asked;  // the department then asked for
        long code;
        const char* ward;
        long hand_overs;  // beyond the plan's one
    } cases[] = {
        {"one ward", Text("23"), Text("23"), 0, "2301", 0},
        {"no ward", Text("40"), Text("40"), 100, "", 0},
        {"two wards: the error itself", Text("12"), Text("12"), -1, "", 0},
        {"a NULL planned, an empty text asked", Text::null(), Text(""), 100, "", 1},
        {"another department asked", Text("23"), Text("35"), 0, "3501", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long before = platform::StatementThread::handed_over();
        {
            const Transaction::Answers answers =
                sqlca.run_ahead([planned = c.planned](platform::StatementsAhead& ahead) {
                    Text ward;
                    ahead.select_into(ward_of_department, {planned}, {&ward});
                    Store::retrieve_ahead(ahead, documents(), {Text("12345678")});
                });
            Text ward("");
            EXPECT_EQ(sqlca.select_into(ward_of_department, {c.asked}, {&ward}), c.code);
            EXPECT_EQ(utf8(ward), c.ward);
            EXPECT_EQ(sqlca.SQLCode, c.code);
            if (c.code == -1) {
                EXPECT_EQ(utf8(sqlca.SQLErrText), "The statement found more than one row where it expects one");
            }
            Store store(documents());
            EXPECT_EQ(store.retrieve(sqlca, {Text("12345678")}), 6);
            EXPECT_EQ(rows_of(store), rows_of(plain));
            EXPECT_EQ(sqlca.SQLCode, 0);
        }
        EXPECT_EQ(platform::StatementThread::handed_over() - before, 1 + c.hand_overs);
        // Once the action is over, what was asked ahead is asked of the database again.
        Store again(documents());
        EXPECT_EQ(again.retrieve(sqlca, {Text("12345678")}), 6);
        EXPECT_EQ(platform::StatementThread::handed_over() - before, 2 + c.hand_overs);
    }
}

}  // namespace
