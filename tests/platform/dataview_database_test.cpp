// The data view engine on the real road, against the real PostgreSQL server: the fetched values
// as typed cells, texts longer than their columns announce, and a fill the database fails.
#include "platform/core/gbk_literal.h"
#include "platform/widgets/dataview/control.h"
#include "tests/platform/dataview_fixtures.h"
#include "tests/support/test_database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace platform::dataview;
using platform::Text;
using platform::Transaction;

using dataview_fixtures::field;
using dataview_fixtures::typed_columns;

// One value of every column type, quotes and Chinese text among the codes.
const Definition& typed()
{
    // Row numbers equal ids here because of ORDER BY id, so the tests can address row 3 and mean
    // id 3. Doubled quotes are SQL escapes: 'a''b' arrives as a'b. The CASTs on money fix its
    // scale, so 12.30 keeps its trailing zero.
    static const Definition d{
        .name = "typed",
        .query = {"SELECT id, code, money, num, at FROM (VALUES"
                  " (1, 'a''b', CAST(12.30 AS numeric(10,2)), CAST(2.5 AS float8), TIMESTAMP '2024-03-05 08:09:10'),"
                  " (2, 'ab', NULL, NULL, NULL),"
                  " (3, NULL, CAST(-0.05 AS numeric(10,2)), CAST(-1 AS float8), NULL),"
                  " (4, 'x'' or ''1''=''1', CAST(7 AS numeric(10,2)), NULL, NULL),"
                  " (5, '病危', CAST(1 AS numeric(10,2)), NULL, NULL)"
                  ") AS v(id, code, money, num, at) ORDER BY id"},
        .columns = typed_columns(),
        .layout = {.style = Style::grid, .detail_height = 64, .items = {field("id", 0, 100), field("code", 110, 300)}},
    };
    return d;
}

// Fails with the database's "division by zero" for 0.
const Definition& failing()
{
    // The single ? takes the argument "divisor". The cast to float8 makes the division a floating
    // one, so 4 gives 2.5, not 2, and 0 makes the server raise an error instead of returning a
    // row.
    static const Definition d{
        .name = "failing",
        .query = {"SELECT 10 / CAST(? AS float8) AS q"},
        .arguments = {{"divisor", ArgumentType::number}},
        .columns = {{"q", "q", ColumnType::number, 0}},
        .layout = {.style = Style::grid, .detail_height = 64, .items = {field("q", 0, 200)}},
    };
    return d;
}

class DataViewDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One connection serves the whole suite, so SQLCode and SQLErrText carry over from one
        // test to the next. Each check of them must directly follow the call it is about.
        sqlca = std::make_unique<Transaction>();
        test_db::use(*sqlca);
        sqlca->connect();
        ASSERT_EQ(sqlca->SQLCode, 0) << sqlca->SQLErrText.bytes();
    }
    // Disconnects the tests from the shared transaction here, while the test program is still
    // running, rather than leaving its destruction to the static pointer at exit.
    static void TearDownTestSuite() { sqlca.reset(); }

    static std::unique_ptr<Transaction> sqlca;
};

std::unique_ptr<Transaction> DataViewDatabaseTest::sqlca;

TEST_F(DataViewDatabaseTest, CellsKeepTheirTypesAndNull)
{
    Store store(typed());
    ASSERT_EQ(store.retrieve(*sqlca), 5);
    EXPECT_EQ(sqlca->SQLCode, 0);
    EXPECT_EQ(store.getitemstring(1, "code"), Text("a'b"));
    // The same decimal cell is read in two ways: as text it keeps the two decimals, "12.30", and
    // as a number it is the double 12.3.
    EXPECT_EQ(store.getitemstring(1, "money"), Text("12.30"));
    EXPECT_EQ(store.getitemnumber(1, "money"), 12.3);
    EXPECT_EQ(store.getitemnumber(1, "num"), 2.5);
    EXPECT_EQ(store.getitemstring(1, "at"), Text("2024-03-05 08:09:10"));
    EXPECT_EQ(store.getitemstring(3, "money"), Text("-0.05"));
    EXPECT_EQ(store.getitemstring(5, "code"), platform::gbk_text(u"病危"));
    // NULL, an unknown column and rows out of range are all NULL, never a default value.
    EXPECT_TRUE(store.getitemstring(2, "money").is_null());
    EXPECT_FALSE(store.getitemnumber(2, "money").has_value());
    EXPECT_TRUE(store.getitemstring(3, "code").is_null());
    EXPECT_TRUE(store.getitemstring(1, "no_such_column").is_null());
    EXPECT_TRUE(store.getitemstring(0, "code").is_null());
    EXPECT_TRUE(store.getitemstring(6, "code").is_null());
    // The cell holds a'b, which is not NULL but is text in a char column, so there is no number to
    // return.
    EXPECT_FALSE(store.getitemnumber(1, "code").has_value());

    // The filter in force applies to the next retrieval too.
    store.setfilter(Filter{"code", Text("ab")});
    // The return value counts the rows the filter keeps, not the five fetched. The row with id 2
    // is then row 1, since rows are numbered among the kept ones.
    EXPECT_EQ(store.retrieve(*sqlca), 1);
    EXPECT_EQ(store.getitemnumber(1, "id"), 2.0);
}

TEST_F(DataViewDatabaseTest, TextsLongerThanTheirColumnAnnouncesArriveWhole)
{
    // Columns a and b declare length 0 and c declares 3. Only c stands in the layout, so a and b
    // also show that a column is fetched without being displayed.
    static const Definition long_texts{
        .name = "long_texts",
        .query =
            {"SELECT CAST(repeat('x', 300) AS varchar) AS a, repeat('y', 9000) AS b, CAST('abc' AS varchar(3)) AS c"},
        .columns = {{"a", "a", ColumnType::char_n, 0},
                    {"b", "b", ColumnType::char_n, 0},
                    {"c", "c", ColumnType::char_n, 3}},
        .layout = {.style = Style::grid, .detail_height = 64, .items = {field("c", 0, 100)}},
    };
    Store store(long_texts);
    ASSERT_EQ(store.retrieve(*sqlca), 1);
    EXPECT_EQ(store.getitemstring(1, "a"), Text(std::string(300, 'x')));
    EXPECT_EQ(store.getitemstring(1, "b"), Text(std::string(9000, 'y')));
    EXPECT_EQ(store.getitemstring(1, "c"), Text("abc"));
}

// Presses OK on the next message box and keeps its title and text.
struct BoxAnswer {
    // A modal message box runs its own event loop inside the call that opened it, so the test
    // cannot answer after that call. The timer fires within that loop, and a BoxAnswer must
    // therefore exist before the call that may fail.
    BoxAnswer()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // With no modal widget, or one of another type, the cast gives null and the tick does
            // nothing; the next one looks again 10 ms later.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Title and text are read before the click, because the click closes the box.
                titles << box->windowTitle();
                texts << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer.start(10);
    }
    QTimer timer;
    QStringList titles, texts;
};

TEST_F(DataViewDatabaseTest, AFailedFillShowsTheDatabasesTextAndTheControlStaysUsable)
{
    Control control(failing());
    control.settransobject(*sqlca);
    // A good retrieval first, 10 / 2 in one row, so that the failure below has a row and a current
    // row to clear.
    ASSERT_EQ(control.retrieve({2LL}), 1);
    // The spies are attached after the first retrieval, so their counts start at zero and its
    // events are not among them.
    QSignalSpy focus(&control, &Control::rowfocuschanged);
    QSignalSpy end(&control, &Control::retrieveend);
    {
        // The block limits the timer's life to the one retrieval that is expected to fail. The
        // later retrieval runs with nothing to press OK for it.
        BoxAnswer answer;
        EXPECT_EQ(control.retrieve({0LL}), -1);
        // Must be an ASSERT: the lines below index the lists, which are empty if no box appeared.
        ASSERT_EQ(answer.titles.size(), 1);
        EXPECT_EQ(answer.titles[0], QStringLiteral("数据库错误"));
        EXPECT_TRUE(answer.texts[0].contains(QStringLiteral("division by zero"))) << answer.texts[0].toStdString();
        EXPECT_EQ(platform::to_qstring(sqlca->SQLErrText), answer.texts[0]);
    }
    // After the failure the earlier row is gone and no row is current, yet neither event was
    // raised: handlers do not hear of a fill that failed.
    EXPECT_EQ(sqlca->SQLCode, -1);
    EXPECT_EQ(control.rowcount(), 0);
    EXPECT_EQ(control.getrow(), 0);
    EXPECT_EQ(focus.count(), 0);
    EXPECT_EQ(end.count(), 0);

    // The same control and transaction work again without being reset: 10 / 4 gives 2.5, SQLCode
    // returns to 0, and each event is counted for the first time.
    EXPECT_EQ(control.retrieve({4LL}), 1);
    EXPECT_EQ(sqlca->SQLCode, 0);
    EXPECT_EQ(control.getitemnumber(1, "q"), 2.5);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(end.count(), 1);
}

}  // namespace
